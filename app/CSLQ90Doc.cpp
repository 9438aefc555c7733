/*
 * Treats the register values in the global g_cameraData as the document and adds a path name, a
 * modified flag and a recent-file list. Changes are signalled through ModifiedChanged,
 * InitialUpdate, UpdateAllViews and RecentFilesChanged. Camera exchanges run under a busy scope,
 * and sends and reads of registers that return a positive count mark the document modified. File
 * commands pass through SaveModified before values are replaced. A data file is loaded into
 * g_cameraData and sent, or g_cameraData is saved to one. The Interface commands read or write the
 * camera and bring a visible service dialog forward instead of opening another.
 */
#include "app/CSLQ90Doc.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

#include "app/AppStringIds.h"
#include "platform/BusyScope.h"
#include "app/DocumentType.h"
#include "app/FileErrorMessage.h"
#include "camera/CCameraData.h"
#include "camera/CameraStringIds.h"
#include "camera/SlDataFile.h"
#include "platform/HostUi.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "service/ServiceDialogs.h"

namespace {

QString Text(int id) { return QString::fromUtf8(sltx::LoadString(id)); }

void ShowWarning(const std::string& text, sltx::MsgButtons buttons = sltx::MsgButtons::Ok) {
    // A box with no caption and a warning icon, OK only unless another button set is given.
    sltx::GetHostUi().MessageBox(text, std::string(), sltx::MsgIcon::Warning, buttons);
}

// The same file, also when reached through another spelling of its path.
bool SameFile(const QString& a, const QString& b) {
    // An empty path never matches, so an untitled document never counts as already open. Existing
    // files compare by canonical path, with links and ".." resolved; otherwise only their absolute
    // paths are compared.
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace

CSLQ90Doc::CSLQ90Doc(QObject* parent) : QObject(parent) {}

CSLQ90Doc::~CSLQ90Doc() = default;

void CSLQ90Doc::SetModifiedFlag(bool modified) {
    // The signal fires only on a real change, so repeated calls with the same value emit nothing.
    if (m_bModified != modified) {
        m_bModified = modified;
        emit ModifiedChanged(modified);
    }
}

int CSLQ90Doc::SendRegister(int index, int value) {
    sltx::BusyScope busy;
    const int result = g_cameraData.SendRegister(index, value);
    // Only a positive result marks the document modified; zero or a negative result leaves the
    // flag alone.
    if (result > 0) SetModifiedFlag();
    return result;
}

int CSLQ90Doc::ReceiveRegister(int index) {
    sltx::BusyScope busy;
    const int result = g_cameraData.ReceiveRegister(index);
    if (result > 0) SetModifiedFlag();
    return result;
}

int CSLQ90Doc::ReceiveAll() {
    sltx::BusyScope busy;
    const int result = g_cameraData.ReceiveAll();
    if (result > 0) SetModifiedFlag();
    return result;
}

int CSLQ90Doc::SendAll() {
    sltx::BusyScope busy;
    // Sending leaves the modified flag as it is.
    return g_cameraData.SendAll();
}

int CSLQ90Doc::GetValue(int index) const { return g_cameraData.GetValue(index, false); }

QString CSLQ90Doc::GetTitle() const {
    // An untitled document shows the untitled text; otherwise only the file name without its
    // folders.
    return m_strPathName.isEmpty() ? Text(sltx::str::kUntitled) : QFileInfo(m_strPathName).fileName();
}

// Stored absolute, so SameFile and the recent list compare full paths; an empty path stays empty
// for an untitled document.
void CSLQ90Doc::SetPathName(const QString& path) { m_strPathName = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(); }

void CSLQ90Doc::AddToRecentFiles(const QString& path) {
    // Absolute paths are also what OnOpenRecentFile compares against when it drops an entry.
    m_recentFiles.Add(QFileInfo(path).absoluteFilePath().toStdString());
    emit RecentFilesChanged();
}

void CSLQ90Doc::ShowFileError(int systemError, const QString& path, bool saving) {
    ShowWarning(sltx::FileErrorMessage(systemError, path.toStdString(),
                                       saving ? sltx::FileAction::Save : sltx::FileAction::Open));
}

// --- file commands ------------------------------------------------------------

void CSLQ90Doc::OnNewDocument() {
    SetPathName(QString());
    SetModifiedFlag(false);
    emit InitialUpdate();
}

CSLQ90Doc::OpenResult CSLQ90Doc::OnOpenDocument(const QString& path) {
    sltx::SlDataFile::LoadResult loaded;
    {
        sltx::BusyScope busy;
        // Load writes straight into g_cameraData; its status decides below what else changes.
        loaded = sltx::SlDataFile::Load(path.toStdString(), g_cameraData);
    }
    using Status = sltx::SlDataFile::LoadStatus;
    OpenResult opened = OpenResult::Opened;
    switch (loaded.status) {
    case Status::Ok:
        SendAll();  // reports its own failure; the file is open either way
        break;
    case Status::Empty:
        opened = OpenResult::OpenedEmpty;   // nothing to load, nothing to send
        break;
    case Status::Foreign:
        // A failed open: values, camera, name and modified flag stay as they were.
        ShowWarning(sltx::FileTypeMismatchMessage(QFileInfo(path).fileName().toStdString()));
        return OpenResult::NotLoaded;
    case Status::Truncated:
        // Nothing was stored and nothing sent; the old name no longer stands for the values.
        ShowWarning(std::string(sltx::LoadString(sltx::str::kUnexpectedFileFormat)));
        SetPathName(QString());
        SetModifiedFlag(false);
        return OpenResult::NotLoaded;
    case Status::Unreadable:
        // Shows the system error text and, unlike Truncated, keeps the old name and flag.
        ShowFileError(loaded.error, path, false);
        return OpenResult::Unreadable;
    }
    // Reached only by Ok and Empty: the document takes the path, becomes unmodified, enters the
    // recent list and the views refresh.
    SetPathName(path);
    SetModifiedFlag(false);
    AddToRecentFiles(path);
    emit InitialUpdate();
    return opened;
}

CSLQ90Doc::OpenResult CSLQ90Doc::OpenDocumentFile(const QString& path) {
    // Reopening the current file does nothing, so its unsaved changes are not dropped.
    if (SameFile(path, m_strPathName)) return OpenResult::AlreadyOpen;
    if (!SaveModified()) return OpenResult::Abandoned;
    return OnOpenDocument(path);
}

bool CSLQ90Doc::SaveModified() {
    if (!m_bModified) return true;
    const std::string question = sltx::FormatString(sltx::str::kAskToSave, GetTitle().toStdString());
    switch (sltx::GetHostUi().MessageBox(question, std::string(), sltx::MsgIcon::Warning,
                                         sltx::MsgButtons::YesNoCancel)) {
    case sltx::MsgResult::Yes:
        // A cancelled name or a failed save stops the command: nothing is lost.
        return DoSave(m_strPathName);
    case sltx::MsgResult::No:
        return true;
    // Cancel or any other answer stops the command.
    default:
        return false;
    }
}

bool CSLQ90Doc::DoSave(const QString& path) {
    QString target = path;
    if (target.isEmpty()) {
        // An untitled document proposes its title plus the document extension; otherwise the
        // current path is proposed.
        const QString proposed = m_strPathName.isEmpty() ? GetTitle() + sltx::DocumentTypeField(sltx::str::kDocExtension)
                                                         : m_strPathName;
        target = PromptForFileName(false, proposed);
        if (target.isEmpty()) return false;
    }
    const sltx::SlDataFile::SaveResult saved = sltx::SlDataFile::Save(target.toStdString(), g_cameraData);
    // A failed write shows the system error and keeps the name and the modified flag as they were.
    if (!saved.ok) {
        ShowFileError(saved.error, target, true);
        return false;
    }
    SetPathName(target);
    SetModifiedFlag(false);
    AddToRecentFiles(target);
    return true;
}

QString CSLQ90Doc::PromptForFileName(bool open, const QString& proposed) {
    QFileDialog dialog(m_pMainWindow, Text(open ? sltx::str::kOpenTitle : sltx::str::kSaveAsTitle));
    dialog.setObjectName(open ? QStringLiteral("openFileDialog") : QStringLiteral("saveFileDialog"));
    dialog.setNameFilters({sltx::DocumentTypeField(sltx::str::kDocFilterName), Text(sltx::str::kAllFilesFilter)});
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without extension gets ".sl".
    dialog.setDefaultSuffix(sltx::DocumentTypeField(sltx::str::kDocExtension).mid(1));
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    // A cancelled dialog gives an empty string, which the callers treat as no file chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

void CSLQ90Doc::OnFileNew() {
    if (!SaveModified()) return;
    OnNewDocument();
}

void CSLQ90Doc::OnFileOpen() {
    const QString path = PromptForFileName(true, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

// With an untitled document DoSave asks for a name, so Save then acts as Save As.
void CSLQ90Doc::OnFileSave() { DoSave(m_strPathName); }

void CSLQ90Doc::OnFileSaveAs() { DoSave(QString()); }

void CSLQ90Doc::OnOpenRecentFile(int index) {
    const auto& entries = m_recentFiles.Entries();
    // An index outside the current list is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    const QString path = QString::fromStdString(entries[static_cast<std::size_t>(index)]);
    const OpenResult result = OpenDocumentFile(path);
    // An entry whose file can no longer be read leaves the list. A file that was read
    // but not taken (foreign header, ends early) leaves the list as it was.
    if (result == OpenResult::Unreadable) {
        // Looked up again by path rather than by index: saving a modified document before the open
        // adds to the list and can move its entries.
        const auto& now = m_recentFiles.Entries();
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] == path.toStdString()) {
                m_recentFiles.Remove(i);
                emit RecentFilesChanged();
                break;
            }
        }
    }
}

// --- Interface menu -------------------------------------------------------------

void CSLQ90Doc::OnReadFromCamera() {
    // The views refresh only when the read reports a positive count.
    if (ReceiveAll() > 0) emit UpdateAllViews();
}

void CSLQ90Doc::OnWriteToCamera() { SendAll(); }

void CSLQ90Doc::OnManualCommand() {
    sltx::RunManualCommandDlg(this, m_pMainWindow);
    // The camera is read back afterwards, so the panel shows whatever the manual commands changed.
    OnReadFromCamera();
}

void CSLQ90Doc::OnCommandMenu() {
    // Single instance: visible -> focus; hidden -> destroy and rebuild; none -> create.
    if (m_pCommandMenuDlg && m_pCommandMenuDlg->isVisible()) {
        m_pCommandMenuDlg->showNormal();
        m_pCommandMenuDlg->raise();
        m_pCommandMenuDlg->activateWindow();
        return;
    }
    if (m_pCommandMenuDlg) {
        // A hidden dialog is not reused but released with deleteLater and replaced by a new one
        // built for this document and window.
        m_pCommandMenuDlg->deleteLater();
        m_pCommandMenuDlg = nullptr;
    }
    m_pCommandMenuDlg = sltx::CreateCommandMenuDlg(this, m_pMainWindow);
    if (m_pCommandMenuDlg) m_pCommandMenuDlg->show();
}

void CSLQ90Doc::OnDefectsCorrection() {
    // The same single-instance handling as OnCommandMenu, for the defects dialog.
    if (m_pDefectsDlg && m_pDefectsDlg->isVisible()) {
        m_pDefectsDlg->showNormal();
        m_pDefectsDlg->raise();
        m_pDefectsDlg->activateWindow();
        return;
    }
    if (m_pDefectsDlg) {
        m_pDefectsDlg->deleteLater();
        m_pDefectsDlg = nullptr;
    }
    m_pDefectsDlg = sltx::CreateDefectsDlg(this, m_pMainWindow);
    if (m_pDefectsDlg) m_pDefectsDlg->show();
}
