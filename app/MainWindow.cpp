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
#include "widgets/BusyScope.h"
#include "res/MainMenuLayout.h"
#include "res/StringTable.h"
#include "service/ServiceDialogs.h"
#include "widgets/ExchangeGuard.h"

namespace {

constexpr int kFrameWidth = 830;
constexpr int kFrameHeight = 560;
// The COM indicator fits the widest port name.
constexpr const char* kWidestPortName = "COM10";
constexpr const char* kNoPort = " ?";
constexpr int kPaneMargin = 8;

QString Text(int id) { return QString::fromUtf8(sltx::LoadString(id)); }

// The status-bar prompt: the first line of the command's string.
QString PromptFor(int id) { return Text(id).section(QLatin1Char('\n'), 0, 0); }

QString IdName(int id) { return QString::number(id); }

} // namespace

MainWindow::MainWindow(CameraDocument* doc, bool developerMode, QWidget* parent) : QMainWindow(parent), m_document(doc) {
    setWindowTitle(sltx::DocumentTypeField(sltx::str::kDocWindowTitle));
    resize(kFrameWidth, kFrameHeight);
    m_panel = new ControlPanel(doc, this);
    m_serviceDialogs = std::make_unique<ServiceDialogs>(doc, this);
    setCentralWidget(m_panel);
    BuildHandlers();
    BuildMenus();
    BuildAccelerators();
    BuildStatusBar();
    if (!developerMode) TrimInterfaceMenu();
    doc->SetOwnerWindow(this);
    connect(doc, &CameraDocument::InitialUpdate, m_panel, &ControlPanel::InitializePanel);
    connect(doc, &CameraDocument::UpdateAllViews, m_panel, &ControlPanel::UpdatePanel);
    connect(doc, &CameraDocument::RecentFilesChanged, this, &MainWindow::UpdateRecentFileMenu);
    UpdateRecentFileMenu();
    setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

bool MainWindow::IsDeveloperMode(const QString& executableName) {
    return sltx::IsDeveloperMode(executableName.toStdString());
}

void MainWindow::BuildHandlers() {
    using namespace sltx::menu;
    CameraDocument* doc = m_document;
    m_handlers = {
        {kFileNew, [doc] { doc->OnFileNew(); }},
        {kFileOpen, [doc] { doc->OnFileOpen(); }},
        {kFileSave, [doc] { doc->OnFileSave(); }},
        {kFileSaveAs, [doc] { doc->OnFileSaveAs(); }},
        {kAppExit, [this] { close(); }},
        {kAppAbout, [this] { OnAppAbout(); }},
        {kReadFromCamera, [doc] { doc->OnReadFromCamera(); }},
        {kReadFromCameraKey, [doc] { doc->OnReadFromCamera(); }},
        {kWriteToCamera, [doc] { doc->OnWriteToCamera(); }},
        {kWriteToCameraKey, [doc] { doc->OnWriteToCamera(); }},
        {kManualCommand, [this] { m_serviceDialogs->OnManualCommand(); }},
        {kCommandMenu, [this] { m_serviceDialogs->OnCommandMenu(); }},
        {kCommandMenuKey, [this] { m_serviceDialogs->OnCommandMenu(); }},
        {kDefectsCorrection, [this] { m_serviceDialogs->OnDefectsCorrection(); }},
    };
    for (int i = 0; i < kRecentFileCount; ++i) {
        m_handlers[kRecentFile1 + i] = [doc, i] { doc->OnOpenRecentFile(i); };
    }
}

bool MainWindow::RunCommand(int id) {
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end()) return false;
    it->second();
    return true;
}

void MainWindow::BuildMenus() {
    std::size_t menuCount = 0;
    std::size_t itemCount = 0;
    const sltx::menu::MenuTitle* titles = sltx::menu::Menus(menuCount);
    const sltx::menu::MenuItem* items = sltx::menu::Items(itemCount);
    std::vector<QMenu*> menus;
    for (std::size_t m = 0; m < menuCount; ++m) menus.push_back(menuBar()->addMenu(QString::fromUtf8(titles[m].text)));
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
        if (item.grayed || m_handlers.find(id) == m_handlers.end()) action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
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
        if (m_handlers.find(id) == m_handlers.end()) continue;
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("accel-") + IdName(id));
        action->setShortcut(QKeySequence(QString::fromUtf8(keys[i].keys), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        addAction(action);
    }
}

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(IdName(sltx::menu::kStatusBarId));
    m_messagePane = new QLabel(bar);
    m_messagePane->setObjectName(QStringLiteral("messagePane"));
    m_messagePane->setTextFormat(Qt::PlainText);
    bar->addWidget(m_messagePane, 1);
    m_comPane = new QLabel(bar);
    m_comPane->setObjectName(IdName(sltx::menu::kComIndicatorId));
    m_comPane->setTextFormat(Qt::PlainText);
    m_comPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    const int widest = std::max(m_comPane->fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestPortName)),
                                m_comPane->fontMetrics().horizontalAdvance(Text(sltx::str::kComIndicatorSizer)));
    m_comPane->setMinimumWidth(widest + kPaneMargin);
    bar->addPermanentWidget(m_comPane);
    OnUpdateComPort();
}

