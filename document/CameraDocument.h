#pragma once
// The one document: stands for the 72 register values of the desktop's
// camera session (owned by the program shell).
// Keeps the modified flag, saves and loads the .sl data file, keeps the
// recent-file list, and runs Read From / Write To Camera.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "document/RecentFileList.h"

class CameraSession;

class CameraDocument : public QObject {
    Q_OBJECT
public:
    // How opening a data file ended.
    enum class OpenResult {
        Opened,        // loaded and written to the camera
        OpenedEmpty,   // an empty file taken over by name: nothing loaded, nothing sent
        AlreadyOpen,   // the file is the current document: nothing loaded, nothing sent
        Abandoned,     // the save prompt was cancelled or its save failed
        NotLoaded,     // foreign header or a file that ends early: message shown
        Unreadable,    // the file could not be opened or read: message shown
    };

    explicit CameraDocument(CameraSession& session, QObject* parent = nullptr);
    ~CameraDocument() override;

    // The camera the document stands for.
    CameraSession& Session() const { return m_session; }

    // Camera traffic with the user-facing reports: the status-bar text while
    // it runs and the error box when it fails. 1 changed, 0 unchanged,
    // negative (minus the status code) failed.
    int SendRegister(int index, int value);
    int ReceiveRegister(int index);
    int ReceiveAll();
    // The same read without touching the modified flag (the start-up read).
    int ReadAllFromCamera();
    int SendAll();
    int GetValue(int index) const;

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
    // Loads a data file and writes it to the camera, without a save prompt.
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

private:
    void SetPathName(const QString& path);
    void AddToRecentFiles(const QString& path);
    // File dialog of Open (open = true) or Save As; empty when cancelled.
    QString PromptForFileName(bool open, const QString& proposed);
    void ShowFileError(int systemError, const QString& path, bool saving);

    CameraSession& m_session;
    bool m_modified = false;
    QString m_pathName;
    sltx::RecentFileList m_recentFiles;
    QPointer<QWidget> m_ownerWindow;
};
