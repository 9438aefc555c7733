#pragma once
// Many emulated serial lines served by one relay thread, for the benchmarks
// with dozens of cameras at once. Each line follows LineEmulator's rule: a
// byte is handed on when a UART at the baud rate would have finished sending
// it (back to back when the sender is ahead, never earlier). One thread with
// epoll instead of one thread per line keeps the rig's own wake-ups from
// crowding out the program measured on a machine with few cores.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/LineEmulator.h"

namespace sltx::bench {

class LineBank {
public:
    using Clock = std::chrono::steady_clock;

    LineBank() = default;
    ~LineBank() { Stop(); }
    LineBank(const LineBank&) = delete;
    LineBank& operator=(const LineBank&) = delete;

    // Adds a line to the camera device (before Start); false when a
    // pseudo-terminal could not be made or the device not opened.
    bool Add(const std::string& cameraDevice) {
        auto line = std::make_unique<Line>();
        line->master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (line->master < 0 || grantpt(line->master) != 0 || unlockpt(line->master) != 0) return false;
        line->path = ptsname(line->master);
        line->hold = open(line->path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        line->camera = open(cameraDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (line->hold < 0 || line->camera < 0 || !MakeRaw(line->hold) || !MakeRaw(line->camera)) return false;
        line->toCamera = {line->master, line->camera, {}, {}};
        line->toProgram = {line->camera, line->master, {}, {}};
        m_lines.push_back(std::move(line));
        return true;
    }

    // Starts relaying every line added.
    bool Start(uint32_t baud) {
        m_byteTime = std::chrono::nanoseconds(1'000'000'000LL * kBitsPerByte / baud);
        m_epoll = epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0 || pipe2(m_stop, O_CLOEXEC) != 0) return false;
        if (!Watch(m_stop[0], nullptr)) return false;
        for (auto& line : m_lines) {
            if (!Watch(line->master, &line->toCamera) || !Watch(line->camera, &line->toProgram)) return false;
        }
        m_thread = std::thread([this] { Run(); });
        return true;
    }

    size_t Size() const { return m_lines.size(); }
    // The device the program opens for line i.
    const std::string& Path(size_t i) const { return m_lines[i]->path; }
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
        int from = -1;
        int to = -1;
        std::deque<Timed> queue;
        Clock::time_point lineFree{};
    };
    struct Line {
        int master = -1;
        int hold = -1;
        int camera = -1;
        std::string path;
        Direction toCamera;
        Direction toProgram;
    };

    bool Watch(int fd, Direction* direction) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = direction;
        return epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0;
    }

    void Stop() {
        if (m_thread.joinable()) {
            [[maybe_unused]] ssize_t n = write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (auto& line : m_lines) {
            for (int fd : {line->master, line->hold, line->camera}) {
                if (fd >= 0) close(fd);
            }
        }
        for (int fd : {m_epoll, m_stop[0], m_stop[1]}) {
            if (fd >= 0) close(fd);
        }
    }

    void Take(Direction& d) {
        uint8_t buffer[kRelayChunk];
        const ssize_t n = read(d.from, buffer, sizeof buffer);
        const Clock::time_point now = Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            d.lineFree = std::max(d.lineFree, now) + m_byteTime;
            d.queue.push_back({d.lineFree, buffer[i]});
        }
    }

    void Deliver(Direction& d, Clock::time_point now) {
        if (d.queue.empty() || d.queue.front().due > now) return;
        std::vector<uint8_t> out;
        const Clock::time_point firstDue = d.queue.front().due;
        while (!d.queue.empty() && d.queue.front().due <= now) {
            out.push_back(d.queue.front().byte);
            d.queue.pop_front();
        }
        [[maybe_unused]] ssize_t n = write(d.to, out.data(), out.size());
        m_latenessNs += std::chrono::duration_cast<std::chrono::nanoseconds>(now - firstDue).count();
        ++m_deliveries;
    }

    void Run() {
        prctl(PR_SET_TIMERSLACK, 1UL);   // wake on time: the emulated lines are the yardstick
        std::vector<epoll_event> events(2 * m_lines.size() + 1);
        for (;;) {
            Clock::time_point next = Clock::time_point::max();
            for (const auto& line : m_lines) {
                for (const Direction* d : {&line->toCamera, &line->toProgram}) {
                    if (!d->queue.empty()) next = std::min(next, d->queue.front().due);
                }
            }
            timespec wait{};
            timespec* timeout = nullptr;
            if (next != Clock::time_point::max()) {
                const auto ns = std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::nanoseconds>(next - Clock::now()).count());
                wait.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
                wait.tv_nsec = static_cast<long>(ns % 1'000'000'000);
                timeout = &wait;
            }
            const int n = epoll_pwait2(m_epoll, events.data(), static_cast<int>(events.size()), timeout, nullptr);
            if (n < 0 && errno != EINTR) return;
            for (int i = 0; i < n; ++i) {
                if (events[static_cast<size_t>(i)].data.ptr == nullptr) return;   // stop
                Take(*static_cast<Direction*>(events[static_cast<size_t>(i)].data.ptr));
            }
            const Clock::time_point now = Clock::now();
            for (auto& line : m_lines) {
                Deliver(line->toCamera, now);
                Deliver(line->toProgram, now);
            }
        }
    }

    std::vector<std::unique_ptr<Line>> m_lines;
    std::chrono::nanoseconds m_byteTime{};
    int m_epoll = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<long long> m_latenessNs{0};
    std::atomic<long long> m_deliveries{0};
};

} // namespace sltx::bench
