#pragma once
// The one document: stands for the 72 register values held by g_cameraData.
// Keeps the modified flag, saves and loads the .sl data file, and owns the
// Interface menu commands and the two modeless service dialogs.

#include <QObject>
#include <QPointer>
#include <QString>

#include <QDialog>
class QWidget;

class CSLQ90Doc : public QObject {
    Q_OBJECT
public:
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

    // Window that owns the modeless dialogs and message boxes (the main frame).
    void SetMainWindow(QWidget* mainWindow) { m_pMainWindow = mainWindow; }
    QWidget* MainWindow() const { return m_pMainWindow; }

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

private:
    bool m_bModified = false;
    QPointer<QWidget> m_pMainWindow;
    QPointer<QDialog> m_pCommandMenuDlg;
    QPointer<QDialog> m_pDefectsDlg;
};
