#pragma once
// The main window: menu bar, window-level accelerators, the control panel as
// its one view, and the status bar with the message pane and the COM port
// indicator.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class CSLQ90Doc;
class CSLQ90View;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // developerMode keeps the Interface menu complete (executable "Vantor engineer mode").
    CMainFrame(CSLQ90Doc* doc, bool developerMode, QWidget* parent = nullptr);
    ~CMainFrame() override;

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
    QMenu* InterfaceMenu() const { return m_pInterfaceMenu; }
    CSLQ90View* View() const { return m_pView; }
    QLabel* MessagePane() const { return m_pMessagePane; }
    QLabel* ComIndicator() const { return m_pComPane; }

    static bool IsDeveloperMode(const QString& executableName);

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

    CSLQ90Doc* m_pDoc;
    CSLQ90View* m_pView = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pComPane = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QMenu* m_pInterfaceMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    std::vector<QAction*> m_recentActions;
    std::map<int, std::function<void()>> m_handlers;
};
