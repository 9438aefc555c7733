/*
 * Keeps the document's own copy of the camera's register values and changes it only from
 * controller snapshots, filtered by m_valuesFrom, or from a loaded file. Camera work goes through
 * CameraController::Request. The work lambda runs against the CameraSession, and the completion
 * lambda shows the error box, marks the document modified and then calls the caller's callback.
 * File commands chain in a fixed order: same-file check, save prompt, then load or save. Opening a
 * file stores the values, queues a write of them, and records that write's sequence so older
 * snapshots cannot overwrite them. Modal boxes and dialogs are shown under a
 * CameraController::Hold.
 */
#include "document/CameraDocument.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>

#include "document/DocumentStringIds.h"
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

// A file message; camera reports wait behind it.
void ShowWarning(CameraController& camera, const std::string& text) {
    // The Hold is scoped to this function, so held camera reports come through again once the box
    // is dismissed and the function returns.
    const CameraController::Hold hold(camera);
    sltx::GetHostUi().MessageBox(text, std::string(), sltx::MsgIcon::Warning, sltx::MsgButtons::Ok);
}

// The same file, also when reached through another spelling of its path.
bool SameFile(const QString& a, const QString& b) {
    // An empty path never matches, so an untitled document (empty m_pathName) never counts as
    // already open.
    if (a.isEmpty() || b.isEmpty()) return false;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // canonicalFilePath resolves links and "." or ".." so two spellings of one existing file
    // compare equal. It is empty for a missing file, which is why absolute paths are compared when
    // either file is missing.
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// "Sending/Uploading %1 data ..." for one register.
QString RegisterActivity(int index, int stringId) {
    return QString::fromStdString(sltx::FormatString(stringId, GetRegisterName(index)));
}

} // namespace

CameraDocument::CameraDocument(CameraController& camera, QObject* parent) : QObject(parent), m_camera(camera) {
    // Starts from the controller's current snapshot so GetValue has values before the first
    // SnapshotChanged arrives.
    m_values = camera.Snapshot().values;
    connect(&m_camera, &CameraController::SnapshotChanged, this, &CameraDocument::FollowSnapshot);
}

CameraDocument::~CameraDocument() = default;

void CameraDocument::FollowSnapshot(const CameraSnapshot& snapshot) {
    // m_valuesFrom starts at 0, so every snapshot is taken until a file is opened. If opening set
    // it to 17, a snapshot with sequence 15 (an earlier request) is dropped, because it would
    // bring back the values from before the load.
    if (snapshot.sequence >= m_valuesFrom) m_values = snapshot.values;
}

void CameraDocument::SetModifiedFlag(bool modified) {
    // Emits only on a real change, so listeners see each transition once.
    if (m_modified != modified) {
        m_modified = modified;
        emit ModifiedChanged(modified);
    }
}

void CameraDocument::ReportFailure(const sltx::Status& status) { sltx::ShowStatusError(status); }

void CameraDocument::NoteChanged(bool changed) {
    // An unchanged value never clears the flag; only New, Open and Save clear it.
    if (changed) SetModifiedFlag();
}

void CameraDocument::NoteStopped(int textId, int done, int total) {
    emit RunStopped(QString::fromStdString(sltx::RunStoppedText(textId, done, total)));
}

uint64_t CameraDocument::SendRegister(QObject* context, int index, int value, RegisterDone done, bool replaceQueued) {
    CameraController::Options options;
    options.activity = RegisterActivity(index, sltx::str::kSendingToCamera);
    // The register index is the replace key, so only a write to the same register can take this
    // queued write's place; without replaceQueued no key is set.
    if (replaceQueued) options.replaceKey = index;
    return m_camera.Request<sltx::Result<bool>>(
        context,
        [index, value](CameraSession& session, const sltx::RunControl&) { return session.WriteRegister(index, value); },
        [this, done = std::move(done)](const sltx::Result<bool>& written) {
            // A failure shows the box and leaves the flag alone; success marks the document
            // modified only when the stored value changed.
            if (written.Failed()) ReportFailure(written.status);
            else NoteChanged(written.value);
            // done runs on both outcomes, after the box, so a caller can react to failure without
            // showing its own message.
            if (done) done(written);
        },
        options);
}

void CameraDocument::ReceiveRegister(QObject* context, int index, RegisterDone done) {
    CameraController::Options options;
    options.activity = RegisterActivity(index, sltx::str::kUploadingFromCamera);
    m_camera.Request<sltx::Result<bool>>(
        context, [index](CameraSession& session, const sltx::RunControl&) { return session.ReadRegister(index); },
        [this, done = std::move(done)](const sltx::Result<bool>& read) {
            // Same completion as SendRegister; this read's sequence number is not returned.
            if (read.Failed()) ReportFailure(read.status);
            else NoteChanged(read.value);
            if (done) done(read);
        },
        options);
}

