#include "document/CameraDocument.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

#include "document/DocumentStringIds.h"
#include "widgets/BusyScope.h"
#include "document/DocumentType.h"
#include "document/FileErrorMessage.h"
#include "camera/CameraSession.h"
#include "document/RunProgress.h"
#include "document/StatusErrorBox.h"
#include "camera/CameraStringIds.h"
#include "camera/SlDataFile.h"
#include "widgets/HostUi.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace {

QString Text(int id) { return QString::fromUtf8(sltx::LoadString(id)); }

void ShowWarning(const std::string& text, sltx::MsgButtons buttons = sltx::MsgButtons::Ok) {
    sltx::GetHostUi().MessageBox(text, std::string(), sltx::MsgIcon::Warning, buttons);
}

// The same file, also when reached through another spelling of its path.
bool SameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// "Sending/Uploading %1 data ..." in the status bar for one register.
void ShowRegisterProgress(int index, int stringId) {
    sltx::HostUi& ui = sltx::GetHostUi();
    if (!ui.HasMainWindow()) return;
    ui.SetStatusText(sltx::FormatString(stringId, GetRegisterName(index)));
}

// The document's return code of a camera call: minus the status code on failure.
int Outcome(const sltx::Result<bool>& result) { return result.Ok() ? (result.value ? 1 : 0) : -result.Code(); }

} // namespace

CameraDocument::CameraDocument(CameraSession& session, QObject* parent) : QObject(parent), m_session(session) {}

CameraDocument::~CameraDocument() = default;

void CameraDocument::SetModifiedFlag(bool modified) {
    if (m_modified != modified) {
        m_modified = modified;
        emit ModifiedChanged(modified);
    }
}

int CameraDocument::SendRegister(int index, int value) {
    sltx::BusyScope busy;
    ShowRegisterProgress(index, sltx::str::kSendingToCamera);
    const sltx::Result<bool> written = m_session.WriteRegister(index, value);
    if (written.Failed()) sltx::ShowStatusError(written.status);
    const int result = Outcome(written);
    if (result > 0) SetModifiedFlag();
    return result;
}

int CameraDocument::ReceiveRegister(int index) {
    sltx::BusyScope busy;
    ShowRegisterProgress(index, sltx::str::kUploadingFromCamera);
    const sltx::Result<bool> read = m_session.ReadRegister(index);
    if (read.Failed()) sltx::ShowStatusError(read.status);
    const int result = Outcome(read);
    if (result > 0) SetModifiedFlag();
    return result;
}

int CameraDocument::ReceiveAll() {
    const int result = ReadAllFromCamera();
    if (result > 0) SetModifiedFlag();
    return result;
}

int CameraDocument::ReadAllFromCamera() {
    sltx::BusyScope busy;
    // The error box comes while the status bar still shows how far the run got.
    sltx::RunProgress progress(sltx::str::kUploadingAll, CameraSession::ReadAllRows());
    const RegisterRunResult run = m_session.ReadAll([&progress](int, int n, int) { progress.Show(n); });
    if (!run.Ok()) {
        sltx::ShowStatusError(run.status);
        return -run.status.code;
    }
    return 1;
}

int CameraDocument::SendAll() {
    sltx::BusyScope busy;
    // The error box comes while the status bar still shows how far the run got.
    sltx::RunProgress progress(sltx::str::kSendingAll, CameraSession::WriteAllRows());
    const RegisterRunResult run = m_session.WriteAll([&progress](int, int n, int) { progress.Show(n); });
    if (!run.Ok()) {
        sltx::ShowStatusError(run.status);
        return -run.status.code;
    }
    return 0;
}

int CameraDocument::GetValue(int index) const { return m_session.Values().GetValue(index, false); }

QString CameraDocument::GetTitle() const {
    return m_pathName.isEmpty() ? Text(sltx::str::kUntitled) : QFileInfo(m_pathName).fileName();
}

void CameraDocument::SetPathName(const QString& path) { m_pathName = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(); }

void CameraDocument::AddToRecentFiles(const QString& path) {
    m_recentFiles.Add(QFileInfo(path).absoluteFilePath().toStdString());
    emit RecentFilesChanged();
}

