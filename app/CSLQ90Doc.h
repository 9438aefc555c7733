#pragma once
// The one document: stands for the 72 register values held by g_cameraData.
// Keeps the modified flag, saves and loads the .sl data file, and owns the
// Interface menu commands and the two modeless service dialogs.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QDialog>

#include "app/RecentFileList.h"

class QWidget;

class CSLQ90Doc : public QObject {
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

    explicit CSLQ90Doc(QObject* parent = nullptr);
    ~CSLQ90Doc() override;

    // Forwarding to g_cameraData: 1 changed, 0 unchanged, negative failed
    // (the error box has already been shown).
    int SendRegister(int index, int value);
    int ReceiveRegister(int index);
    int ReceiveAll();
    int SendAll();
    int GetValue(int index) const;

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true);

    // Full path of the data file, empty for an untitled document.
    const QString& GetPathName() const { return m_strPathName; }
    // File name with extension, or "Untitled".
    QString GetTitle() const;

    sltx::RecentFileList& RecentFiles() { return m_recentFiles; }

    // Window that owns the modeless dialogs and message boxes (the main frame).
    void SetMainWindow(QWidget* mainWindow) { m_pMainWindow = mainWindow; }
    QWidget* MainWindow() const { return m_pMainWindow; }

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
    void OnManualCommand();
    void OnCommandMenu();
    void OnDefectsCorrection();

    QDialog* CommandMenuDialog() const { return m_pCommandMenuDlg; }
    QDialog* DefectsDialog() const { return m_pDefectsDlg; }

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

    bool m_bModified = false;
    QString m_strPathName;
    sltx::RecentFileList m_recentFiles;
    QPointer<QWidget> m_pMainWindow;
    QPointer<QDialog> m_pCommandMenuDlg;
    QPointer<QDialog> m_pDefectsDlg;
};
