// Longest stall of the desktop program's event loop while the camera is slow,
// measured by a heartbeat timer (5 ms) with the control panel on screen:
//   (a) ReadAll at 9600 baud over the emulated serial line (sltx-camsim behind it)
//   (b) a register write to a camera that answers nothing (four enquiries, 4 s)
//   (c) a register read from a camera that acknowledges but never replies (16 s)
// and the CPU the program uses while (b) waits with its turns and no heartbeat.
// Each with the event loop's turns in the camera waits and, for comparison,
// without them (the exchange blocks the loop from start to end).
//   stall-bench [--camsim PATH] [--skip-long]     --skip-long leaves out (c)
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/LineEmulator.h"
#include "camera/CameraSession.h"
#include "camera/RegisterIndex.h"
#include "comm/ProtocolTimeouts.h"
#include "document/CameraDocument.h"
#include "panel/ControlPanel.h"
#include "sim/CamsimProcess.h"
#include "widgets/BusyScope.h"
#include "widgets/QtHostUi.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kHeartbeatMs = 5;
constexpr int kBaud = 9600;
constexpr double kStallTargetMs = 50;

double MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The desktop host; failure reports are counted, not shown. With turns off it
// waits as a host without an event loop does: each time-out in one piece.
class BenchHost : public QtHostUi {
public:
    sltx::MsgResult MessageBox(const std::string&, const std::string&, sltx::MsgIcon, sltx::MsgButtons,
                               bool) override {
        ++reports;
        return sltx::MsgResult::Ok;
    }
    int WaitSliceMs() const override { return turns ? QtHostUi::WaitSliceMs() : 0; }
    bool turns = true;
    int reports = 0;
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

struct Stall {
    double longestMs = 0;
    double totalMs = 0;
    int ticks = 0;
};

// Runs work with the heartbeat going; the stall is the longest time between
// two ticks, counting the start and the end of the work as ticks.
Stall Measure(const std::function<void()>& work) {
    std::vector<Clock::time_point> ticks;
    QTimer heartbeat;
    heartbeat.setInterval(kHeartbeatMs);
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
    heartbeat.start();
    const Clock::time_point start = Clock::now();
    ticks.push_back(start);
    work();
    ticks.push_back(Clock::now());
    heartbeat.stop();
    Stall s;
    for (size_t i = 1; i < ticks.size(); ++i) s.longestMs = std::max(s.longestMs, MsBetween(ticks[i - 1], ticks[i]));
    s.totalMs = MsBetween(start, ticks.back());
    s.ticks = static_cast<int>(ticks.size()) - 2;
    return s;
}

void PrintRow(const char* figure, const Stall& with, const Stall& without) {
    std::printf("| %s | %.1f ms longest stall (%d heartbeats in %.3f s) | %.0f ms | %s | %.3f s |\n", figure,
                with.longestMs, with.ticks, with.totalMs / 1000, kStallTargetMs,
                with.longestMs <= kStallTargetMs ? "met" : "MISSED", without.longestMs / 1000);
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

    BenchHost host;
    // The program's session, joined to the host as the program joins it.
    CameraSession session;
    CameraConnection& connection = session.Connection();
    connection.SetWaitHost(&host);
    connection.SetExchangeListener([](bool busy) { busy ? sltx::BusyScope::Enter() : sltx::BusyScope::Leave(); });
    sltx::BusyScope::SetWaitTurns(&connection.Turns());
    struct TurnsBack {
        ~TurnsBack() { sltx::BusyScope::SetWaitTurns(nullptr); }
    } turnsBack;
    CameraDocument doc(session);
    ControlPanel panel(&doc);
    panel.InitializePanel();
    panel.show();
    QApplication::processEvents();
    int status = 0;

    std::printf("| figure | with event-loop turns | target | verdict | stall without turns (whole exchange) |\n");
    std::printf("|---|---|---|---|---|\n");

    // (a) ReadAll at 9600 baud through the emulated line.
    {
        sltx::sim::CamsimProcess sim;
        sltx::bench::LineEmulator line;
        if (!sim.Start(camsim, {}) || !line.Start(sim.Path(), kBaud) || connection.OpenDevice(line.Path(), kBaud).Failed()) {
            std::fprintf(stderr, "stall-bench: (a) could not set up the line\n");
            return 1;
        }
        Stall results[2];
        for (bool turns : {true, false}) {
            host.turns = turns;
            results[turns ? 0 : 1] = Measure([&] { doc.ReceiveAll(); });
        }
        PrintRow("(a) ReadAll, line emulated at 9600 baud", results[0], results[1]);
        if (results[0].longestMs > kStallTargetMs) status = 1;
        connection.Close();
    }

    // (b) A write to a silent camera: four enquiries, the camera's time-outs.
    {
        sltx::sim::CamsimProcess sim;
        if (!sim.Start(camsim, {"--silent"}) || connection.OpenDevice(sim.Path(), kBaud).Failed()) {
            std::fprintf(stderr, "stall-bench: (b) could not start the silent camera\n");
            return 1;
        }
        Stall results[2];
        for (bool turns : {true, false}) {
            host.turns = turns;
            results[turns ? 0 : 1] = Measure([&] { doc.SendRegister(sltx::reg::kShutterSpeed, 1); });
        }
        PrintRow("(b) write to a silent camera", results[0], results[1]);
        if (results[0].longestMs > kStallTargetMs) status = 1;
        host.turns = true;
        const double cpuBefore = sltx::bench::CpuSeconds();
        const Clock::time_point start = Clock::now();
        doc.SendRegister(sltx::reg::kShutterSpeed, 1);
        const double wall = sltx::bench::Seconds(Clock::now() - start);
        const double cpu = sltx::bench::CpuSeconds() - cpuBefore;
        std::printf("| (b) CPU while the write waits, turns on, no heartbeat | %.4f s CPU in %.3f s wall = %.3f %% "
                    "| < 1 %% | %s | - |\n",
                    cpu, wall, 100 * cpu / wall, 100 * cpu / wall < 1 ? "met" : "MISSED");
        connection.Close();
    }

    // (c) A read from a camera that acknowledges but never replies: four message
    // attempts of a 4 s reply wait.
    if (!skipLong) {
        AckOnlyCamera camera;
        if (!camera.Start() || connection.OpenDevice(camera.Path(), kBaud).Failed()) {
            std::fprintf(stderr, "stall-bench: (c) could not start the camera\n");
            return 1;
        }
        Stall results[2];
        for (bool turns : {true, false}) {
            host.turns = turns;
            results[turns ? 0 : 1] = Measure([&] { doc.ReceiveRegister(sltx::reg::kShutterSpeed); });
        }
        PrintRow("(c) read, frames acknowledged, no reply", results[0], results[1]);
        if (results[0].longestMs > kStallTargetMs) status = 1;
        connection.Close();
    }
    std::printf("\nfailure reports raised (one per exchange that failed): %d\n", host.reports);
    return status;
}
