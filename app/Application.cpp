#include "app/Application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/AppSettings.h"
#include "app/AppStringIds.h"
#include "app/ChannelSetupDialog.h"
#include "app/MainWindow.h"
#include "document/CameraDocument.h"
#include "app/DesktopRegistration.h"
#include "app/ExecutableName.h"
#include "camera/CameraSession.h"
#include "document/StatusErrorBox.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

Application::Application(std::string argv0, std::vector<std::string> args)
    : m_argv0(std::move(argv0)), m_commandLine(sltx::ParseCommandLine(args)) {
    // No main window yet: closing the setup dialog must not end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);

    // 1-2. Settings root and the recent-file list; COM port names may be mapped in the settings.
    // TLS of rfc2217+tls:// and tcp+tls:// names from the settings' [Tls] group.
    const sltx::ChannelOptions channelOptions = sltx::settings::ReadChannelOptions();
    m_tlsUnverified = channelOptions.tlsInsecure;
    m_camera.RunAndWait([channelOptions](CameraSession& session, const sltx::RunControl&) {
        CameraConnection& connection = session.Connection();
        connection.SetPortPathResolver([](int32_t port) { return sltx::settings::PortPath(port); });
        connection.SetChannelOptions(channelOptions);
        return CameraController::Completion{};
    });
    m_document = std::make_unique<CameraDocument>(m_camera);
    m_document->RecentFiles().Assign(sltx::settings::ReadRecentFiles(sltx::RecentFileList::kSize));

    // 3-4. The document type and its desktop registration, before anything is shown.
    sltx::desktop::Register(ProgramPath());
}

Application::~Application() {
    // The end of the program, also when start-up ended it.
    disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
    m_hostUi.SetMainWindow(nullptr);
    delete m_mainWindow.data();
    if (m_writeSettings) {
        if (m_document) sltx::settings::WriteRecentFiles(m_document->RecentFiles().Entries(), sltx::RecentFileList::kSize);
        // The port start-up tried to open (also when it failed), 0 without a COM port.
        sltx::settings::WriteComPort(m_camera.Snapshot().port);
    }
    m_document.reset();
    // The channel closes before main returns (a Camera Link library may not
    // outlive it), after the exchange under way, if any, has ended.
    m_camera.Shutdown();
    m_camera.RunAndWait([](CameraSession& session, const sltx::RunControl&) {
        session.Connection().Close();
        return CameraController::Completion{};
    });
}

MainWindow* Application::Window() const { return m_mainWindow; }

QString Application::ProgramPath() const {
    // The name the program was started by (the engineer-mode link keeps its name).
    const QString argv0 = QString::fromStdString(m_argv0);
    if (argv0.contains(u'/')) return QFileInfo(argv0).absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(argv0);
    return onPath.isEmpty() ? QCoreApplication::applicationFilePath() : onPath;
}

