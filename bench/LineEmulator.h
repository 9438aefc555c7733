#pragma once
// A full-duplex serial line emulated between two pseudo-terminals for the
// benchmarks: the program opens Path(), the camera side is another device.
// Optionally the camera's bytes pass a USB adapter chip with a latency timer.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace sltx::bench {

inline constexpr int kBitsPerByte = 10;   // start, 8 data, stop
inline constexpr int kRelayChunk = 256;
// A USB adapter chip hands received bytes to the host in packets of at most
// this many data bytes (64-byte packet, 2 status bytes).
inline constexpr size_t kUsbPacketData = 62;

inline bool MakeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    cfmakeraw(&t);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// A full-duplex serial line between the program and the simulator: every
// byte is handed on when a UART at the given baud rate would have finished
// sending it (back to back when the sender is ahead, never earlier).
class LineEmulator {
public:
    using Clock = std::chrono::steady_clock;

    // usbLatency > 0: the camera's bytes pass a USB adapter chip with that
    // latency timer on their way to the program.
    bool Start(const std::string& cameraDevice, uint32_t baud,
               std::chrono::milliseconds usbLatency = std::chrono::milliseconds(0)) {
        m_usbLatency = usbLatency;
        m_byteTime = std::chrono::nanoseconds(1'000'000'000LL * kBitsPerByte / baud);
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return false;
        m_path = ptsname(m_master);
        m_hold = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        m_camera = open(cameraDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (m_hold < 0 || m_camera < 0 || !MakeRaw(m_hold) || !MakeRaw(m_camera)) return false;
        if (pipe2(m_stop, O_CLOEXEC) != 0) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    ~LineEmulator() {
        if (m_thread.joinable()) {
            [[maybe_unused]] ssize_t n = write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_master, m_hold, m_camera, m_stop[0], m_stop[1]}) {
            if (fd >= 0) close(fd);
        }
    }
    const std::string& Path() const { return m_path; }
    // Mean delay of a delivery after the moment its byte was due.
    double MeanLatenessMicros() const {
        return m_deliveries == 0 ? 0 : m_latenessNs.load() / 1e3 / static_cast<double>(m_deliveries.load());
    }

private:
    struct Timed {
        Clock::time_point due;
        uint8_t byte;
    };
    struct Direction {
        int from;
        int to;
        std::deque<Timed> queue;
        Clock::time_point lineFree{};
        bool throughChip = false;          // received by a USB adapter chip
        std::vector<uint8_t> held;         // in the chip, not yet sent to the host
        Clock::time_point heldSince{};     // when the first held byte came in
    };

    void Take(Direction& d) {
        uint8_t buffer[kRelayChunk];
        const ssize_t n = read(d.from, buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            d.lineFree = std::max(d.lineFree, now) + m_byteTime;
            d.queue.push_back({d.lineFree, buffer[i]});
        }
    }
    // The chip sends what it holds when a packet is full or its latency
    // timer, started by the first byte it holds, runs out.
    void PassChip(Direction& d, Clock::time_point now, std::vector<uint8_t>& out) {
        while (!d.queue.empty() && d.queue.front().due <= now) {
            if (d.held.empty()) d.heldSince = d.queue.front().due;
            d.held.push_back(d.queue.front().byte);
            d.queue.pop_front();
            if (d.held.size() >= kUsbPacketData) {
                out.insert(out.end(), d.held.begin(), d.held.end());
                d.held.clear();
            }
        }
        if (!d.held.empty() && now >= d.heldSince + m_usbLatency) {
            out.insert(out.end(), d.held.begin(), d.held.end());
            d.held.clear();
        }
    }
    void Deliver(Direction& d) {
        const Clock::time_point now = Clock::now();
        std::vector<uint8_t> out;
        Clock::time_point firstDue{};
        if (d.throughChip) {
            PassChip(d, now, out);
            if (!out.empty()) [[maybe_unused]] ssize_t n = write(d.to, out.data(), out.size());
            return;
        }
        while (!d.queue.empty() && d.queue.front().due <= now) {
            if (out.empty()) firstDue = d.queue.front().due;
            out.push_back(d.queue.front().byte);
            d.queue.pop_front();
        }
        if (!out.empty()) {
            [[maybe_unused]] ssize_t n = write(d.to, out.data(), out.size());
            m_latenessNs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - firstDue).count();
            ++m_deliveries;
        }
    }
    void Run() {
        prctl(PR_SET_TIMERSLACK, 1UL);   // wake on time: the emulated line is the yardstick
        Direction toCamera{m_master, m_camera, {}, {}, false, {}, {}};
        Direction toProgram{m_camera, m_master, {}, {}, false, {}, {}};
        toProgram.throughChip = m_usbLatency.count() > 0;
        for (;;) {
            timespec wait{};
            timespec* timeout = nullptr;
            Clock::time_point next = Clock::time_point::max();
            for (const Direction* d : {&toCamera, &toProgram}) {
                if (!d->queue.empty()) next = std::min(next, d->queue.front().due);
                if (!d->held.empty()) next = std::min(next, d->heldSince + m_usbLatency);
            }
            if (next != Clock::time_point::max()) {
                const auto ns = std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now()).count());
                wait.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
                wait.tv_nsec = static_cast<long>(ns % 1'000'000'000);
                timeout = &wait;
            }
            pollfd fds[3] = {{m_master, POLLIN, 0}, {m_camera, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (ppoll(fds, 3, timeout, nullptr) < 0 && errno != EINTR) return;
            if (fds[2].revents != 0) return;
            if ((fds[0].revents & POLLIN) != 0) Take(toCamera);
            if ((fds[1].revents & POLLIN) != 0) Take(toProgram);
            Deliver(toCamera);
            Deliver(toProgram);
        }
    }

    std::chrono::nanoseconds m_byteTime{};
    std::chrono::milliseconds m_usbLatency{0};
    int m_master = -1;
    int m_hold = -1;
    int m_camera = -1;
    int m_stop[2] = {-1, -1};
    std::string m_path;
    std::thread m_thread;
    std::atomic<long long> m_latenessNs{0};
    std::atomic<long long> m_deliveries{0};
};

} // namespace sltx::bench
