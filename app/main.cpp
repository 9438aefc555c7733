// sltx-remote: the desktop control program of the SL-TX(R)700_900NCK camera.
// Started as "Vantor engineer mode" (a link to this program) it shows the
// engineer's full Interface menu. "--simulate" runs it against the camera
// simulator on COM1; "--version" prints the version and ends at once.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/SimulatorProcess.h"

int main(int argc, char** argv) {
    // Answered before any window system connection or window is made.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--version") {
            std::printf("sltx-remote %s\n", SLTX_VERSION);
            return 0;
        }
    }
    QApplication qtApp(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/sltx-remote/sltx-remote.png")));

    // QApplication has taken its own options out of argv.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    std::unique_ptr<SimulatorProcess> simulator;
    if (sltx::ParseCommandLine(args).simulate) {
        simulator = std::make_unique<SimulatorProcess>();
        QString error;
        if (!simulator->Start(SimulatorProcess::FindProgram(QCoreApplication::applicationDirPath()), error)) {
            std::fprintf(stderr, "sltx-remote: cannot start the camera simulator: %s\n", qPrintable(error));
            return Application::kExitFailure;
        }
        std::fprintf(stderr, "sltx-remote: camera simulator on %s as COM1\n", qPrintable(simulator->SlavePath()));
    }

    // The exit code comes back through main, so every destructor runs: the
    // application's (settings stored, channel closed), then the simulator's.
    Application app(argc > 0 ? argv[0] : "sltx-remote", args);
    if (const std::optional<int> ended = app.Start()) return *ended;
    return QApplication::exec();
}