std::optional<int> Application::Start() {
    // 5-6. The channel is chosen before any main window exists.
    const std::optional<sltx::ChannelChoice> setup = ChannelSetupDialog().Choose();
    if (!setup) return kExitFailure;
    // COM ports mapped to devices in the dialog, before the port is opened by its name.
    for (const auto& [port, name] : setup->portMappings) sltx::settings::WritePortPath(port, name);

    // 7-8. Open the chosen channel; a failure has shown its box and the program goes on.
    const bool cameraLink = setup->IsCameraLink();
    if (!cameraLink && m_tlsUnverified) {
        // Never silently: every start that may open a port unverified says so.
        sltx::GetHostUi().MessageBox(std::string(sltx::LoadString(sltx::str::kTlsInsecureWarning)), std::string(),
                                     sltx::MsgIcon::Warning, sltx::MsgButtons::Ok, false);
    }
    // No window exists yet: start-up waits for the open and its read.
    m_camera.RunAndWait([choice = *setup](CameraSession& session, const sltx::RunControl&) {
        CameraConnection& connection = session.Connection();
        if (!choice.IsCameraLink()) {
            const sltx::Status opened = connection.OpenPort(choice.ComPort(), choice.BaudRate());
            return CameraController::Completion([opened] {
                if (opened.Failed()) sltx::ShowStatusError(opened);
            });
        }
        const CameraLinkOpenResult opened = connection.OpenCameraLink(choice.CameraLinkLibrary());
        return CameraController::Completion([opened] {
            if (opened.boardNotOpened) {
                // The library loaded but the grabber's serial port did not open: its own box, no owner.
                sltx::GetHostUi().MessageBox(std::string(sltx::LoadString(sltx::str::kBoardOpenError)),
                                             std::string(sltx::LoadString(sltx::str::kBoardOpenErrorCaption)),
                                             sltx::MsgIcon::Stop, sltx::MsgButtons::Ok, false);
            } else if (opened.status.Failed()) {
                sltx::ShowStatusError(opened.status);
            }
        });
    });

    // 9-10. Start-up read: always with a board; with a COM port only when it is open
    // and no data file is to be written to the camera instead.
    const bool fileNamed = !m_commandLine.dataFile.empty() && !m_commandLine.unregister;
    const bool readNow = cameraLink || (!fileNamed && m_camera.Snapshot().portOpen);
    if (readNow) m_document->ReadAllBeforeWindows();

    if (const std::optional<int> exitCode = ProcessUnregister()) return exitCode;

    // 11. The document: new, or the named file loaded and written to the camera.
    bool openedFile = false;
    if (fileNamed) {
        const auto opened = m_document->OnOpenDocument(QString::fromStdString(m_commandLine.dataFile));
        if (opened == CameraDocument::OpenResult::Unreadable) {
            // 12. A file that cannot be read ends the program (the destructor closes the channel).
            return kExitFailure;
        }
        if (opened == CameraDocument::OpenResult::NotLoaded || opened == CameraDocument::OpenResult::OpenedEmpty) {
            // Nothing of the file reached the program or the camera: read the camera as
            // without a file, so the panel shows its values and not the table defaults.
            if (!readNow && m_camera.Snapshot().portOpen) m_document->ReadAllBeforeWindows();
        }
        openedFile = opened == CameraDocument::OpenResult::Opened || opened == CameraDocument::OpenResult::OpenedEmpty;
    }

    m_mainWindow = new MainWindow(m_document.get(), sltx::IsDeveloperMode(sltx::ExecutableBaseName(m_argv0)));
    m_hostUi.SetMainWindow(m_mainWindow, [window = m_mainWindow](const QString& text) { window->SetStatusText(text); });
    // The view's initial update: the loaded file's values or the values read above.
    if (openedFile) emit m_document->InitialUpdate();
    else m_document->OnNewDocument();

    // 13. Show the window and let the idle hook put "Ready" back after every exchange.
    m_mainWindow->show();
    m_mainWindow->repaint();
    QApplication::setQuitOnLastWindowClosed(true);
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &Application::OnIdle);
    return std::nullopt;
}

std::optional<int> Application::ProcessUnregister() {
    if (!m_commandLine.unregister) return std::nullopt;
    const bool registration = sltx::desktop::Unregister();
    const bool settings = sltx::settings::RemoveAll();
    // What was removed stays removed: the end of this run stores nothing.
    m_writeSettings = false;
    const bool complete = registration && settings;
    sltx::GetHostUi().MessageBox(
        std::string(sltx::LoadString(complete ? sltx::str::kUnregisterDone : sltx::str::kUnregisterFailed)),
        std::string(), sltx::MsgIcon::Warning, sltx::MsgButtons::Ok, false);
    return complete ? kExitOk : kExitFailure;
}

void Application::OnIdle() {
    // Modal loops (message boxes, file dialogs, About) are not the program's idle time.
    if (!m_mainWindow || QApplication::activeModalWidget() != nullptr) return;
    m_mainWindow->OnIdle();
}
