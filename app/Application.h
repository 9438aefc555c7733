#pragma once
// The application object: the start-up sequence (settings, file-type
// registration, the setup dialog, the channel, the start-up read, the command
// line, the main window), the idle "Ready" and the end of the program.

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "widgets/QtHostUi.h"

#include "camera/CameraSession.h"

class MainWindow;
class CameraDocument;

class Application : public QObject {
    Q_OBJECT
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailure = 1;   // setup cancelled, start-up failed, removal incomplete
    static constexpr int kContinue = -1;     // InitInstance: run the message loop

    // argv0 as the program was started (its base name selects the developer mode);
    // args the arguments after it.
    Application(std::string argv0, std::vector<std::string> args);
    ~Application() override;

    // Start-up up to the shown main window: kContinue, or the exit code when the
    // program ends here (ExitInstance has then run already).
    int InitInstance();
    // The end of the program: stores the settings and closes the channel.
    int ExitInstance(int exitCode);
    // InitInstance, the message loop and ExitInstance.
    int Run();

    MainWindow* Window() const;
    CameraDocument* Document() const { return m_document.get(); }
    const sltx::CommandLine& GetCommandLine() const { return m_commandLine; }

private:
    void OnIdle();
    bool ProcessUnregister(int& exitCode);
    QString ProgramPath() const;

    std::string m_argv0;
    sltx::CommandLine m_commandLine;
    QtHostUi m_hostUi;
    CameraSession m_session;   // the program's camera; outlives the document and the windows
    std::unique_ptr<CameraDocument> m_document;
    QPointer<MainWindow> m_mainWindow;
    bool m_writeSettings = true;   // false after "Unregister" removed them
    bool m_ended = false;
};
