#include "app/CSLQ90App.h"

#include "app/CMainFrame.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/AppSettings.h"
#include "app/AppStringIds.h"
#include "platform/BusyScope.h"
#include "app/CCommSetupDlg.h"
#include "app/CMainFrame.h"
#include "app/CSLQ90Doc.h"
#include "app/DesktopRegistration.h"
#include "app/ExecutableName.h"
#include "camera/CCameraData.h"
#include "res/CommSetupLayout.h"
#include "res/StringTable.h"

namespace {

constexpr int kBaud9600 = 9600;
constexpr int kBaud115200 = 115200;
constexpr int kKindComPort = 0;
constexpr const char* kEuresysLibrary = "clseremc.dll";
constexpr const char* kMatroxLibrary = "clsermtx.dll";

std::string LibraryForChoice(const CCommSetupDlg& dlg) {
    if (dlg.m_nChoice == sltx::commsetup::kChoiceEuresys) return kEuresysLibrary;
    if (dlg.m_nChoice == sltx::commsetup::kChoiceMatrox) return kMatroxLibrary;
    return dlg.m_strLibraryPath.toStdString();
}

} // namespace

CSLQ90App::CSLQ90App(std::string argv0, std::vector<std::string> args)
    : m_strArgv0(std::move(argv0)), m_cmdInfo(sltx::ParseCommandLine(args)) {}

CSLQ90App::~CSLQ90App() {
    if (!m_bEnded) ExitInstance(kExitOk);
}

CMainFrame* CSLQ90App::MainFrame() const { return m_pMainFrame; }

QString CSLQ90App::ProgramPath() const {
    // The name the program was started by (the engineer-mode link keeps its name).
    const QString argv0 = QString::fromStdString(m_strArgv0);
    if (argv0.contains(u'/')) return QFileInfo(argv0).absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(argv0);
    return onPath.isEmpty() ? QCoreApplication::applicationFilePath() : onPath;
}

int CSLQ90App::InitInstance() {
    // No main window yet: closing the setup dialog must not end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);

    // 1-2. Settings root and the recent-file list; COM port names may be mapped in the settings.
    CCameraComm::SetPortPathResolver([](int32_t port) { return sltx::settings::PortPath(port); });
    m_pDoc = std::make_unique<CSLQ90Doc>();
    m_pDoc->RecentFiles().Assign(sltx::settings::ReadRecentFiles(sltx::RecentFileList::kSize));

    // 3-4. The document type and its desktop registration, before anything is shown.
    sltx::desktop::Register(ProgramPath());

    // 5-6. The channel is chosen before any main window exists.
    CCommSetupDlg setup;
    setup.exec();
    if (!setup.m_bOpen) return ExitInstance(kExitFailure);

    // 7-8. Open the chosen channel; a failure has shown its box and the program goes on.
    const bool cameraLink = setup.m_nKind != kKindComPort;
    {
        sltx::BusyScope busy;
        if (!cameraLink) {
            const int port = setup.m_nChoice + 1;
            const int baud = setup.m_nBaud == sltx::commsetup::kBaudIndex115200 ? kBaud115200 : kBaud9600;
            g_cameraData.OpenPortAndReport(port, baud);
        } else {
            g_cameraData.OpenCameraLinkAndReport(LibraryForChoice(setup));
        }
    }

    // 9-10. Start-up read: always with a board; with a COM port only when it is open
    // and no data file is to be written to the camera instead.
    const bool fileNamed = !m_cmdInfo.dataFile.empty() && !m_cmdInfo.unregister;
    const bool readNow = cameraLink || (!fileNamed && g_cameraData.IsPortOpen());
    if (readNow) {
        sltx::BusyScope busy;
        g_cameraData.ReceiveAll();
    }

    int exitCode = kExitOk;
    if (ProcessUnregister(exitCode)) return ExitInstance(exitCode);

    // 11. The document: new, or the named file loaded and written to the camera.
    bool openedFile = false;
    if (fileNamed) {
        const auto opened = m_pDoc->OnOpenDocument(QString::fromStdString(m_cmdInfo.dataFile));
        if (opened == CSLQ90Doc::OpenResult::Unreadable) {
            // 12. A file that cannot be read ends the program (ExitInstance closes the channel).
            return ExitInstance(kExitFailure);
        }
        if (opened == CSLQ90Doc::OpenResult::NotLoaded || opened == CSLQ90Doc::OpenResult::OpenedEmpty) {
            // Nothing of the file reached the program or the camera: read the camera as
            // without a file, so the panel shows its values and not the table defaults.
            if (!readNow && g_cameraData.IsPortOpen()) {
                sltx::BusyScope busy;
                g_cameraData.ReceiveAll();
            }
        }
        openedFile = opened == CSLQ90Doc::OpenResult::Opened || opened == CSLQ90Doc::OpenResult::OpenedEmpty;
    }

    m_pMainFrame = new CMainFrame(m_pDoc.get(), sltx::IsDeveloperMode(sltx::ExecutableBaseName(m_strArgv0)));
    m_hostUi.SetMainFrame(m_pMainFrame);
    // The view's initial update: the loaded file's values or the values read above.
    if (openedFile) emit m_pDoc->InitialUpdate();
    else m_pDoc->OnNewDocument();

    // 13. Show the window and let the idle hook put "Ready" back after every exchange.
    m_pMainFrame->show();
    m_pMainFrame->repaint();
    QApplication::setQuitOnLastWindowClosed(true);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &CSLQ90App::OnIdle);
    return kContinue;
}

bool CSLQ90App::ProcessUnregister(int& exitCode) {
    if (!m_cmdInfo.unregister) return false;
    const bool registration = sltx::desktop::Unregister();
    const bool settings = sltx::settings::RemoveAll();
    // What was removed stays removed: the end of this run stores nothing.
    m_bWriteSettings = false;
    const bool complete = registration && settings;
    sltx::GetHostUi().MessageBox(
        std::string(sltx::LoadString(complete ? sltx::str::kUnregisterDone : sltx::str::kUnregisterFailed)),
        std::string(), sltx::MsgIcon::Warning, sltx::MsgButtons::Ok, false);
    exitCode = complete ? kExitOk : kExitFailure;
    return true;
}

void CSLQ90App::OnIdle() {
    // Modal loops (message boxes, file dialogs, About) are not the program's idle time.
    if (!m_pMainFrame || QApplication::activeModalWidget() != nullptr) return;
    m_pMainFrame->OnIdle();
}

int CSLQ90App::ExitInstance(int exitCode) {
    if (m_bEnded) return exitCode;
    m_bEnded = true;
    disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
    m_hostUi.SetMainFrame(nullptr);
    delete m_pMainFrame.data();
    if (m_bWriteSettings) {
        if (m_pDoc) sltx::settings::WriteRecentFiles(m_pDoc->RecentFiles().Entries(), sltx::RecentFileList::kSize);
        // The port start-up tried to open (also when it failed), 0 without a COM port.
        sltx::settings::WriteComPort(g_cameraData.m_nPort);
    }
    m_pDoc.reset();
    // The channel closes before main returns (a Camera Link library may not outlive it).
    g_cameraData.Close();
    CCameraComm::SetPortPathResolver(nullptr);
    return exitCode;
}

int CSLQ90App::Run() {
    const int started = InitInstance();
    if (started != kContinue) return started;
    const int result = QApplication::exec();
    return ExitInstance(result);
}
