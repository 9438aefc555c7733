// Longest stall of the desktop program's user-interface thread while its
// camera works, measured by a heartbeat timer (5 ms) with the main window and
// its control panel on screen. The camera's work runs on the controller's own
// thread; the stall is what the window's thread spends on the work's starts,
// progress texts, completions and repaints. For every kind of camera work:
//   (a) ReadAll at 9600 baud over the emulated serial line (sltx-camsim behind it)
//   (b) a register write to a camera that answers nothing (four enquiries, 4 s)
//   (c) a register read from a camera that acknowledges but never replies (16 s)
//   (d) two register writes to a camera behind tcp:// on 127.0.0.1 whose server
//       dropped the connection and stopped accepting: the first finds the line
//       lost, the second tries to open it again and waits out the connect
// next to the same heartbeat with no camera work (the floor of this machine),
// and the CPU the program uses while (b) waits, with no heartbeat.
// Each stall comes with the CPU time the window's thread used in it: a stall
// with little of it is time the thread waited for a processor (a loaded
// machine), not work of the program.
//   stall-bench [--camsim PATH] [--skip-long]     --skip-long leaves out (c)
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/MainWindow.h"
#include "bench/BenchClock.h"
#include "bench/LineEmulator.h"
#include "camera/CameraSession.h"
#include "camera/RegisterIndex.h"
#include "comm/CameraConnection.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "panel/ControlPanel.h"
#include "platform/ChannelOpener.h"
#include "sim/CamsimProcess.h"
#include "widgets/HostUi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kHeartbeatMs = 5;
constexpr int kBaud = 9600;
constexpr double kStallTargetMs = 16;
// After the camera is idle the heartbeat runs on a while: the repaints the
// last completion asked for come after it.
constexpr int kTailMs = 100;
// No camera work here takes this long; a run that does is reported as such.
constexpr int kGiveUpMs = 60000;
// Connections that fill a listener's queue of one, so that no further connect completes.
constexpr int kQueueFillers = 3;
constexpr int kQueueSettleMs = 50;
constexpr int kAcceptWaitMs = 2000;
constexpr int kIdleFloorMs = 2000;

double MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// CPU time of the calling thread so far.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Tick {
    Clock::time_point at;
    double cpuMs = 0;
};

Tick Now() { return {Clock::now(), ThreadCpuMs()}; }

// The desktop host; failure reports are counted, not shown.
class BenchHost : public sltx::HostUi {
public:
    sltx::MsgResult MessageBox(const std::string& text, const std::string&, sltx::MsgIcon, sltx::MsgButtons,
                               bool) override {
        ++reports;
        ++texts[text];
        return sltx::MsgResult::Ok;
    }
    void SetStatusText(const std::string& text) override {
        if (window) window->SetStatusText(QString::fromStdString(text));
    }
    bool HasMainWindow() const override { return window != nullptr; }
    MainWindow* window = nullptr;
    int reports = 0;
    std::map<std::string, int> texts;
};

// A camera that acknowledges every enquiry and every frame and never replies.
class AckOnlyCamera {
public:
    bool Start() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return false;
        m_path = ptsname(m_master);
        m_hold = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_hold < 0 || !sltx::bench::MakeRaw(m_hold) || pipe2(m_stop, O_CLOEXEC) != 0) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    ~AckOnlyCamera() {
        if (m_thread.joinable()) {
            [[maybe_unused]] ssize_t n = write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_master, m_hold, m_stop[0], m_stop[1]})
            if (fd >= 0) close(fd);
    }
    const std::string& Path() const { return m_path; }

private:
    void Run() {
        constexpr uint8_t kAck = 0x06;
        int afterEtx = -1;   // checksum digits still to come after a frame's ETX
        for (;;) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[1].revents != 0) return;
            uint8_t buffer[64];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                bool ack = buffer[i] == sltx::ctl::kEnq;
                if (afterEtx > 0 && --afterEtx == 0) ack = true;
                if (buffer[i] == sltx::ctl::kEtx) afterEtx = 2;
                if (ack && write(m_master, &kAck, 1) != 1) return;
            }
        }
    }
    int m_master = -1;
    int m_hold = -1;
    int m_stop[2] = {-1, -1};
    std::string m_path;
    std::thread m_thread;
};

