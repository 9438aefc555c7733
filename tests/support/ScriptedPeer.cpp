/*
 * Plays a scripted serial conversation on the master side of a pseudo-terminal. The constructor
 * opens the pty in raw mode along with a stop pipe, and the builder calls append steps. Start runs
 * Run on a thread that reads each step's expected bytes and writes its answer; Finish waits for
 * the script, writes to the stop pipe and joins. Every byte read is appended to m_received under
 * m_mutex, so the recording and the failure text can be read from the test thread. Frame and Reply
 * build STX…ETX frames with a two-hex-digit inverted-sum checksum.
 */
#include "support/ScriptedPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

namespace sltx::test {
namespace {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
// Longest wait for one step's bytes before the script gives up.
constexpr int kStepTimeoutMs = 5000;
// Bound on how long Finish waits for the script to run out before it stops the thread anyway.
constexpr int kFinishTimeoutMs = 10000;

// Two uppercase hex digits of the low byte only; e.g. 0x1A5 gives "A5".
std::string Hex2(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
    return text;
}

// Text for failure messages: printable ASCII stays as is and every other byte shows as <HH>, so
// STX appears as <02>.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "<" + Hex2(c) + ">";
        }
    }
    return out;
}

} // namespace

ScriptedPeer::ScriptedPeer() {
    // O_NOCTTY keeps the pty from becoming this process's controlling terminal; on failure only
    // m_failure is set and the remaining setup is skipped.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        m_failure = "no pseudo-terminal";
        return;
    }
    m_slavePath = ptsname(m_master);
    // This descriptor is also the one raw mode is set on, since terminal attributes belong to the
    // slave side.
    m_slaveHold = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (tcgetattr(m_slaveHold, &raw) == 0) {
        // Raw mode has no echo, no line editing and no byte translation, so frames pass unchanged
        // in both directions.
        cfmakeraw(&raw);
        tcsetattr(m_slaveHold, TCSANOW, &raw);
    }
    // A non-blocking master makes reads and writes return EAGAIN instead of stalling; all waiting
    // is done through poll.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A byte written to this pipe wakes the reader thread's poll so Finish can stop it.
    if (pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        m_failure = "no pipe";
    }
}

