#pragma once
// The one document: the 72 register values the panel shows, as the camera
// controller last reported them. Keeps the modified flag, saves and loads the
// .sl data file, keeps the recent-file list, and runs Read From / Write To
// Camera. Camera work is queued on the controller; the document shows its
// failures and follows its results.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "camera/CameraSession.h"
#include "camera/RegisterValues.h"
#include "document/CameraController.h"
#include "document/RecentFileList.h"


class CameraDocument : public QObject {
    Q_OBJECT
public:
    // How opening a data file ended.
    enum class OpenResult {
        Opened,        // loaded, and its write to the camera queued
        OpenedEmpty,   // an empty file taken over by name: nothing loaded, nothing sent
        AlreadyOpen,   // the file is the current document: nothing loaded, nothing sent
        Abandoned,     // the save prompt was cancelled or its save failed
        NotLoaded,     // foreign header or a file that ends early: message shown
        Unreadable,    // the file could not be opened or read: message shown
    };

    // Told how a one-register request ended, after its error box.
    using RegisterDone = std::function<void(const sltx::Result<bool>&)>;

    explicit CameraDocument(CameraController& camera, QObject* parent = nullptr);
    ~CameraDocument() override;

    // The camera the document stands for.
    CameraController& Camera() const { return m_camera; }

    // One register in its turn, with the status-bar text while it runs and
    // the error box when it fails; a changed stored value marks the document
    // modified. done (dropped with context) runs after that. A write with
    // replaceQueued takes the place of a queued, not yet started write of the
    // same register from the same context. Returns the request's sequence number.
    uint64_t SendRegister(QObject* context, int index, int value, RegisterDone done = {}, bool replaceQueued = false);
    void ReceiveRegister(QObject* context, int index, RegisterDone done = {});
    // Read From Camera / Write To Camera as runs with "n of N" that can be stopped.
    void ReceiveAll();
    void SendAll();
    // The start-up read, before any window exists: waits for it, and leaves
    // the modified flag alone.
    void ReadAllBeforeWindows();
    int GetValue(int index) const;
    const RegisterValues& Values() const { return m_values; }

    // The error box of a failed camera call; a request's completion shows it
    // before acting on the failure.
    static void ReportFailure(const sltx::Status& status);
    // A completion's stored value changed: the document no longer matches its file.
    void NoteChanged(bool changed);
    // A run was stopped after done of total steps: the status bar says so.
    void NoteStopped(int textId, int done, int total);

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    // Full path of the data file, empty for an untitled document.
    const QString& GetPathName() const { return m_pathName; }
    // File name with extension, or "Untitled".
    QString GetTitle() const;

    sltx::RecentFileList& RecentFiles() { return m_recentFiles; }

    // Window that owns the modeless dialogs and message boxes (the main frame).
    void SetOwnerWindow(QWidget* mainWindow) { m_ownerWindow = mainWindow; }
    QWidget* OwnerWindow() const { return m_ownerWindow; }

    // --- file commands --------------------------------------------------------
    // Makes the document untitled and not modified; values stay as they are.
    void OnNewDocument();
    // Loads a data file and queues its write to the camera, without a save prompt.
    OpenResult OnOpenDocument(const QString& path);
    // File Open / recent file / dropped file: same-file check, save prompt, load.
    OpenResult OpenDocumentFile(const QString& path);
    // "Save changes to %1?" when modified; false when the command must stop.
    bool SaveModified();
    // Saves to path, or asks for a name when path is empty. False on cancel or failure.
    bool DoSave(const QString& path);

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnOpenRecentFile(int index);

    // Interface menu commands.
    void OnReadFromCamera();
    void OnWriteToCamera();

signals:
    // Every view refreshes itself from the stored values (the panel's UpdatePanel).
    void UpdateAllViews();
    // After New or Open: the view's initial update (the panel's InitializePanel).
    void InitialUpdate();
    void ModifiedChanged(bool modified);
    void RecentFilesChanged();
    // A run was stopped: the status-bar text that says how far it got.
    void RunStopped(const QString& text);

private:
    // One all-register run; then runs after(result) on this thread.
    uint64_t RunAllRegisters(bool read, const std::function<void(const RegisterRunResult&)>& after,
                             std::optional<RegisterValues> load = std::nullopt);
    void FollowSnapshot(const CameraSnapshot& snapshot);
    void SetPathName(const QString& path);
    void AddToRecentFiles(const QString& path);
    // File dialog of Open (open = true) or Save As; empty when cancelled.
    QString PromptForFileName(bool open, const QString& proposed);
    void ShowFileError(int systemError, const QString& path, bool saving);

    CameraController& m_camera;
    RegisterValues m_values;
    // Snapshots of requests made before this one no longer stand for the
    // values (a file was loaded meanwhile).
    uint64_t m_valuesFrom = 0;
    bool m_modified = false;
    QString m_pathName;
    sltx::RecentFileList m_recentFiles;
    QPointer<QWidget> m_ownerWindow;
};