// A serial port server on 127.0.0.1 (tcp://) that takes one client and then
// goes away without closing its port: the client's connection is closed and
// the listener's queue is full, so a new connect is never completed.
class StoppingServer {
public:
    bool Listen() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof m_address;
        return m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address) == 0 &&
               ::listen(m_listen, 0) == 0 &&
               ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&m_address), &length) == 0;
    }
    std::string Name() const { return "tcp://127.0.0.1:" + std::to_string(ntohs(m_address.sin_port)); }
    // Takes the client that connected.
    bool Accept() {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, kAcceptWaitMs) <= 0) return false;
        m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_client >= 0;
    }
    void StopAccepting() {
        ::close(m_client);
        m_client = -1;
        for (int i = 0; i < kQueueFillers; ++i) {
            const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ::connect(f, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address);
            m_fillers.push_back(f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kQueueSettleMs));
    }
    ~StoppingServer() {
        for (int fd : m_fillers) ::close(fd);
        if (m_client >= 0) ::close(m_client);
        if (m_listen >= 0) ::close(m_listen);
    }

private:
    int m_listen = -1;
    int m_client = -1;
    sockaddr_in m_address{};
    std::vector<int> m_fillers;
};

struct Stall {
    double longestMs = 0;
    double longestCpuMs = 0;   // the window thread's CPU time in the longest stall
    double mostCpuMs = 0;      // the most CPU time it used between two heartbeats
    int overTarget = 0;        // stalls longer than the target
    double totalMs = 0;        // from the start of the work until the camera was idle
    int ticks = 0;
    bool finished = true;
};

// Starts the camera work with the heartbeat going and runs the event loop
// until the camera is idle, and kTailMs more. The stall is the longest time
// between two ticks, counting the start and the end as ticks.
Stall Measure(CameraController& camera, const std::function<void()>& start) {
    std::vector<Tick> ticks;
    ticks.reserve(kGiveUpMs / kHeartbeatMs);
    QTimer heartbeat;
    heartbeat.setInterval(kHeartbeatMs);
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ticks.push_back(Now()); });
    QEventLoop untilIdle;
    QObject::connect(&camera, &CameraController::Idle, &untilIdle, &QEventLoop::quit);
    Stall s;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        s.finished = false;
        untilIdle.quit();
    });
    heartbeat.start();
    giveUp.start(kGiveUpMs);
    ticks.push_back(Now());
    start();
    if (!camera.IsIdle()) untilIdle.exec();
    s.totalMs = MsBetween(ticks.front().at, Clock::now());
    QEventLoop tail;
    QTimer::singleShot(kTailMs, &tail, &QEventLoop::quit);
    tail.exec();
    ticks.push_back(Now());
    heartbeat.stop();
    for (size_t i = 1; i < ticks.size(); ++i) {
        const double ms = MsBetween(ticks[i - 1].at, ticks[i].at);
        const double cpuMs = ticks[i].cpuMs - ticks[i - 1].cpuMs;
        if (ms > s.longestMs) {
            s.longestMs = ms;
            s.longestCpuMs = cpuMs;
        }
        s.mostCpuMs = std::max(s.mostCpuMs, cpuMs);
        if (ms > kStallTargetMs) ++s.overTarget;
    }
    s.ticks = static_cast<int>(ticks.size()) - 2;
    return s;
}