void CameraDocument::ShowFileError(int systemError, const QString& path, bool saving) {
    ShowWarning(sltx::FileErrorMessage(systemError, path.toStdString(),
                                       saving ? sltx::FileAction::Save : sltx::FileAction::Open));
}

// --- file commands ------------------------------------------------------------

void CameraDocument::OnNewDocument() {
    SetPathName(QString());
    SetModifiedFlag(false);
    emit InitialUpdate();
}

CameraDocument::OpenResult CameraDocument::OnOpenDocument(const QString& path) {
    sltx::SlDataFile::LoadResult loaded;
    {
        sltx::BusyScope busy;
        loaded = sltx::SlDataFile::Load(path.toStdString(), m_session.Values());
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
        ShowFileError(loaded.error, path, false);
        return OpenResult::Unreadable;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    AddToRecentFiles(path);
    emit InitialUpdate();
    return opened;
}

CameraDocument::OpenResult CameraDocument::OpenDocumentFile(const QString& path) {
    if (SameFile(path, m_pathName)) return OpenResult::AlreadyOpen;
    if (!SaveModified()) return OpenResult::Abandoned;
    return OnOpenDocument(path);
}

bool CameraDocument::SaveModified() {
    if (!m_modified) return true;
    const std::string question = sltx::FormatString(sltx::str::kAskToSave, GetTitle().toStdString());
    switch (sltx::GetHostUi().MessageBox(question, std::string(), sltx::MsgIcon::Warning,
                                         sltx::MsgButtons::YesNoCancel)) {
    case sltx::MsgResult::Yes:
        // A cancelled name or a failed save stops the command: nothing is lost.
        return DoSave(m_pathName);
    case sltx::MsgResult::No:
        return true;
    default:
        return false;
    }
}

bool CameraDocument::DoSave(const QString& path) {
    QString target = path;
    if (target.isEmpty()) {
        const QString proposed = m_pathName.isEmpty() ? GetTitle() + sltx::DocumentTypeField(sltx::str::kDocExtension)
                                                         : m_pathName;
        target = PromptForFileName(false, proposed);
        if (target.isEmpty()) return false;
    }
    const sltx::SlDataFile::SaveResult saved = sltx::SlDataFile::Save(target.toStdString(), m_session.Values());
    if (!saved.ok) {
        ShowFileError(saved.error, target, true);
        return false;
    }
    SetPathName(target);
    SetModifiedFlag(false);
    AddToRecentFiles(target);
    return true;
}

QString CameraDocument::PromptForFileName(bool open, const QString& proposed) {
    QFileDialog dialog(m_ownerWindow, Text(open ? sltx::str::kOpenTitle : sltx::str::kSaveAsTitle));
    dialog.setObjectName(open ? QStringLiteral("openFileDialog") : QStringLiteral("saveFileDialog"));
    dialog.setNameFilters({sltx::DocumentTypeField(sltx::str::kDocFilterName), Text(sltx::str::kAllFilesFilter)});
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without extension gets ".sl".
    dialog.setDefaultSuffix(sltx::DocumentTypeField(sltx::str::kDocExtension).mid(1));
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

void CameraDocument::OnFileNew() {
    if (!SaveModified()) return;
    OnNewDocument();
}

void CameraDocument::OnFileOpen() {
    const QString path = PromptForFileName(true, QString());
    if (!path.isEmpty()) OpenDocumentFile(path);
}

void CameraDocument::OnFileSave() { DoSave(m_pathName); }

void CameraDocument::OnFileSaveAs() { DoSave(QString()); }

void CameraDocument::OnOpenRecentFile(int index) {
    const auto& entries = m_recentFiles.Entries();
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    const QString path = QString::fromStdString(entries[static_cast<std::size_t>(index)]);
    const OpenResult result = OpenDocumentFile(path);
    // An entry whose file can no longer be read leaves the list. A file that was read
    // but not taken (foreign header, ends early) leaves the list as it was.
    if (result == OpenResult::Unreadable) {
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

void CameraDocument::OnReadFromCamera() {
    if (ReceiveAll() > 0) emit UpdateAllViews();
}

void CameraDocument::OnWriteToCamera() { SendAll(); }

