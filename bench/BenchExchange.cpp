// Exchange benchmark.
// (a) Median time of one register read (ENQ, frame, reply and their ACKs:
//     32 bytes) against a camera on a pseudo-terminal, next to the time those
//     32 bytes take on a 115200 baud line.
// (b) CPU time the program uses while it waits out a silent camera's
//     time-outs, as a fraction of the wall time.
//
// The camera is sltx-camsim when it is available (built beside this program,
// or named with --camsim PATH), else a small responder thread in this program
// (--responder forces it).

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"
#include "comm/CameraConnection.h"
#include "sim/CamsimProcess.h"

namespace {

using sltx::bench::CpuSeconds;
using sltx::bench::Seconds;
using sltx::sim::CamsimProcess;
using Clock = std::chrono::steady_clock;

// The speed given to OpenDevice and the rate the wire time is computed for.
constexpr int kBaud = 115200;
// The bytes of one register read in both directions: 1 + 1 + 18 + 1 + 10 + 1 = 32.
constexpr int kExchangeBytes = 32;        // ENQ ACK frame(18) ACK reply(10) ACK
constexpr int kBitsPerByte = 10;          // start, 8 data, stop
constexpr int kDefaultRounds = 200;

// ---- camera peers ----------------------------------------------------------

// A minimal camera on a pseudo-terminal: ACKs every ENQ and frame and answers
// every frame with one fixed reply.
class ResponderThread {
public:
    // Opens a pseudo-terminal pair and starts Run on the master side; Path is the slave device for
    // the program to open. With silent set, Run reads and drops everything, so every exchange
    // waits out the program's time-outs. Returns false if the terminal or the stop pipe cannot be
    // made.
    bool Start(bool silent) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
            return false;
        }
        m_path = ptsname(m_master);
        // A descriptor of its own on the slave side, set raw so echo and line editing are off and
        // the program's bytes reach the master unchanged.
        m_hold = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        tcgetattr(m_hold, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_hold, TCSANOW, &raw);
        // Writing to this pipe wakes Run's poll and ends the thread.
        if (pipe2(m_stop, O_CLOEXEC) != 0) {
            return false;
        }
        m_thread = std::thread([this, silent] { Run(silent); });
        return true;
    }
    // Signals the stop pipe before joining, since otherwise Run blocks in poll. Descriptors still
    // at -1 were never opened and are skipped.
    ~ResponderThread() {
        if (m_thread.joinable()) {
            [[maybe_unused]] ssize_t n = write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_master, m_hold, m_stop[0], m_stop[1]}) {
            if (fd >= 0) close(fd);
        }
    }
    const std::string& Path() const { return m_path; }

private:
    // Scans the bytes one at a time and keeps its state across reads, so a frame split over
    // several reads is still recognised.
    void Run(bool silent) {
        // The fixed reply runs from STX to ETX plus two trailing characters; sizeof minus one
        // leaves out the terminating NUL when it is sent.
        static const char kReply[] = "\x02" "123400" "\x03" "D0";
        std::string frame;
        bool inFrame = false;
        for (;;) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN) != 0) {
                return;
            }
            char buffer[64];
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                // On a hard read error it stops answering but waits for the stop signal before
                // returning, so the thread ends through the destructor.
                if (n < 0 && errno != EAGAIN && errno != EINTR) {
                    poll(&fds[1], 1, -1);
                    return;
                }
                continue;
            }
            for (ssize_t i = 0; i < n && !silent; ++i) {
                const char c = buffer[i];
                if (inFrame) {
                    frame += c;
                    // frame complete: ETX and two checksum digits seen
                    if (frame.size() >= 3 && frame[frame.size() - 3] == sltx::ctl::kEtx) {
                        inFrame = false;
                        Send("\x06");
                        Send(std::string(kReply, sizeof kReply - 1));
                    }
                } else if (c == sltx::ctl::kEnq) {
                    Send("\x06");
                } else if (c == sltx::ctl::kStx) {
                    inFrame = true;
                    frame.assign(1, c);
                } else if (c == sltx::ctl::kNak) {
                    Send(std::string(kReply, sizeof kReply - 1));
                }
            }
        }
    }
    void Send(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(m_master, bytes.data(), bytes.size()); }

    int m_master = -1;
    int m_hold = -1;
    int m_stop[2] = {-1, -1};
    std::string m_path;
    std::thread m_thread;
};

// ---- measurements ----------------------------------------------------------

