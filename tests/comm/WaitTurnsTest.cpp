// Waits for the camera cut into the host's slices: the host gets its turns
// through a silent wait and through a steady trickle of bytes, the deadline
// neither moves nor swallows bytes that came during a long turn, and a host
// without slices is never called.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/SerialDevice.h"
#include "platform/WaitTurns.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

long long MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration_cast<milliseconds>(b - a).count();
}

// Records the host's turns; slice 0 is a host without turns.
class TurnHost : public sltx::WaitHost {
public:
    explicit TurnHost(int sliceMs) : m_sliceMs(sliceMs) {}
    int WaitSliceMs() const override { return m_sliceMs; }
    void WhileWaiting() override {
        turns.push_back(Clock::now());
        if (onTurn) onTurn();
    }

    std::vector<Clock::time_point> turns;
    std::function<void()> onTurn;
    sltx::WaitTurns clock{this};   // the slice clock a connection hands its channel

private:
    int m_sliceMs;
};

// A pseudo-terminal: the device side opened as the program opens a port,
// the master side playing the camera.
class Line {
public:
    Line() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        device = sltx::SerialDevice::Open(ptsname(m_master));
        if (device && !device->Configure({9600, 8, 0, 0})) device.reset();
    }
    ~Line() {
        device.reset();
        if (m_master >= 0) close(m_master);
    }
    void CameraSends(uint8_t byte) const { ASSERT_EQ(write(m_master, &byte, 1), 1); }

    std::unique_ptr<sltx::SerialDevice> device;

private:
    int m_master = -1;
};

long long LongestGap(const std::vector<Clock::time_point>& times) {
    long long longest = 0;
    for (size_t i = 1; i < times.size(); ++i) longest = std::max(longest, MsBetween(times[i - 1], times[i]));
    return longest;
}

TEST(WaitTurns, SilentWaitGivesTurnsEverySliceAndEndsAtItsDeadline) {
    constexpr int kSliceMs = 10;
    constexpr int kWaitMs = 300;
    for (int slice : {kSliceMs, 0}) {
        TurnHost host(slice);
        Line line;
        ASSERT_TRUE(line.device);
        line.device->SetWaitTurns(&host.clock);
        host.clock.Restart();
        uint8_t byte = 0;
        const auto start = Clock::now();
        const sltx::IoResult result = line.device->Read(&byte, 1, sltx::Deadline(kWaitMs));
        const long long took = MsBetween(start, Clock::now());
        EXPECT_EQ(result.end, sltx::IoResult::End::TimedOut);
        EXPECT_GE(took, kWaitMs) << "slice " << slice;
        EXPECT_LT(took, kWaitMs + 100) << "slice " << slice;
        if (slice == 0) {
            EXPECT_TRUE(host.turns.empty());   // the command-line tool's wait: one piece, nobody called
        } else {
            EXPECT_GE(host.turns.size(), static_cast<size_t>(kWaitMs / kSliceMs / 2));
            EXPECT_LE(host.turns.size(), static_cast<size_t>(kWaitMs / kSliceMs + 1));
            EXPECT_LT(LongestGap(host.turns), 4 * kSliceMs);
        }
    }
}

TEST(WaitTurns, BytesTricklingInDoNotStarveTheHost) {
    // At 9600 baud a reply comes a byte a millisecond: polls return at once,
    // the host must still get its turns.
    TurnHost host(10);
    Line line;
    ASSERT_TRUE(line.device);
    line.device->SetWaitTurns(&host.clock);
    constexpr int kBytes = 150;
    std::atomic<bool> stop{false};
    std::thread camera([&] {
        for (int i = 0; i < kBytes && !stop; ++i) {
            line.CameraSends(static_cast<uint8_t>(i));
            std::this_thread::sleep_for(milliseconds(2));
        }
    });
    std::vector<uint8_t> buffer(kBytes);
    host.clock.Restart();
    const sltx::IoResult result = line.device->Read(buffer.data(), buffer.size(), sltx::Deadline(5000));
    stop = true;
    camera.join();
    EXPECT_EQ(result.end, sltx::IoResult::End::Complete);
    EXPECT_EQ(result.count, static_cast<size_t>(kBytes));
    EXPECT_EQ(buffer[kBytes - 1], kBytes - 1);
    ASSERT_GE(host.turns.size(), 10u);
    EXPECT_LT(LongestGap(host.turns), 50);
}

TEST(WaitTurns, ByteThatCameDuringALongTurnIsReadEvenPastTheDeadline) {
    // The host's turn outlasts the deadline, and the camera's byte arrives
    // within it: the byte came in time and is received, not a time-out.
    TurnHost host(10);
    Line line;
    ASSERT_TRUE(line.device);
    line.device->SetWaitTurns(&host.clock);
    host.onTurn = [&] {
        if (host.turns.size() != 1) return;
        line.CameraSends(0x06);
        std::this_thread::sleep_for(milliseconds(120));
    };
    host.clock.Restart();
    uint8_t byte = 0;
    // The first turn comes one slice in, well before the deadline.
    const sltx::IoResult result = line.device->Read(&byte, 1, sltx::Deadline(60));
    EXPECT_EQ(result.end, sltx::IoResult::End::Complete);
    EXPECT_EQ(byte, 0x06);
    EXPECT_EQ(host.turns.size(), 1u);
}

} // namespace