void CameraDocument::ReceiveAll() {
    RunAllRegisters(true, [this](const RegisterRunResult& read) {
        // A stopped read keeps what it got: the panel shows it, and the
        // document no longer matches its file.
        if (read.Ok() && (!read.stopped || read.completed > 0)) {
            // A read stopped after 0 steps changed nothing, so the flag and the views stay as they
            // were.
            SetModifiedFlag();
            emit UpdateAllViews();
        }
    });
}

// No after callback: a full write never marks the document modified, but failures and stops are
// still reported by RunAllRegisters' completion.
void CameraDocument::SendAll() { RunAllRegisters(false, {}); }

void CameraDocument::ReadAllBeforeWindows() {
    // The work returns a closure that acts as the completion. It only reports a failure and never
    // touches the modified flag. ReadAll gets no progress or stop callbacks here.
    m_camera.RunAndWait([](CameraSession& session, const sltx::RunControl&) -> CameraController::Completion {
        const RegisterRunResult read = session.ReadAll();
        return [read] {
            if (!read.Ok()) ReportFailure(read.status);
        };
    });
}

uint64_t CameraDocument::RunAllRegisters(bool read, const std::function<void(const RegisterRunResult&)>& after,
                                         std::optional<RegisterValues> load) {
    // One text id serves as the run's status text and as the base of the stopped message.
    const int textId = read ? sltx::str::kUploadingAll : sltx::str::kSendingAll;
    CameraController::Options options;
    options.runTextId = textId;
    return m_camera.Request<RegisterRunResult>(
        this,
        [read, load](CameraSession& session, const sltx::RunControl& run) {
            // Only a file open passes load; its values are copied into the session before
            // WriteAll, so the camera receives the file's values.
            if (load) session.Values() = *load;
            // The first progress argument is dropped; n and total go to the status text.
            const auto progress = [&run](int, int n, int total) { run.Progress(n, total); };
            return read ? session.ReadAll(progress, run.StopCheck()) : session.WriteAll(progress, run.StopCheck());
        },
        [this, textId, after](const RegisterRunResult& result) {
            // Order matters: error box, then stopped text, then the caller's after, which may set
            // the flag or refresh views.
            if (!result.Ok()) ReportFailure(result.status);
            if (result.stopped) NoteStopped(textId, result.completed, result.total);
            if (after) after(result);
        },
        options);
}

int CameraDocument::GetValue(int index) const { return m_values.GetValue(index, false); }

QString CameraDocument::GetTitle() const {
    // For example, "/data/scan.sl" gives "scan.sl".
    return m_pathName.isEmpty() ? Text(sltx::str::kUntitled) : QFileInfo(m_pathName).fileName();
}

// Stored absolute so the title, SameFile and the recent list all compare one form; empty stays
// empty for untitled.
void CameraDocument::SetPathName(const QString& path) { m_pathName = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(); }

void CameraDocument::AddToRecentFiles(const QString& path) {
    // Add moves an existing entry to the front instead of duplicating it.
    m_recentFiles.Add(QFileInfo(path).absoluteFilePath().toStdString());
    emit RecentFilesChanged();
}

void CameraDocument::ShowFileError(int systemError, const QString& path, bool saving) {
    // Goes through ShowWarning, so camera reports wait while the box is up.
    ShowWarning(m_camera, sltx::FileErrorMessage(systemError, path.toStdString(),
                                       saving ? sltx::FileAction::Save : sltx::FileAction::Open));
}

// --- file commands ------------------------------------------------------------

void CameraDocument::OnNewDocument() {
    // Values and camera stay untouched; only the name and flag reset before the views
    // reinitialize.
    SetPathName(QString());
    SetModifiedFlag(false);
    emit InitialUpdate();
}

CameraDocument::OpenResult CameraDocument::OnOpenDocument(const QString& path) {
    // Loads into a copy, so a Foreign, Truncated or Unreadable file leaves m_values untouched.
    RegisterValues fileValues = m_values;
    const sltx::SlDataFile::LoadResult loaded = sltx::SlDataFile::Load(path.toStdString(), fileValues);
    using Status = sltx::SlDataFile::LoadStatus;
    OpenResult opened = OpenResult::Opened;
    switch (loaded.status) {
    case Status::Ok:
        // The file's values stand from now on; the camera gets them in its turn.
        // The write reports its own failure, and the file is open either way;
        // a write that was stopped leaves a camera that does not hold the file.
        m_values = fileValues;
        // The write's sequence becomes the cutoff for FollowSnapshot. Its completion marks the
        // document modified only if the write was stopped.
        m_valuesFrom = RunAllRegisters(false, [this](const RegisterRunResult& written) {
            if (written.stopped) SetModifiedFlag();
        }, fileValues);
        break;
    case Status::Empty:
        // Falls through to the common tail, so the empty file's name is taken while the values
        // stay.
        opened = OpenResult::OpenedEmpty;   // nothing to load, nothing to send
        break;
    case Status::Foreign:
        // A failed open: values, camera, name and modified flag stay as they were.
        ShowWarning(m_camera, sltx::FileTypeMismatchMessage(QFileInfo(path).fileName().toStdString()));
        return OpenResult::NotLoaded;
    case Status::Truncated:
        // Nothing was stored and nothing sent; the old name no longer stands for the values.
        ShowWarning(m_camera, std::string(sltx::LoadString(sltx::str::kUnexpectedFileFormat)));
        // The name is cleared and the flag reset, so the document becomes untitled with its old
        // values.
        SetPathName(QString());
        SetModifiedFlag(false);
        return OpenResult::NotLoaded;
    case Status::Unreadable:
        // Name, flag and recent list stay unchanged; OnOpenRecentFile uses this result to drop the
        // entry.
        ShowFileError(loaded.error, path, false);
        return OpenResult::Unreadable;
    }
    // Common tail for Ok and Empty only; every other case has already returned.
    SetPathName(path);
    // Cleared although the write is only queued; a stopped write sets the flag again in its
    // completion.
    SetModifiedFlag(false);
    AddToRecentFiles(path);
    emit InitialUpdate();
    return opened;
}