bool MeasureReadExchange(const std::string& device, int rounds, const char* label) {
    // Times each read separately on one open connection and stops at the first failed read. Then
    // it reports the median, the minimum and the 90th percentile.
    CameraConnection comm;
    const sltx::Status opened = comm.OpenDevice(device, kBaud);
    if (opened.Failed()) {
        std::fprintf(stderr, "cannot open %s: %s\n", device.c_str(), opened.Message().c_str());
        return false;
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        // common-area register 07, two bytes wide
        const sltx::Result<int32_t> read =
            comm.ReadRegister(sltx::proto::kModeEeprom, sltx::proto::kFixedByte, 0x81, 0x0A, 0, 0x0FFF);
        times.push_back(Seconds(Clock::now() - start));
        if (read.Failed()) {
            std::fprintf(stderr, "exchange %d failed: %s\n", i, read.status.Message().c_str());
            return false;
        }
    }
    std::sort(times.begin(), times.end());
    // 32 bytes x 10 bits / 115200 baud = 320 / 115200, about 2.778 ms.
    const double wire = static_cast<double>(kExchangeBytes * kBitsPerByte) / kBaud;
    // With 200 rounds, the median is element 100 and the 90th percentile is element 180 of the
    // sorted times.
    const double median = times[times.size() / 2];
    std::printf("(a) register read exchange, %s, %d rounds:\n", label, rounds);
    std::printf("    median %.3f ms  (min %.3f ms, 90th %.3f ms)\n", median * 1e3, times.front() * 1e3,
                times[times.size() * 9 / 10] * 1e3);
    std::printf("    wire time of %d bytes at %d baud: %.3f ms  -> median / wire = %.2f\n", kExchangeBytes, kBaud,
                wire * 1e3, median / wire);
    return true;
}

bool MeasureSilentWait(const std::string& device, const char* label) {
    CameraConnection comm;   // the camera's own time-outs, not scaled down
    if (comm.OpenDevice(device, kBaud).Failed()) {
        return false;
    }
    // CPU and wall time are taken around the single SendFrame, so the fraction shows how much CPU
    // the program spends while it waits.
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    const sltx::Status sent = comm.SendFrame("01FF810A000000");
    const int32_t result = -sent.code;   // 0, or minus the status code
    const double wall = Seconds(Clock::now() - start);
    const double cpu = CpuSeconds() - cpu0;
    std::printf("(b) silent camera, %s: SendFrame -> %d after %.3f s wall, %.4f s CPU = %.3f %% of wall\n", label,
                result, wall, cpu, 100.0 * cpu / wall);
    // Passes only when the frame failed with the time-out, so the whole wait was measured.
    return result == -sltx::status::kTimeout;
}

} // namespace

int main(int argc, char** argv) {
    std::string camsim;
#ifdef SLTX_CAMSIM_PATH
    camsim = SLTX_CAMSIM_PATH;
#endif
    int rounds = kDefaultRounds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--camsim" && i + 1 < argc) {
            camsim = argv[++i];
        } else if (arg == "--responder") {
            camsim.clear();
        } else if (arg == "--rounds" && i + 1 < argc) {
            // Non-numbers and zero give 1 round, so the median index stays valid.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--camsim PATH | --responder] [--rounds N]\n", argv[0]);
            return 64;
        }
    }
    bool ok = true;
    // The simulator is used only when the path names an executable. Otherwise, including after
    // --responder, the in-process responder stands in.
    if (!camsim.empty() && access(camsim.c_str(), X_OK) == 0) {
        {
            // Each block ends its simulator before the next starts. ok is carried through with "&&
            // ok", so one failure fails the run.
            CamsimProcess sim;
            ok = sim.Start(camsim, {"--exit-on-stdin-close"}) && MeasureReadExchange(sim.Path(), rounds, "sltx-camsim");
        }
        {
            CamsimProcess paced;
            ok = paced.Start(camsim, {"--exit-on-stdin-close", "--pace", "115200"}) &&
                 MeasureReadExchange(paced.Path(), rounds, "sltx-camsim --pace 115200") && ok;
        }
        CamsimProcess silent;
        ok = silent.Start(camsim, {"--exit-on-stdin-close", "--silent"}) &&
             MeasureSilentWait(silent.Path(), "sltx-camsim --silent") && ok;
    } else {
        {
            // The same measurements against the responder thread: first answering, then silent.
            ResponderThread responder;
            ok = responder.Start(false) && MeasureReadExchange(responder.Path(), rounds, "in-bench responder thread");
        }
        ResponderThread silent;
        ok = silent.Start(true) && MeasureSilentWait(silent.Path(), "silent pseudo-terminal") && ok;
    }
    return ok ? 0 : 1;
}
