// Whole-register benchmark against sltx-camsim.
// (a) ReadAll and WriteAll over a serial line emulated at 9600 and 115200
//     baud, as a ratio to the pure wire time of every byte exchanged (both
//     directions, 10 bits per byte). The line is a relay between the program's
//     pseudo-terminal and the simulator's that delivers each byte no earlier
//     than a UART would; also with only the simulator pacing its own replies.
//     With --usb-latency, the line also holds the camera's bytes as a USB
//     adapter's chip does (FTDI: until its latency timer runs out or 62
//     bytes are waiting), at 16 ms (the chip's default) and 1 ms (what the
//     driver sets on the low-latency request).
// (b) The same with no pacing at all: time per exchange.
// (c) CPU time while a register read waits out a silent camera (the camera's
//     real time-outs) as a fraction of the wall time.
// (e) Peak memory (maximum resident set) of a command, e.g. sltxctl read-all.
//
// Prints one table line per figure: "key | measured | target | verdict".

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/LineEmulator.h"
#include "camera/CameraSession.h"
#include "widgets/HostUi.h"
#include "sim/CamsimProcess.h"

namespace {

using sltx::bench::CpuSeconds;
using sltx::bench::kBitsPerByte;
using sltx::bench::LineEmulator;
using sltx::bench::Seconds;
using sltx::sim::CamsimProcess;
using Clock = std::chrono::steady_clock;

constexpr int kReadAllExchanges = 71;
constexpr double kRatioTarget = 1.05;
constexpr double kCpuTargetPercent = 1.0;
constexpr auto kChipDefaultLatency = std::chrono::milliseconds(16);
constexpr auto kLowLatencyTimer = std::chrono::milliseconds(1);
// Targets for ReadAll through a USB adapter with the 1 ms timer.
constexpr double kUsbRatioTarget115200 = 1.25;
constexpr double kUsbRatioTarget9600 = 1.05;
constexpr int kHeldPerExchange = 2;


// Bytes moved in both directions while the object lives.
struct ByteCount {
    long long sent = 0;
    long long received = 0;
    long long Total() const { return sent + received; }
};

struct AllRun {
    bool ok = false;
    double seconds = 0;
    ByteCount bytes;
    int exchanges = 0;
};

// One ReadAll, then one WriteAll of the values just read.
bool RunReadWriteAll(const std::string& device, int32_t baud, AllRun& readAll, AllRun& writeAll) {
    CameraSession data;
    const sltx::Status opened = data.Connection().OpenDevice(device, baud);
    if (opened.Failed()) {
        std::fprintf(stderr, "cannot open %s: %s\n", device.c_str(), opened.Message().c_str());
        return false;
    }
    ByteCount* counter = nullptr;
    data.Connection().SetTrace([&counter](bool sent, const uint8_t*, size_t count) {
        if (counter) (sent ? counter->sent : counter->received) += static_cast<long long>(count);
    });
    int rows = 0;
    const CameraSession::RowProgress countRows = [&rows](int, int, int) { ++rows; };

    counter = &readAll.bytes;
    auto start = Clock::now();
    const RegisterRunResult read = data.ReadAll(countRows);
    readAll.ok = read.Ok();
    readAll.seconds = Seconds(Clock::now() - start);
    readAll.exchanges = rows;

    rows = 0;
    counter = &writeAll.bytes;
    start = Clock::now();
    const RegisterRunResult written = data.WriteAll(countRows);
    writeAll.ok = written.Ok();
    writeAll.seconds = Seconds(Clock::now() - start);
    writeAll.exchanges = rows;
    counter = nullptr;
    if (!readAll.ok || !writeAll.ok) {
        const sltx::Status& failed = read.Ok() ? written.status : read.status;
        std::fprintf(stderr, "exchange failed: %s\n", failed.Message().c_str());
    }
    return readAll.ok && writeAll.ok;
}

void Row(const std::string& key, const std::string& measured, const std::string& target, const std::string& verdict) {
    std::printf("| %s | %s | %s | %s |\n", key.c_str(), measured.c_str(), target.c_str(), verdict.c_str());
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Seconds per exchange that the emulated line itself adds (two extra
// pseudo-terminal hops and a relay thread), measured at a rate whose wire
// time is negligible; and the program's own cost per exchange without any
// line in between. Index 0 ReadAll, 1 WriteAll.
constexpr uint32_t kFloorBaud = 10'000'000;
double g_floorPerExchange[2] = {0, 0};
double g_directPerExchange[2] = {0, 0};

bool PacedFigures(const std::string& camsim, uint32_t baud, bool report = true) {
    const double wirePerByte = static_cast<double>(kBitsPerByte) / baud;
    bool ok = true;
    {
        CamsimProcess sim;
        LineEmulator line;
        if (!sim.Start(camsim, {"--exit-on-stdin-close"}) || !line.Start(sim.Path(), baud)) {
            std::fprintf(stderr, "line emulator at %u baud did not start\n", baud);
            return false;
        }
        AllRun r, w;
        // A pseudo-terminal ignores the line speed; other rates than the camera's
        // two serve to see the emulator's own floor.
        ok = RunReadWriteAll(line.Path(), baud == 9600 ? 9600 : 115200, r, w);
        int k = 0;
        for (const auto& [name, run] : {std::pair{"ReadAll", r}, std::pair{"WriteAll", w}}) {
            const double wire = run.bytes.Total() * wirePerByte;
            const double ratio = run.seconds / wire;
            if (!report) {
                g_floorPerExchange[k++] = (run.seconds - wire) / run.exchanges;
                continue;
            }
            Row(std::string("(a) ") + name + ", line emulated at " + std::to_string(baud) + " baud",
                Format("%.3f s for %.0f bytes, wire %.3f s", run.seconds, static_cast<double>(run.bytes.Total()), wire) +
                    Format(" -> ratio %.3f", ratio),
                "<= 1.05", run.ok && ratio <= kRatioTarget ? "met" : "MISSED");
            const double floor = g_floorPerExchange[k] * run.exchanges;
            const double direct = g_directPerExchange[k] * run.exchanges;
            ++k;
            Row(std::string("    ") + name + " at " + std::to_string(baud) + " without the emulator's floor",
                Format("(%.3f s - %.3f s) / wire -> ratio %.3f", run.seconds, floor, (run.seconds - floor) / wire),
                "<= 1.05", run.ok && (run.seconds - floor) / wire <= kRatioTarget ? "met" : "MISSED");
            Row(std::string("    ") + name + " at " + std::to_string(baud) + ": wire + unpaced exchange cost",
                Format("(%.3f s + %.4f s) / wire -> ratio %.3f", wire, direct, (wire + direct) / wire), "<= 1.05",
                (wire + direct) / wire <= kRatioTarget ? "met" : "MISSED");
        }
        if (!report) return ok;
        Row("    line emulator's mean delivery lateness at " + std::to_string(baud) + " baud",
            Format("%.1f us per delivered burst", line.MeanLatenessMicros()), "-", "-");
    }
    {
        // The simulator paces only the bytes it sends; the program's own
        // bytes cross the pseudo-terminal at once.
        CamsimProcess paced;
        if (!paced.Start(camsim, {"--exit-on-stdin-close", "--pace", std::to_string(baud)})) return false;
        AllRun r, w;
        ok = RunReadWriteAll(paced.Path(), baud == 9600 ? 9600 : 115200, r, w) && ok;
        for (const auto& [name, run] : {std::pair{"ReadAll", r}, std::pair{"WriteAll", w}}) {
            const double wireBoth = run.bytes.Total() * wirePerByte;
            const double wireCamera = run.bytes.received * wirePerByte;
            Row(std::string("(a) ") + name + ", sltx-camsim --pace " + std::to_string(baud),
                Format("%.3f s; / wire both ways %.3f", run.seconds, run.seconds / wireBoth) +
                    Format("; / wire of camera bytes %.3f", run.seconds / wireCamera),
                "-", run.ok ? "(one direction paced)" : "FAILED");
        }
    }
    return ok;
}

// (f) ReadAll through a USB adapter at both camera rates, with the chip's
// default 16 ms latency timer and the 1 ms one of the low-latency request.
bool UsbLatencyFigures(const std::string& camsim) {
    bool ok = true;
    for (const uint32_t baud : {115200u, 9600u}) {
        const double wirePerByte = static_cast<double>(kBitsPerByte) / baud;
        const double target = baud == 9600 ? kUsbRatioTarget9600 : kUsbRatioTarget115200;
        for (const auto timer : {kChipDefaultLatency, kLowLatencyTimer}) {
            CamsimProcess sim;
            LineEmulator line;
            if (!sim.Start(camsim, {"--exit-on-stdin-close"}) || !line.Start(sim.Path(), baud, timer)) {
                std::fprintf(stderr, "USB line emulator at %u baud did not start\n", baud);
                return false;
            }
            AllRun r, w;
            const bool run = RunReadWriteAll(line.Path(), static_cast<int32_t>(baud), r, w);
            ok = run && ok;
            const double wire = r.bytes.Total() * wirePerByte;
            const double ratio = r.seconds / wire;
            const bool judged = timer == kLowLatencyTimer;
            // The camera's bytes are held twice per exchange: its ACK of the
            // ENQ, then its ACK of the frame together with the reply.
            const double bound = (wire + kHeldPerExchange * r.exchanges * std::chrono::duration<double>(timer).count()) / wire;
            Row("(f) ReadAll, USB adapter at " + std::to_string(baud) + " baud, " +
                    std::to_string(timer.count()) + " ms latency timer",
                Format("%.3f s, wire %.3f s -> ratio %.3f", r.seconds, wire, ratio) +
                    Format(" (%.2f ms per exchange over wire; two held answers per exchange alone: ratio %.3f)",
                           (r.seconds - wire) * 1e3 / r.exchanges, bound),
                judged ? Format("<= %.2f", target) : "-",
                !run ? "FAILED" : !judged ? "-" : ratio <= target ? "met" : "MISSED");
        }
    }
    return ok;
}

bool UnpacedFigures(const std::string& camsim) {
    CamsimProcess sim;
    if (!sim.Start(camsim, {"--exit-on-stdin-close"})) return false;
    // Best of a few runs: the first warms caches and the scheduler.
    constexpr int kRuns = 5;
    AllRun bestR, bestW;
    bestR.seconds = bestW.seconds = 1e9;
    bool ok = true;
    for (int i = 0; i < kRuns && ok; ++i) {
        AllRun r, w;
        ok = RunReadWriteAll(sim.Path(), 115200, r, w);
        if (r.seconds < bestR.seconds) bestR = r;
        if (w.seconds < bestW.seconds) bestW = w;
    }
    g_directPerExchange[0] = bestR.seconds / bestR.exchanges;
    g_directPerExchange[1] = bestW.seconds / bestW.exchanges;
    Row("(b) ReadAll, no pacing (best of 5)",
        Format("%.2f ms total, %.1f us per exchange (%.0f exchanges)", bestR.seconds * 1e3,
               bestR.seconds * 1e6 / bestR.exchanges, bestR.exchanges),
        "-", ok ? "-" : "FAILED");
    Row("(b) WriteAll, no pacing (best of 5)",
        Format("%.2f ms total, %.1f us per exchange (%.0f exchanges)", bestW.seconds * 1e3,
               bestW.seconds * 1e6 / bestW.exchanges, bestW.exchanges),
        "-", ok ? "-" : "FAILED");
    return ok;
}

bool SilentCpu(const std::string& camsim) {
    CamsimProcess silent;
    if (!silent.Start(camsim, {"--exit-on-stdin-close", "--silent"})) return false;
    CameraSession data;   // the camera's own time-outs
    if (data.Connection().OpenDevice(silent.Path(), 9600).Failed()) return false;
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    const int32_t result = -data.ReadRegister(7).Code();   // minus the status code of the failed read
    const double wall = Seconds(Clock::now() - start);
    const double cpu = CpuSeconds() - cpu0;
    const double percent = 100.0 * cpu / wall;
    Row("(c) CPU while a read waits out a silent camera",
        Format("%.4f s CPU in %.3f s wall = %.3f %%", cpu, wall, percent), "< 1 %",
        result < 0 && percent < kCpuTargetPercent ? "met" : "MISSED");
    return result == -sltx::status::kTimeout;
}

// Runs a command to its end (or ends it after limitSeconds) and reports the
// child's maximum resident set size. An argument "@CAMSIM@" is replaced by the
// device of a simulator started for the command.
int PeakMemory(const std::string& camsim, const std::string& label, std::vector<std::string> argv,
               double limitSeconds) {
    CamsimProcess sim;
    for (std::string& a : argv) {
        if (a != "@CAMSIM@") continue;
        if (sim.Path().empty() && !sim.Start(camsim, {"--exit-on-stdin-close"})) return 1;
        a = sim.Path();
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid < 0) return 1;
    const auto start = Clock::now();
    int status = 0;
    rusage usage{};
    bool killed = false;
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (!killed && Seconds(Clock::now() - start) > limitSeconds) {
            kill(pid, SIGTERM);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool exited = WIFEXITED(status);
    std::string how = killed ? "ended by the benchmark after " + Format("%.0f s", limitSeconds)
                             : exited ? "exit " + std::to_string(WEXITSTATUS(status)) : "killed by a signal";
    Row("(e) peak memory, " + label, Format("%.1f MiB max RSS", usage.ru_maxrss / 1024.0) + " (" + how + ")", "-",
        killed || (exited && WEXITSTATUS(status) == 0) ? "-" : "FAILED");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string camsim;
#ifdef SLTX_CAMSIM_PATH
    camsim = SLTX_CAMSIM_PATH;
#endif
    std::vector<uint32_t> bauds;
    bool measureCpu = true;
    bool usbLatency = false;
    std::vector<std::vector<std::string>> memoryCommands;   // label, limit, argv...
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--camsim" && i + 1 < argc) {
            camsim = argv[++i];
        } else if (arg == "--baud" && i + 1 < argc) {
            bauds.push_back(static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10)));
        } else if (arg == "--usb-latency") {
            usbLatency = true;
        } else if (arg == "--no-cpu") {
            measureCpu = false;
        } else if (arg == "--peak-memory" && i + 3 < argc) {
            // --peak-memory LABEL SECONDS PROGRAM [ARGS...] --
            std::vector<std::string> command{argv[i + 1], argv[i + 2]};
            for (i += 3; i < argc && std::string(argv[i]) != "--"; ++i) command.emplace_back(argv[i]);
            memoryCommands.push_back(command);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--camsim PATH] [--baud N]... [--usb-latency] [--no-cpu] "
                         "[--peak-memory LABEL SECONDS PROGRAM ARGS... --]...\n",
                         argv[0]);
            return 64;
        }
    }
    if (bauds.empty()) bauds = {9600, 115200};
    if (camsim.empty() || access(camsim.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "sltx-camsim not found (use --camsim PATH)\n");
        return 1;
    }
    std::printf("| figure | measured | target | verdict |\n|---|---|---|---|\n");
    bool ok = true;
    ok = UnpacedFigures(camsim) && ok;
    ok = PacedFigures(camsim, kFloorBaud, false) && ok;
    Row("(a) emulated line's own floor (at 10 Mbaud)",
        Format("%.0f us per read exchange, %.0f us per write exchange", g_floorPerExchange[0] * 1e6,
               g_floorPerExchange[1] * 1e6),
        "-", "-");
    for (uint32_t baud : bauds) ok = PacedFigures(camsim, baud) && ok;
    if (usbLatency) ok = UsbLatencyFigures(camsim) && ok;
    if (measureCpu) ok = SilentCpu(camsim) && ok;
    for (const auto& command : memoryCommands) {
        PeakMemory(camsim, command[0], std::vector<std::string>(command.begin() + 2, command.end()), std::atof(command[1].c_str()));
    }
    return ok ? 0 : 1;
}
