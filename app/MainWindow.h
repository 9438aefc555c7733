#pragma once
// The main window: menu bar, window-level accelerators, the control panel as
// its one view, and the status bar with the message pane and the COM port
// indicator. Every menu item and key of the menu resource is a QAction
// connected to the slot of its command id.

#include <QMainWindow>
#include <QMargins>
#include <QSize>
#include <QPointer>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QMenu;
class CameraDocument;
class ControlPanel;
class ServiceDialogs;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // developerMode keeps the Interface menu complete (executable "Vantor engineer mode").
    MainWindow(CameraDocument* doc, bool developerMode, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Text into the message pane, repainted before returning.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    // "COM%d" while a COM port is open, " ?" otherwise.
    void OnUpdateComPort();
    // Idle work: "Ready" in the message pane (not over a menu prompt), the COM
    // indicator and the enabled state of the menu items.
    void OnIdle();

    // The menu item with this command id (the first one), or nullptr.
    QAction* FindMenuCommand(int id) const;
    // The window-level action of an accelerator's command id, or nullptr.
    QAction* FindAccelerator(int id) const;
    QMenu* InterfaceMenu() const { return m_interfaceMenu; }
    ControlPanel* Panel() const { return m_panel; }
    ServiceDialogs* EngineerWindows() const { return m_serviceDialogs.get(); }
    QLabel* MessagePane() const { return m_messagePane; }
    QLabel* ComIndicator() const { return m_comPane; }
    // Beside a run's "n of N": stops the run between two exchanges.
    QPushButton* CancelRunButton() const { return m_cancelRun; }

    static bool IsDeveloperMode(const QString& executableName);
    // Client size that gives the window its outer size of 830 x 560 inside a
    // window-system frame of these margins (no frame: the client is 830 x 560).
    static QSize ClientSizeFor(const QMargins& frame);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnOpenRecentFile(int index);
    void OnAppExit();
    void OnAppAbout();
    void OnReadFromCamera();
    void OnWriteToCamera();
    void OnManualCommand();
    void OnCommandMenu();
    void OnDefectsCorrection();
    // Escape and the status bar's Cancel: the run under way stops.
    void OnStopRun();

private:
    using CommandSlot = void (MainWindow::*)();
    // The slot of a command id, nullptr for ids without one (the recent files
    // have theirs by index).
    static CommandSlot SlotOf(int id);
    static bool HasCommand(int id);
    // Connects a menu item or key to the slot of its command id.
    void ConnectCommand(QAction* action, int id);

    void BuildMenus();
    void BuildAccelerators();
    void BuildStatusBar();
    void TrimInterfaceMenu();
    void UpdateRecentFileMenu();
    // Once the window system has reported its frame, shrinks the client so
    // that the outer size, frame included, is the window's size.
    void FitOuterSizeToFrame();
    // The camera's work as the status bar and the panel show it.
    void FollowCamera();
    // The document's values changed: the panel shows them once no request is left.
    void UpdatePanelWhenIdle();
    void ShowActivity(const QString& text, bool stoppable);
    void ShowBusy(bool busy);
    // Once the user has agreed to close: the run stops, nothing queued goes
    // out, and the window closes when the camera's thread is free.
    void CloseAfterCamera();

    CameraDocument* m_document;
    ControlPanel* m_panel = nullptr;
    std::unique_ptr<ServiceDialogs> m_serviceDialogs;
    QLabel* m_messagePane = nullptr;
    QLabel* m_comPane = nullptr;
    QPushButton* m_cancelRun = nullptr;
    QString m_lastingText;   // how far a stopped run got: stays until the next camera work
    QMenu* m_fileMenu = nullptr;
    QMenu* m_interfaceMenu = nullptr;
    QAction* m_recentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    bool m_outerSizeFitted = false;
    bool m_panelUpdatePending = false;   // waiting for the camera's Idle
    bool m_closing = false;   // the user agreed to close; waiting for the camera's thread
};