int PrintRow(const char* figure, const Stall& s, int reports) {
    const bool met = s.finished && s.longestMs <= kStallTargetMs;
    std::printf("| %s | %.1f ms (%.1f ms CPU) | %.1f ms | %d | %d heartbeats in %.3f s%s, %d failure report(s) | "
                "%.0f ms | %s |\n",
                figure, s.longestMs, s.longestCpuMs, s.mostCpuMs, s.overTarget, s.ticks, s.totalMs / 1000,
                s.finished ? "" : " (camera NOT idle, gave up)", reports, kStallTargetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}

// Opens a device or network name on the camera's thread and waits for it.
sltx::Status Open(CameraController& camera, const std::string& name) {
    sltx::Status opened;
    camera.RunAndWait([&opened, &name](CameraSession& session, const sltx::RunControl&) {
        opened = session.Connection().OpenDevice(name, kBaud);
        return CameraController::Completion{};
    });
    return opened;
}

void Close(CameraController& camera) {
    camera.RunAndWait([](CameraSession& session, const sltx::RunControl&) {
        session.Connection().Close();
        return CameraController::Completion{};
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string camsim;
#ifdef SLTX_CAMSIM_PATH
    camsim = SLTX_CAMSIM_PATH;
#endif
    bool skipLong = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--camsim") == 0 && i + 1 < argc) camsim = argv[++i];
        else if (std::strcmp(argv[i], "--skip-long") == 0) skipLong = true;
    }
    if (camsim.empty()) {
        std::fprintf(stderr, "stall-bench: no sltx-camsim (--camsim PATH)\n");
        return 1;
    }

    // The program's camera, document and main window, as the program joins them.
    BenchHost host;
    sltx::SetHostUi(&host);
    int status = 0;
    {
        CameraController camera;
        CameraDocument doc(camera);
        MainWindow window(&doc, false);
        host.window = &window;
        // The program's idle hook ("Ready" after the camera's work).
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &window,
                         &MainWindow::OnIdle);
        window.Panel()->InitializePanel();
        window.show();
        QApplication::processEvents();

        std::printf("| figure | longest stall of the window's thread (its CPU in it) | most CPU between two "
                    "heartbeats | stalls over the target | camera work | target | verdict |\n");
        std::printf("|---|---|---|---|---|---|---|\n");
        int reportsBefore = 0;
        const auto row = [&](const char* figure, const Stall& s) {
            status |= PrintRow(figure, s, host.reports - reportsBefore);
            reportsBefore = host.reports;
        };

        // The floor: the heartbeat alone, the window on screen, the camera idle.
        {
            QEventLoop idle;
            row("(0) no camera work, 2 s", Measure(camera, [&] {
                    QTimer::singleShot(kIdleFloorMs, &idle, &QEventLoop::quit);
                    idle.exec();
                }));
        }

        // (a) ReadAll at 9600 baud through the emulated line.
        {
            sltx::sim::CamsimProcess sim;
            sltx::bench::LineEmulator line;
            if (!sim.Start(camsim, {}) || !line.Start(sim.Path(), kBaud) || Open(camera, line.Path()).Failed()) {
                std::fprintf(stderr, "stall-bench: (a) could not set up the line\n");
                return 1;
            }
            row("(a) ReadAll, line emulated at 9600 baud", Measure(camera, [&] { doc.ReceiveAll(); }));
            Close(camera);
        }

        // (b) A write to a silent camera: four enquiries, the camera's time-outs.
        {
            sltx::sim::CamsimProcess sim;
            if (!sim.Start(camsim, {"--silent"}) || Open(camera, sim.Path()).Failed()) {
                std::fprintf(stderr, "stall-bench: (b) could not start the silent camera\n");
                return 1;
            }
            row("(b) register write to a silent camera",
                Measure(camera, [&] { doc.SendRegister(&doc, sltx::reg::kShutterSpeed, 1); }));
            const double cpuBefore = sltx::bench::CpuSeconds();
            const Clock::time_point start = Clock::now();
            doc.SendRegister(&doc, sltx::reg::kShutterSpeed, 1);
            QEventLoop untilIdle;
            QObject::connect(&camera, &CameraController::Idle, &untilIdle, &QEventLoop::quit);
            if (!camera.IsIdle()) untilIdle.exec();
            const double wall = sltx::bench::Seconds(Clock::now() - start);
            const double cpu = sltx::bench::CpuSeconds() - cpuBefore;
            std::printf("| (b) CPU of the whole program while the write waits, no heartbeat | %.4f s CPU in %.3f s "
                        "wall = %.3f %% | - | - | - | < 1 %% | %s |\n",
                        cpu, wall, 100 * cpu / wall, 100 * cpu / wall < 1 ? "met" : "MISSED");
            reportsBefore = host.reports;
            Close(camera);
        }

        // (c) A read from a camera that acknowledges but never replies: four
        // message attempts of a 4 s reply wait.
        if (!skipLong) {
            AckOnlyCamera ackOnly;
            if (!ackOnly.Start() || Open(camera, ackOnly.Path()).Failed()) {
                std::fprintf(stderr, "stall-bench: (c) could not start the camera\n");
                return 1;
            }
            row("(c) register read, frames acknowledged, no reply",
                Measure(camera, [&] { doc.ReceiveRegister(&doc, sltx::reg::kShutterSpeed); }));
            Close(camera);
        }

        // (d) A camera behind a serial port server that went away: the first
        // write finds the line lost, the second opens the name again and
        // waits out the connect.
        {
            StoppingServer server;
            if (!server.Listen() || Open(camera, server.Name()).Failed() || !server.Accept()) {
                std::fprintf(stderr, "stall-bench: (d) could not set up the server\n");
                return 1;
            }
            server.StopAccepting();
            const Stall s = Measure(camera, [&] {
                doc.SendRegister(&doc, sltx::reg::kShutterSpeed, 1);
                doc.SendRegister(&doc, sltx::reg::kShutterSpeed, 2);
            });
            row("(d) two register writes, tcp:// server gone: line lost, reopen waits out the connect", s);
            Close(camera);
        }
        host.window = nullptr;
    }
    sltx::SetHostUi(nullptr);
    std::printf("\nfailure reports (the connect wait of a reopen is %u ms):\n", sltx::kServerConnectWaitMs);
    for (const auto& [said, count] : host.texts) {
        std::string text = said;
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::printf("  %d x %s\n", count, text.c_str());
    }
    return status;
}
