/*
 * The main window, built from the menu, accelerator and string tables, hands each command id to a
 * slot that forwards file and camera work to CameraDocument and service work to ServiceDialogs.
 * The constructor builds the menus, keys and status bar first, because trimming, the recent-file
 * list and camera following use the pointers they set. The message pane is driven by camera
 * signals, menu status tips and OnIdle, with m_lastingText keeping a stopped run's result until
 * the next activity. Closing waits for the camera's thread: the window hides at once and closes
 * again on the camera's Idle signal.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>
#include <QWindow>

#include "app/AppStringIds.h"
#include "app/AboutDialog.h"
#include "document/CameraDocument.h"
#include "document/DocumentType.h"
#include "app/ExecutableName.h"
#include "camera/CameraSession.h"
#include "camera/CameraStringIds.h"
#include "panel/ControlPanel.h"
#include "res/MainMenuLayout.h"
#include "res/StringTable.h"
#include "service/ServiceDialogs.h"
#include "document/RunProgress.h"

namespace {

// Outer size including the window-system frame; ClientSizeFor subtracts the frame margins from
// these.
constexpr int kFrameWidth = 830;
constexpr int kFrameHeight = 560;
// The COM indicator fits the widest port name.
constexpr const char* kWidestPortName = "COM10";
// Shown in the COM indicator while no port is open.
constexpr const char* kNoPort = " ?";
// Pixels added to the widest indicator text to give the COM pane its minimum width.
constexpr int kPaneMargin = 8;

QString Text(int id) { return QString::fromUtf8(sltx::LoadString(id)); }

// The status-bar prompt: the first line of the command's string.
QString PromptFor(int id) { return Text(id).section(QLatin1Char('\n'), 0, 0); }

// Menu actions are named by their command id in decimal, which is how FindMenuCommand finds them
// again.
QString IdName(int id) { return QString::number(id); }

// Window-level key actions get a separate name, so id 42 gives "accel-42" and FindAccelerator
// never matches a menu item.
QString AcceleratorName(int id) { return QStringLiteral("accel-") + IdName(id); }

// The entry a recent-file command id opens, or -1.
int RecentFileIndex(int id) {
    // kRecentFile1 + 2 gives 2; ids below kRecentFile1 go negative, and ids at or past
    // kRecentFile1 + kRecentFileCount fall outside the range, so both give -1.
    const int index = id - sltx::menu::kRecentFile1;
    return index >= 0 && index < sltx::menu::kRecentFileCount ? index : -1;
}

} // namespace

// Constructor order matters: TrimInterfaceMenu needs m_interfaceMenu from BuildMenus,
// UpdateRecentFileMenu needs the placeholder, and FollowCamera's handlers use m_cancelRun from
// BuildStatusBar.
MainWindow::MainWindow(CameraDocument* doc, bool developerMode, QWidget* parent) : QMainWindow(parent), m_document(doc) {
    setWindowTitle(sltx::DocumentTypeField(sltx::str::kDocWindowTitle));
    resize(kFrameWidth, kFrameHeight);
    m_panel = new ControlPanel(doc, this);
    m_serviceDialogs = std::make_unique<ServiceDialogs>(doc, this);
    setCentralWidget(m_panel);
    BuildMenus();
    BuildAccelerators();
    BuildStatusBar();
    if (!developerMode) TrimInterfaceMenu();
    doc->SetOwnerWindow(this);
    connect(doc, &CameraDocument::InitialUpdate, m_panel, &ControlPanel::InitializePanel);
    // Views are refreshed through UpdatePanelWhenIdle rather than directly, so the panel never
    // shows values while requests are still queued.
    connect(doc, &CameraDocument::UpdateAllViews, this, &MainWindow::UpdatePanelWhenIdle);
    connect(doc, &CameraDocument::RecentFilesChanged, this, &MainWindow::UpdateRecentFileMenu);
    // Fills the menu once with the entries the document already holds; later changes arrive
    // through RecentFilesChanged.
    UpdateRecentFileMenu();
    FollowCamera();
    setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

bool MainWindow::IsDeveloperMode(const QString& executableName) {
    return sltx::IsDeveloperMode(executableName.toStdString());
}

// Linear search of a static table. An id missing from it gives nullptr, which leaves its menu item
// disabled and its key without an action.
MainWindow::CommandSlot MainWindow::SlotOf(int id) {
    using namespace sltx::menu;
    struct Row {
        int id;
        CommandSlot slot;
    };
    // Menu items and their keys share a slot.
    static constexpr Row kRows[] = {
        {kFileNew, &MainWindow::OnFileNew},
        {kFileOpen, &MainWindow::OnFileOpen},
        {kFileSave, &MainWindow::OnFileSave},
        {kFileSaveAs, &MainWindow::OnFileSaveAs},
        {kAppExit, &MainWindow::OnAppExit},
        {kAppAbout, &MainWindow::OnAppAbout},
        {kReadFromCamera, &MainWindow::OnReadFromCamera},
        {kReadFromCameraKey, &MainWindow::OnReadFromCamera},
        {kWriteToCamera, &MainWindow::OnWriteToCamera},
        {kWriteToCameraKey, &MainWindow::OnWriteToCamera},
        {kManualCommand, &MainWindow::OnManualCommand},
        {kCommandMenu, &MainWindow::OnCommandMenu},
        {kCommandMenuKey, &MainWindow::OnCommandMenu},
        {kDefectsCorrection, &MainWindow::OnDefectsCorrection},
    };
    for (const Row& row : kRows) {
        if (row.id == id) return row.slot;
    }
    return nullptr;
}

bool MainWindow::HasCommand(int id) { return SlotOf(id) != nullptr || RecentFileIndex(id) >= 0; }

void MainWindow::ConnectCommand(QAction* action, int id) {
    // The table wins. Recent-file ids get a lambda capturing the index, because OnOpenRecentFile
    // takes an argument a CommandSlot cannot carry. Ids with neither stay unconnected.
    if (const CommandSlot slot = SlotOf(id)) {
        connect(action, &QAction::triggered, this, slot);
    } else if (const int index = RecentFileIndex(id); index >= 0) {
        connect(action, &QAction::triggered, this, [this, index] { OnOpenRecentFile(index); });
    }
}

void MainWindow::OnFileNew() { m_document->OnFileNew(); }
void MainWindow::OnFileOpen() { m_document->OnFileOpen(); }
void MainWindow::OnFileSave() { m_document->OnFileSave(); }
void MainWindow::OnFileSaveAs() { m_document->OnFileSaveAs(); }
void MainWindow::OnOpenRecentFile(int index) { m_document->OnOpenRecentFile(index); }
void MainWindow::OnAppExit() { close(); }
void MainWindow::OnReadFromCamera() { m_document->OnReadFromCamera(); }
void MainWindow::OnWriteToCamera() { m_document->OnWriteToCamera(); }
void MainWindow::OnManualCommand() { m_serviceDialogs->OnManualCommand(); }
void MainWindow::OnCommandMenu() { m_serviceDialogs->OnCommandMenu(); }
void MainWindow::OnDefectsCorrection() { m_serviceDialogs->OnDefectsCorrection(); }

void MainWindow::OnStopRun() {
    CameraController& camera = m_document->Camera();
    if (camera.RunUnderWay()) camera.StopRun();
}

void MainWindow::FollowCamera() {
    CameraController& camera = m_document->Camera();
    connect(&camera, &CameraController::ActivityChanged, this, &MainWindow::ShowActivity);
    // Progress text comes with stoppable = true, so the Cancel button shows beside it.
    connect(&camera, &CameraController::RunProgress, this, [this](int textId, int n, int total) {
        ShowActivity(QString::fromStdString(sltx::RunProgressText(textId, n, total)), true);
    });
    connect(&camera, &CameraController::BusyChanged, this, &MainWindow::ShowBusy);
    // The COM indicator follows each snapshot at once rather than waiting for the next OnIdle.
    connect(&camera, &CameraController::SnapshotChanged, this, [this] { OnUpdateComPort(); });
    // Kept in m_lastingText so OnIdle does not replace it with "Ready"; ShowActivity clears it at
    // the next camera activity.
    connect(m_document, &CameraDocument::RunStopped, this, [this](const QString& text) {
        m_lastingText = text;
        SetStatusText(text);
    });
    // Escape stops a run; with none under way it does nothing.
    auto* stop = new QAction(this);
    stop->setObjectName(QStringLiteral("stopRun"));
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    // Parented to the window with WindowShortcut, so Escape reaches it from any child widget while
    // the window is active.
    stop->setShortcutContext(Qt::WindowShortcut);
    connect(stop, &QAction::triggered, this, &MainWindow::OnStopRun);
    addAction(stop);
}

void MainWindow::UpdatePanelWhenIdle() {
    CameraController& camera = m_document->Camera();
    if (camera.IsIdle()) {
        m_panel->UpdatePanel();
        return;
    }
    // A completion's values are those of its own request: writes the user
    // queued behind it would be shown undone. The panel follows the stored
    // values once the camera has caught up (at once after the last request).
    if (m_panelUpdatePending) return;
    m_panelUpdatePending = true;
    connect(
        &camera, &CameraController::Idle, this,
        [this] {
            m_panelUpdatePending = false;
            m_panel->UpdatePanel();
        },
        Qt::SingleShotConnection);
}

void MainWindow::ShowActivity(const QString& text, bool stoppable) {
    // Any new activity ends the stopped run's lasting text. An empty text leaves the pane as it is
    // but still sets the Cancel button's visibility.
    m_lastingText.clear();
    if (!text.isEmpty()) SetStatusText(text);
    m_cancelRun->setVisible(stoppable);
}

void MainWindow::ShowBusy(bool busy) {
    // The panel stays usable during a run: its writes queue behind it.
    if (busy) {
        m_panel->setCursor(Qt::BusyCursor);
    } else {
        m_panel->unsetCursor();
        // Cancel is hidden whenever the busy state ends, whatever the last ShowActivity asked for.
        m_cancelRun->hide();
    }
}

void MainWindow::BuildMenus() {
    std::size_t menuCount = 0;
    std::size_t itemCount = 0;
    const sltx::menu::MenuTitle* titles = sltx::menu::Menus(menuCount);
    const sltx::menu::MenuItem* items = sltx::menu::Items(itemCount);
    std::vector<QMenu*> menus;
    for (std::size_t m = 0; m < menuCount; ++m) menus.push_back(menuBar()->addMenu(QString::fromUtf8(titles[m].text)));
    // Menu 0 is taken as the File menu. at() throws std::out_of_range when the table has fewer
    // menus than an index used here or below.
    m_fileMenu = menus.at(0);
    m_interfaceMenu = menus.at(sltx::menu::kInterfaceMenu);

    for (std::size_t i = 0; i < itemCount; ++i) {
        const sltx::menu::MenuItem& item = items[i];
        QMenu* menu = menus.at(static_cast<std::size_t>(item.menu));
        if (item.id == sltx::menu::kSeparator) {
            menu->addSeparator();
            continue;
        }
        // The text after "\t" is shown as key text only; the keys live on window-level actions.
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setObjectName(IdName(item.id));
        action->setStatusTip(PromptFor(item.id));
        const int id = item.id;
        // Grayed items are still connected, so enabling them later is enough for their command to
        // run.
        if (item.grayed || !HasCommand(id)) action->setEnabled(false);
        ConnectCommand(action, id);
        // The table's first recent-file item becomes the placeholder: entries are inserted before
        // it, and it is visible only while the list is empty.
        if (id == sltx::menu::kRecentFile1) m_recentPlaceholder = action;
    }
}

void MainWindow::BuildAccelerators() {
    std::size_t count = 0;
    const sltx::menu::Accelerator* keys = sltx::menu::Accelerators(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int id = keys[i].id;
        // Keys without a handler (edit commands, pane switching) do nothing: no action,
        // so text fields keep their own copy, cut, paste and undo.
        if (!HasCommand(id)) continue;
        auto* action = new QAction(this);
        action->setObjectName(AcceleratorName(id));
        // PortableText parses the table's key strings such as "Ctrl+S" the same way on every
        // platform and locale.
        action->setShortcut(QKeySequence(QString::fromUtf8(keys[i].keys), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        ConnectCommand(action, id);
        addAction(action);
    }
}

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(IdName(sltx::menu::kStatusBarId));
    m_messagePane = new QLabel(bar);
    m_messagePane->setObjectName(QStringLiteral("messagePane"));
    m_messagePane->setTextFormat(Qt::PlainText);
    // Stretch 1 gives the message pane all the width the permanent widgets on the right leave
    // free.
    bar->addWidget(m_messagePane, 1);
    m_comPane = new QLabel(bar);
    m_comPane->setObjectName(IdName(sltx::menu::kComIndicatorId));
    m_comPane->setTextFormat(Qt::PlainText);
    m_comPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Sized for the wider of "COM10" and the sizer string, so the pane keeps its width when the
    // port text changes.
    const int widest = std::max(m_comPane->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestPortName)),
                                m_comPane->fontMetrics().horizontalAdvance(Text(sltx::str::kComIndicatorSizer)));
    m_comPane->setMinimumWidth(widest + kPaneMargin);
    m_cancelRun = new QPushButton(Text(sltx::str::kCancelRun), bar);
    m_cancelRun->setObjectName(QStringLiteral("cancelRun"));
    m_cancelRun->setFocusPolicy(Qt::NoFocus);
    m_cancelRun->hide();
    connect(m_cancelRun, &QPushButton::clicked, this, &MainWindow::OnStopRun);
    // Added before the COM pane, so Cancel sits to its left.
    bar->addPermanentWidget(m_cancelRun);
    bar->addPermanentWidget(m_comPane);
    // Gives the indicator its first text before any snapshot signal arrives.
    OnUpdateComPort();
}

void MainWindow::TrimInterfaceMenu() {
    // Ids missing from the menu are skipped. deleteLater defers each deletion to the event loop.
    for (int id : sltx::menu::kTrimmedIds) {
        if (QAction* action = FindMenuCommand(id)) {
            m_interfaceMenu->removeAction(action);
            action->deleteLater();
        }
    }
    const QList<QAction*> rest = m_interfaceMenu->actions();
    // After the trimmed items are gone, the action now at kTrimSeparatorPosition is dropped too.
    // With position 2 and five actions left, the third one goes; a shorter menu stays untouched.
    if (rest.size() > sltx::menu::kTrimSeparatorPosition) {
        QAction* leftover = rest.at(sltx::menu::kTrimSeparatorPosition);
        m_interfaceMenu->removeAction(leftover);
        leftover->deleteLater();
    }
}

QAction* MainWindow::FindAccelerator(int id) const {
    return findChild<QAction*>(AcceleratorName(id), Qt::FindDirectChildrenOnly);
}

QAction* MainWindow::FindMenuCommand(int id) const {
    const QString name = IdName(id);
    // Looks only at the direct actions of top-level menus, not at submenus, and returns the first
    // match in menu order.
    for (QAction* top : menuBar()->actions()) {
        if (!top->menu()) continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->objectName() == name) return action;
        }
    }
    return nullptr;
}

void MainWindow::UpdateRecentFileMenu() {
    // The list is rebuilt from scratch each time: every earlier entry is removed and deleted
    // later.
    for (QAction* action : m_recentActions) {
        m_fileMenu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    // Without a kRecentFile1 item in the table there is nowhere to insert, so no entries are
    // shown.
    if (!m_recentPlaceholder) return;
    const auto& entries = m_document->RecentFiles().Entries();
    m_recentPlaceholder->setVisible(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int id = sltx::menu::kRecentFile1 + static_cast<int>(i);
        // Entry 0 gets "&1 ", making 1 its mnemonic key; a "&" in the path is doubled, so "R&D.sl"
        // is shown as written and not as a mnemonic.
        const QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString::fromStdString(sltx::RecentFileList::Abbreviate(entries[i])).replace(QLatin1Char('&'), QStringLiteral("&&")));
        auto* action = new QAction(label, m_fileMenu);
        action->setObjectName(IdName(id));
        // Every entry shares the prompt of the first recent-file command.
        action->setStatusTip(PromptFor(sltx::menu::kRecentFile1));
        ConnectCommand(action, id);
        // Inserting each entry before the placeholder keeps them in order 1 to N above it.
        m_fileMenu->insertAction(m_recentPlaceholder, action);
        m_recentActions.push_back(action);
    }
}

void MainWindow::SetStatusText(const QString& text) {
    // Skipping equal text avoids a needless relayout and repaint on every idle pass.
    if (m_messagePane->text() != text) m_messagePane->setText(text);
}

QString MainWindow::StatusText() const { return m_messagePane->text(); }

void MainWindow::OnUpdateComPort() {
    const CameraSnapshot& camera = m_document->Camera().Snapshot();
    // With port 3 open the indicator reads "COM3".
    const QString text = camera.portOpen ? QStringLiteral("COM%1").arg(camera.port) : QString::fromLatin1(kNoPort);
    if (m_comPane->text() != text) m_comPane->setText(text);
}

void MainWindow::OnIdle() {
    // A menu prompt stays while the menu is open; the camera's progress while
    // it works; how far a stopped run got until the next camera work.
    const QString ready = Text(sltx::str::kReady);
    const bool keep = QApplication::activePopupWidget() != nullptr || !m_document->Camera().IsIdle() ||
                      (!m_lastingText.isEmpty() && m_messagePane->text() == m_lastingText);
    if (!keep && m_messagePane->text() != ready) SetStatusText(ready);
    OnUpdateComPort();
}

bool MainWindow::event(QEvent* event) {
    // Menu prompts go into the message pane itself, so the COM indicator and the
    // pane stay in place (a temporary status-bar message would hide the pane).
    if (event->type() == QEvent::StatusTip) {
        // Set directly and the event consumed, so QMainWindow shows no temporary message. An empty
        // tip, sent when the pointer leaves an item, clears the pane.
        m_messagePane->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // A window manager reports its frame only after the window is mapped;
    // the move that follows the reparenting is the first chance to see it.
    const QEvent::Type type = event->type();
    // FitOuterSizeToFrame returns early after its first success, so these frequent events cost
    // only a check.
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) FitOuterSizeToFrame();
    return QMainWindow::event(event);
}

QSize MainWindow::ClientSizeFor(const QMargins& frame) {
    // Margins of 1, 1, 30 and 1 (left, right, top, bottom) give a client of 828 x 529.
    return {kFrameWidth - frame.left() - frame.right(), kFrameHeight - frame.top() - frame.bottom()};
}

void MainWindow::FitOuterSizeToFrame() {
    if (m_outerSizeFitted || !isVisible() || !windowHandle()) return;
    const QMargins frame = windowHandle()->frameMargins();
    // Null margins mean the frame is not known yet; the next Show, Move or Resize tries again.
    if (frame.isNull()) return;
    // Set before resize, because the resize raises a Resize event that comes back through event().
    m_outerSizeFitted = true;
    resize(ClientSizeFor(frame));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    CameraController& camera = m_document->Camera();
    // Second round, reached by the camera's Idle signal or by the user closing the hidden window
    // again.
    if (m_closing) {
        // Asked again once the camera's thread is free (or by the user meanwhile).
        if (!camera.IsIdle()) {
            event->ignore();
            return;
        }
        event->accept();
        // The window was already hidden, which the program's end does not follow by itself.
        if (QApplication::quitOnLastWindowClosed()) QCoreApplication::quit();
        return;
    }
    // The document's save prompt comes first; a false result keeps the window open and leaves the
    // camera untouched.
    if (!m_document->SaveModified()) {
        event->ignore();
        return;
    }
    if (camera.IsIdle()) {
        event->accept();
        return;
    }
    event->ignore();
    CloseAfterCamera();
}

void MainWindow::CloseAfterCamera() {
    m_closing = true;
    CameraController& camera = m_document->Camera();
    // Queued, so close runs from the event loop after the Idle emission has returned. The
    // connection persists, but once m_closing is set, closeEvent accepts at the first idle moment
    // and ignores any call made while the camera is busy.
    connect(&camera, &CameraController::Idle, this, &QWidget::close, Qt::QueuedConnection);
    camera.Shutdown();
    // The user is done with the window: it goes now, the program once the
    // exchange under way has ended.
    hide();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL list is accepted while dragging; dropEvent opens only the local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls) {
        // Each local file is passed to OpenDocumentFile in drop order; other URLs are skipped.
        if (url.isLocalFile()) m_document->OpenDocumentFile(url.toLocalFile());
    }
}

void MainWindow::OnAppAbout() {
    // Modal: exec returns when the dialog closes, and the stack object is destroyed on return.
    AboutDialog about(this);
    about.exec();
}
