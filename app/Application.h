#pragma once
// The desktop program's lifetime. The constructor prepares what comes before
// any window (COM port names from the settings, the document and its recent
// files, the file-type registration); Start() runs the part of the start-up
// that may end the program (the setup dialog, the channel, the start-up read,
// the command line) and shows the main window; the destructor is the end of
// the program (the settings are stored, the channel is closed). main() runs
// the event loop in between.

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "widgets/QtHostUi.h"

#include "document/CameraController.h"

class MainWindow;
class CameraDocument;

class Application : public QObject {
    Q_OBJECT
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailure = 1;   // setup cancelled, start-up failed, removal incomplete

    // argv0 as the program was started (its base name selects the developer mode);
    // args the arguments after it.
    Application(std::string argv0, std::vector<std::string> args);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up up to the shown main window. Empty when the program goes on to
    // its event loop; otherwise the exit code of a program that ends here.
    std::optional<int> Start();

    MainWindow* Window() const;
    CameraDocument* Document() const { return m_document.get(); }
    // The program's camera, for the whole run.
    CameraController& Camera() { return m_camera; }
    const sltx::CommandLine& GetCommandLine() const { return m_commandLine; }

private:
    void OnIdle();
    // "Unregister" on the command line: removes the registration and the
    // settings; the exit code of the run, or empty without the switch.
    std::optional<int> ProcessUnregister();
    QString ProgramPath() const;

    std::string m_argv0;
    sltx::CommandLine m_commandLine;
    QtHostUi m_hostUi;
    CameraController m_camera;   // the program's camera; outlives the document and the windows
    std::unique_ptr<CameraDocument> m_document;
    QPointer<MainWindow> m_mainWindow;
    bool m_tlsUnverified = false;   // the settings skip the servers' certificate check
    bool m_writeSettings = true;   // false after "Unregister" removed them
};
