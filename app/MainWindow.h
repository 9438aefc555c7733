#pragma once
// The main window: menu bar, window-level accelerators, the control panel as
// its one view, and the status bar with the message pane and the COM port
// indicator.

#include <QMainWindow>
#include <QMargins>
#include <QSize>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QLabel;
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
    // Runs the handler of a command id; false when the id has none.
    bool RunCommand(int id);
    QMenu* InterfaceMenu() const { return m_interfaceMenu; }
    ControlPanel* Panel() const { return m_panel; }
    ServiceDialogs* EngineerWindows() const { return m_serviceDialogs.get(); }
    QLabel* MessagePane() const { return m_messagePane; }
    QLabel* ComIndicator() const { return m_comPane; }

    static bool IsDeveloperMode(const QString& executableName);
    // Client size that gives the window its outer size of 830 x 560 inside a
    // window-system frame of these margins (no frame: the client is 830 x 560).
    static QSize ClientSizeFor(const QMargins& frame);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildHandlers();
    void BuildMenus();
    void BuildAccelerators();
    void BuildStatusBar();
    void TrimInterfaceMenu();
    void UpdateRecentFileMenu();
    void OnAppAbout();
    // Once the window system has reported its frame, shrinks the client so
    // that the outer size, frame included, is the window's size.
    void FitOuterSizeToFrame();

    CameraDocument* m_document;
    ControlPanel* m_panel = nullptr;
    std::unique_ptr<ServiceDialogs> m_serviceDialogs;
    QLabel* m_messagePane = nullptr;
    QLabel* m_comPane = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_interfaceMenu = nullptr;
    QAction* m_recentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    std::map<int, std::function<void()>> m_handlers;
    bool m_outerSizeFitted = false;
    bool m_closePending = false;   // a close asked for during an exchange, asked again after it
};