CameraDocument::OpenResult CameraDocument::OpenDocumentFile(const QString& path) {
    // Checked before the save prompt, so reopening the current file neither asks nor reloads.
    if (SameFile(path, m_pathName)) return OpenResult::AlreadyOpen;
    if (!SaveModified()) return OpenResult::Abandoned;
    return OnOpenDocument(path);
}

bool CameraDocument::SaveModified() {
    // An unmodified document skips the question and lets the command go on.
    if (!m_modified) return true;
    // No camera report may come up over the question and take its answer.
    const CameraController::Hold hold(m_camera);
    const std::string question = sltx::FormatString(sltx::str::kAskToSave, GetTitle().toStdString());
    switch (sltx::GetHostUi().MessageBox(question, std::string(), sltx::MsgIcon::Warning,
                                         sltx::MsgButtons::YesNoCancel)) {
    case sltx::MsgResult::Yes:
        // A cancelled name or a failed save stops the command: nothing is lost.
        return DoSave(m_pathName);
    case sltx::MsgResult::No:
        return true;
    // Cancel, or any other answer, stops the command.
    default:
        return false;
    }
}

bool CameraDocument::DoSave(const QString& path) {
    QString target = path;
    if (target.isEmpty()) {
        // With an empty path, an untitled document proposes the title plus the extension field,
        // for example "Untitled.sl". A titled one (Save As) proposes its current path.
        const QString proposed = m_pathName.isEmpty() ? GetTitle() + sltx::DocumentTypeField(sltx::str::kDocExtension)
                                                         : m_pathName;
        target = PromptForFileName(false, proposed);
        if (target.isEmpty()) return false;
    }
    // On failure the box is shown and the name, flag and recent list are left unchanged.
    const sltx::SlDataFile::SaveResult saved = sltx::SlDataFile::Save(target.toStdString(), m_values);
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
    const CameraController::Hold hold(m_camera);
    QFileDialog dialog(m_ownerWindow, Text(open ? sltx::str::kOpenTitle : sltx::str::kSaveAsTitle));
    dialog.setObjectName(open ? QStringLiteral("openFileDialog") : QStringLiteral("saveFileDialog"));
    dialog.setNameFilters({sltx::DocumentTypeField(sltx::str::kDocFilterName), Text(sltx::str::kAllFilesFilter)});
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A name typed without extension gets ".sl".
    dialog.setDefaultSuffix(sltx::DocumentTypeField(sltx::str::kDocExtension).mid(1));
    if (!proposed.isEmpty()) dialog.selectFile(proposed);
    // Cancel or no selection gives an empty string, which every caller treats as cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

void CameraDocument::OnFileNew() {
    if (!SaveModified()) return;
    OnNewDocument();
}

void CameraDocument::OnFileOpen() {
    const QString path = PromptForFileName(true, QString());
    // The result is ignored because OpenDocumentFile has already shown any message.
    if (!path.isEmpty()) OpenDocumentFile(path);
}

// An untitled document has an empty m_pathName, so Save behaves as Save As.
void CameraDocument::OnFileSave() { DoSave(m_pathName); }

void CameraDocument::OnFileSaveAs() { DoSave(QString()); }

void CameraDocument::OnOpenRecentFile(int index) {
    const auto& entries = m_recentFiles.Entries();
    // An index outside the list does nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    // The path is copied out because a successful open calls AddToRecentFiles, which reorders the
    // vector that entries refers to.
    const QString path = QString::fromStdString(entries[static_cast<std::size_t>(index)]);
    const OpenResult result = OpenDocumentFile(path);
    // An entry whose file can no longer be read leaves the list. A file that was read
    // but not taken (foreign header, ends early) leaves the list as it was.
    if (result == OpenResult::Unreadable) {
        // The list is searched again by path rather than by index, because the save prompt's save
        // may have reordered it. Add keeps entries unique, so at most one matches.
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

void CameraDocument::OnReadFromCamera() { ReceiveAll(); }

void CameraDocument::OnWriteToCamera() { SendAll(); }

