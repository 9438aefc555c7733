// Control panel figures against an in-process simulated camera:
//   panel-bench                      time of one UpdatePanel, and start-up times
//   panel-bench --screenshot FILE    the main window with the panel, as a PNG
// Start-up is measured from process start to the main window's first paint,
// for the full program path (camera read, document, frame, panel) and for a
// bare Qt window on the same machine.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QMainWindow>
#include <QPixmap>
#include <QProcess>
#include <QWindow>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/MainWindow.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "widgets/QtHostUi.h"
#include "camera/CameraSession.h"
#include "panel/ControlPanel.h"
#include "sim/CameraSimulator.h"
#include "sim/SimPtyServer.h"

namespace {

constexpr int kRefreshRounds = 500;
constexpr int kStartupRuns = 7;
constexpr int kBaudRate = 9600;
constexpr int kIdleMs = 30;
constexpr int kSimulatedComPort = 1;   // as "sltx-remote --simulate" maps it

// A camera simulator served on a pseudo-terminal by a background thread.
class InProcessCamera {
public:
    InProcessCamera()
        : m_server([this](const uint8_t* bytes, size_t count) { return m_simulator.FeedTimed(bytes, count); }) {
        std::string error;
        if (!m_server.Open(error) || ::pipe2(m_wake, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "simulator: %s\n", error.c_str());
            return;
        }
        m_thread = std::thread([this] { m_server.Serve(m_wake[0]); });
    }
    ~InProcessCamera() {
        if (m_thread.joinable()) {
            const char byte = 0;
            [[maybe_unused]] ssize_t n = ::write(m_wake[1], &byte, 1);
            m_thread.join();
        }
        for (int fd : m_wake)
            if (fd >= 0) ::close(fd);
    }
    const std::string& SlavePath() const { return m_server.SlavePath(); }

private:
    sltx::sim::CameraSimulator m_simulator;
    sltx::sim::SimPtyServer m_server;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Stored values that differ from one round to the next (no camera traffic):
// trigger mode, shutter, partial scan, gain, black level and the areas.
void AlternateValues(RegisterValues& values, int round) {
    const bool odd = round % 2 != 0;
    values.SetValue(sltx::reg::kTriggerMode, odd ? 3 : 0);
    values.SetValue(sltx::reg::kShutterSpeed, odd ? 255 : 2);
    values.SetValue(sltx::reg::kPartialScan, odd ? 8 : 0);
    values.SetValue(sltx::reg::kGainLevel, odd ? 512 : 0);
    values.SetValue(sltx::reg::kBlackLevel, odd ? 100 : 0);
    for (int index = sltx::reg::kFirstPartialStart; index < sltx::reg::kFactorySet; ++index)
        values.SetValue(index, odd ? 100 + index : 1);
}

// Microseconds of each refresh (and repaint when a window is given).
template <class Prepare>
std::vector<double> TimeRefresh(ControlPanel* view, QWidget* window, Prepare prepare) {
    std::vector<double> us;
    us.reserve(kRefreshRounds);
    for (int i = 0; i < kRefreshRounds; ++i) {
        prepare(i);
        const auto t0 = std::chrono::steady_clock::now();
        view->UpdatePanel();
        if (window) window->repaint();
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return us;
}

void Report(const char* what, const std::vector<double>& us) {
    std::printf("%s: median %.1f us, min %.1f us, max %.1f us over %d rounds\n", what, Median(us),
                *std::min_element(us.begin(), us.end()), *std::max_element(us.begin(), us.end()), kRefreshRounds);
}

// Runs until the window has been painted once.
void WaitForFirstPaint(QWidget* window) {
    window->show();
    QElapsedTimer t;
    t.start();
    while (!window->windowHandle()->isExposed() && t.elapsed() < 5000) QApplication::processEvents();
    // A short event loop lets the program become idle ("Ready" in the status bar).
    QEventLoop idle;
    QTimer::singleShot(kIdleMs, &idle, &QEventLoop::quit);
    idle.exec();
    window->repaint();
}

// Runs work on the camera's thread and waits for it.
template <typename F>
void OnCamera(CameraController& camera, F work) {
    camera.RunAndWait([&work](CameraSession& session, const sltx::RunControl&) {
        work(session);
        return CameraController::Completion{};
    });
}

int RunProgram(const QString& screenshot, bool startupChild) {
    QtHostUi host;
    sltx::SetHostUi(&host);
    InProcessCamera simulator;
    // The program's camera on its own thread, and the document that follows it.
    CameraController camera;
    CameraDocument doc(camera);
    // The simulator is the device of its COM port, as in the program's simulation mode.
    ::setenv(("SLTX_COM" + std::to_string(kSimulatedComPort)).c_str(), simulator.SlavePath().c_str(), 1);
    // The start-up open and read, before any window, as the program waits for them.
    sltx::Status opened;
    OnCamera(camera, [&opened](CameraSession& session) {
        opened = session.Connection().OpenPort(kSimulatedComPort, kBaudRate);
        if (opened.Ok()) opened = session.ReadAll().status;
    });
    if (opened.Failed()) {
        std::fprintf(stderr, "camera: %s\n", opened.Message().c_str());
        sltx::SetHostUi(nullptr);
        return 1;
    }
    auto frame = std::make_unique<MainWindow>(&doc, false);
    host.SetMainWindow(frame.get(), [window = frame.get()](const QString& text) { window->SetStatusText(text); });
    frame->Panel()->InitializePanel();
    WaitForFirstPaint(frame.get());
    int status = 0;
    if (startupChild) {
        std::printf("shown\n");
        std::fflush(stdout);
    } else if (!screenshot.isEmpty()) {
        status = frame->grab().save(screenshot) ? 0 : 1;
        std::printf("%s %dx%d\n", qPrintable(screenshot), frame->width(), frame->height());
    } else {
        ControlPanel* view = frame->Panel();
        const auto unchanged = TimeRefresh(view, nullptr, [](int) {});
        // The stored values change on the camera's thread; the document has
        // them from the snapshot before the timed refresh.
        const auto alternate = [&camera](int round) {
            OnCamera(camera, [round](CameraSession& session) { AlternateValues(session.Values(), round); });
        };
        const auto changed = TimeRefresh(view, nullptr, alternate);
        const auto painted = TimeRefresh(view, frame.get(), alternate);
        Report("UpdatePanel, values unchanged", unchanged);
        Report("UpdatePanel, values changed", changed);
        Report("UpdatePanel + repaint of the window, values changed", painted);
    }
    host.SetMainWindow(nullptr);
    frame.reset();
    OnCamera(camera, [](CameraSession& session) { session.Connection().Close(); });
    sltx::SetHostUi(nullptr);
    return status;
}

int RunBareWindow() {
    QMainWindow window;
    window.resize(830, 560);
    WaitForFirstPaint(&window);
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

// Milliseconds from starting a child until it reports its window painted.
double TimeChild(const QString& program, const QString& mode) {
    QProcess child;
    QElapsedTimer t;
    t.start();
    child.start(program, {mode});
    if (!child.waitForReadyRead(30000)) return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    child.waitForFinished(30000);
    return ms;
}

void ReportStartup(const QString& program) {
    for (const char* mode : {"--startup-child", "--bare-child"}) {
        std::vector<double> ms;
        for (int i = 0; i < kStartupRuns; ++i) ms.push_back(TimeChild(program, mode));
        std::printf("%s: median %.1f ms to the first paint over %d runs\n",
                    std::string(mode) == "--bare-child" ? "bare Qt window start-up" : "panel program start-up",
                    Median(ms), kStartupRuns);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains("--bare-child")) return RunBareWindow();
    if (args.contains("--startup-child")) return RunProgram({}, true);
    const int shot = args.indexOf("--screenshot");
    if (shot > 0 && shot + 1 < args.size()) return RunProgram(args[shot + 1], false);
    const int status = RunProgram({}, false);
    if (status == 0) ReportStartup(app.applicationFilePath());
    return status;
}