void MainWindow::TrimInterfaceMenu() {
    for (int id : sltx::menu::kTrimmedIds) {
        if (QAction* action = FindMenuCommand(id)) {
            m_interfaceMenu->removeAction(action);
            action->deleteLater();
        }
    }
    const QList<QAction*> rest = m_interfaceMenu->actions();
    if (rest.size() > sltx::menu::kTrimSeparatorPosition) {
        QAction* leftover = rest.at(sltx::menu::kTrimSeparatorPosition);
        m_interfaceMenu->removeAction(leftover);
        leftover->deleteLater();
    }
}

QAction* MainWindow::FindMenuCommand(int id) const {
    const QString name = IdName(id);
    for (QAction* top : menuBar()->actions()) {
        if (!top->menu()) continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->objectName() == name) return action;
        }
    }
    return nullptr;
}

void MainWindow::UpdateRecentFileMenu() {
    for (QAction* action : m_recentActions) {
        m_fileMenu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    if (!m_recentPlaceholder) return;
    const auto& entries = m_document->RecentFiles().Entries();
    m_recentPlaceholder->setVisible(entries.empty());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int id = sltx::menu::kRecentFile1 + static_cast<int>(i);
        const QString label = QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString::fromStdString(sltx::RecentFileList::Abbreviate(entries[i])).replace(QLatin1Char('&'), QStringLiteral("&&")));
        auto* action = new QAction(label, m_fileMenu);
        action->setObjectName(IdName(id));
        action->setStatusTip(PromptFor(sltx::menu::kRecentFile1));
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_fileMenu->insertAction(m_recentPlaceholder, action);
        m_recentActions.push_back(action);
    }
}

void MainWindow::SetStatusText(const QString& text) {
    if (m_messagePane->text() != text) m_messagePane->setText(text);
    // The caller is about to block on the camera: paint now, not at the next idle.
    statusBar()->repaint();
}

QString MainWindow::StatusText() const { return m_messagePane->text(); }

void MainWindow::OnUpdateComPort() {
    const CameraConnection& connection = m_document->Session().Connection();
    const QString text = connection.IsPortOpen() ? QStringLiteral("COM%1").arg(connection.Port())
                                                 : QString::fromLatin1(kNoPort);
    if (m_comPane->text() != text) m_comPane->setText(text);
}

void MainWindow::OnIdle() {
    // A menu prompt stays while the menu is open.
    const QString ready = Text(sltx::str::kReady);
    if (QApplication::activePopupWidget() == nullptr && m_messagePane->text() != ready) SetStatusText(ready);
    OnUpdateComPort();
}

bool MainWindow::event(QEvent* event) {
    // Menu prompts go into the message pane itself, so the COM indicator and the
    // pane stay in place (a temporary status-bar message would hide the pane).
    if (event->type() == QEvent::StatusTip) {
        m_messagePane->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // A window manager reports its frame only after the window is mapped;
    // the move that follows the reparenting is the first chance to see it.
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) FitOuterSizeToFrame();
    return QMainWindow::event(event);
}

QSize MainWindow::ClientSizeFor(const QMargins& frame) {
    return {kFrameWidth - frame.left() - frame.right(), kFrameHeight - frame.top() - frame.bottom()};
}

void MainWindow::FitOuterSizeToFrame() {
    if (m_outerSizeFitted || !isVisible() || !windowHandle()) return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) return;
    m_outerSizeFitted = true;
    resize(ClientSizeFor(frame));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (sltx::BusyScope::Active()) {
        // Not in the middle of an exchange: the question comes once it has ended.
        event->ignore();
        if (!m_closePending) {
            m_closePending = true;
            sltx::ui::ExchangeGuard::AfterExchange(this, [this] {
                m_closePending = false;
                close();
            });
        }
        return;
    }
    if (!m_document->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) m_document->OpenDocumentFile(url.toLocalFile());
    }
}

void MainWindow::OnAppAbout() {
    AboutDialog about(this);
    about.exec();
}
