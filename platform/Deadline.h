#pragma once
// A point in time on the monotonic clock by which a wait must end. Wall-clock
// steps (NTP, manual changes) never shorten or stretch a camera time-out.

#include <chrono>
#include <cstdint>

namespace sltx {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    // Waits longer than a year are cut to a year, so that huge byte counts
    // times milliseconds per byte cannot overflow the clock.
    explicit Deadline(uint64_t milliseconds)
        : m_end(Clock::now() + std::chrono::milliseconds(milliseconds < kLongestMs ? milliseconds : kLongestMs)) {}

    bool Expired() const { return Clock::now() >= m_end; }

    // Milliseconds left, rounded up so that a wait never ends early; 0 once expired.
    int RemainingMs() const {
        const auto left = m_end - Clock::now();
        if (left <= Clock::duration::zero()) {
            return 0;
        }
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        constexpr long long kMaxWait = 0x7fffffff;
        return static_cast<int>(ms > kMaxWait ? kMaxWait : ms);
    }

private:
    static constexpr uint64_t kLongestMs = 365ULL * 24 * 3600 * 1000;
    Clock::time_point m_end;
};

// Milliseconds of the monotonic clock (the camera tool's tick counter).
inline uint64_t TickMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::Clock::now().time_since_epoch()).count());
}

} // namespace sltx