ScriptedPeer::~ScriptedPeer() {
    // A running thread is stopped first so it no longer polls descriptors that are about to be
    // closed.
    if (m_thread.joinable()) {
        Finish(0);
    }
    for (int fd : {m_master, m_slaveHold, m_stopPipe[0], m_stopPipe[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

ScriptedPeer& ScriptedPeer::Expect(const std::string& bytes, const std::string& answer) {
    m_steps.push_back({bytes, answer});
    return *this;
}

// A step with nothing expected: Run skips the read and writes the answer at once.
ScriptedPeer& ScriptedPeer::Say(const std::string& bytes) { return Expect({}, bytes); }

ScriptedPeer& ScriptedPeer::SayNow(const std::string& bytes) {
    WriteAll(bytes);
    return *this;
}

ScriptedPeer& ScriptedPeer::SayAfter(int delayMs, const std::string& bytes) {
    m_steps.push_back({{}, bytes, delayMs});
    return *this;
}

// All steps must be added before Start, because Run walks m_steps on the new thread without the
// lock.
void ScriptedPeer::Start() { m_thread = std::thread([this] { Run(); }); }

std::string ScriptedPeer::Finish(int quietMs) {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The bounded wait means a stalled script still reaches the stop after kFinishTimeoutMs.
        m_scriptDone.wait_for(lock, std::chrono::milliseconds(kFinishTimeoutMs), [this] { return m_done; });
    }
    if (quietMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
    }
    if (m_thread.joinable()) {
        const char stop = 'x';
        // The byte's value does not matter; any readable byte on the pipe makes ReadExactly return
        // false, which ends Run.
        [[maybe_unused]] ssize_t n = ::write(m_stopPipe[1], &stop, 1);
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Includes the bytes recorded after the script ran out, during the quiet time.
    return m_received;
}

std::string ScriptedPeer::Failure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

// Both descriptors are set to -1 so the destructor does not close them again and WriteAll stops
// writing.
void ScriptedPeer::HangUp() {
    if (m_slaveHold >= 0) {
        ::close(m_slaveHold);
        m_slaveHold = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

// Sum of all bytes, inverted, taken as its low byte; e.g. bytes summing to 0x1A5 give low byte
// 0x5A, so "5A".
std::string ScriptedPeer::ChecksumDigits(const std::string& bytes) {
    unsigned sum = 0;
    for (unsigned char c : bytes) {
        sum += c;
    }
    return Hex2(~sum);
}

std::string ScriptedPeer::Frame(const std::string& payload) {
    // The checksum covers STX and ETX as well as the payload.
    std::string frame = kStx + payload + kEtx;
    return frame + ChecksumDigits(frame);
}

std::string ScriptedPeer::Reply(const std::string& data, int checksumDelta) {
    // Same as Frame, except that checksumDelta is added to the inverted sum before the low byte is
    // taken, so any delta that is not a multiple of 256 yields a wrong checksum.
    std::string reply = kStx + data + kEtx;
    unsigned sum = 0;
    for (unsigned char c : reply) {
        sum += c;
    }
    return reply + Hex2(~sum + static_cast<unsigned>(checksumDelta));
}

void ScriptedPeer::Record(const char* bytes, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.append(bytes, count);
}

void ScriptedPeer::WriteAll(const std::string& bytes) {
    // Loops until every byte is out: EINTR retries at once, EAGAIN waits up to kStepTimeoutMs for
    // room, and any other error gives up without a report.
    size_t sent = 0;
    while (sent < bytes.size() && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{m_master, POLLOUT, 0};
            poll(&p, 1, kStepTimeoutMs);
        }
    }
}

// Reads up to count bytes (all of them unless stopped or timed out); with
// count 0 records until stopped.
bool ScriptedPeer::ReadExactly(size_t count, std::string* out) {
    // One deadline covers the whole step, not each read.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepTimeoutMs);
    while (count == 0 || out->size() < count) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // -1 means no time limit: with count 0 only the stop pipe or a hang-up ends the loop.
        int wait = -1;
        if (count != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return false;
            }
            wait = static_cast<int>(left.count());
        }
        const int r = poll(fds, 2, wait);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        // A timeout, a poll error and a stop request all end the read as incomplete.
        if (r <= 0 || (fds[1].revents & POLLIN) != 0) {
            return false;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            char buffer[256];
            // Never reads past count, so bytes meant for the next step stay on the line.
            const size_t want = count == 0 ? sizeof buffer : std::min(sizeof buffer, count - out->size());
            const ssize_t n = ::read(m_master, buffer, want);
            if (n > 0) {
                Record(buffer, static_cast<size_t>(n));
                out->append(buffer, static_cast<size_t>(n));
                continue;
            }
        }
        if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            // The program closed the line; wait for the stop request.
            fds[0].fd = -1;
            // Blocks until the stop byte arrives, or for at most the remaining time on a counted
            // read, then reports the read as incomplete.
            poll(&fds[1], 1, count == 0 ? -1 : wait);
            return false;
        }
    }
    return true;
}

void ScriptedPeer::Run() {
    for (const Step& step : m_steps) {
        std::string got;
        // A short read puts what did arrive into the message, e.g. "expected <02>AB, got <02>".
        if (!step.expect.empty() && !ReadExactly(step.expect.size(), &got)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = "expected " + Printable(step.expect) + ", got " + Printable(got);
            break;
        }
        // Catches bytes of the right length that differ; it also passes for steps with nothing
        // expected, because got stays empty.
        if (got != step.expect) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_failure = "expected " + Printable(step.expect) + ", got " + Printable(got);
            break;
        }
        // The delay starts after the expected bytes have arrived, so a SayAfter answer comes that
        // long after the previous step.
        if (step.delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
        }
        WriteAll(step.answer);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // m_done is set before the trailing read so Finish stops waiting while the thread still
        // records.
        m_done = true;
    }
    m_scriptDone.notify_all();
    std::string rest;
    // Records until Finish writes the stop byte; rest itself is discarded because Record has
    // already kept every byte.
    ReadExactly(0, &rest);
}

} // namespace sltx::test
