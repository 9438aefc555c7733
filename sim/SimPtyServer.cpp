/*
 * Runs a camera simulator behind a pseudo-terminal master. Open creates the pair and holds the raw
 * slave open, and Serve loops in ppoll until woken, until the watched input ends or until the
 * terminal fails. Each read from the master goes to the feed callback, whose answer is split into
 * single bytes in m_pending, with each piece's pause attached to its first byte. Sending keeps
 * those pauses through nextSend, then writes either everything up to the next pause at once or,
 * when the pace callback gives a baud rate, one byte per byte time. Open must succeed first, or
 * Serve returns Failed at once.
 */
#include "sim/SimPtyServer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "sim/SimOptions.h"

namespace sltx::sim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kReadChunk = 512;
constexpr size_t kPathBuffer = 128;

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

SimPtyServer::SimPtyServer(FeedFn feed, PaceFn pace) : m_feed(std::move(feed)), m_pace(std::move(pace)) {}

SimPtyServer::~SimPtyServer() {
    if (m_slave >= 0) {
        ::close(m_slave);
    }
    if (m_master >= 0) {
        ::close(m_master);
    }
}

bool SimPtyServer::Open(std::string& error) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        error = ErrnoText("posix_openpt");
        return false;
    }
    char path[kPathBuffer] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, path, sizeof path) != 0) {
        error = ErrnoText("pseudo-terminal set-up");
        return false;
    }
    m_slavePath = path;
    m_slave = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (m_slave < 0) {
        error = ErrnoText("open slave");
        return false;
    }
    termios settings{};
    if (::tcgetattr(m_slave, &settings) != 0) {
        error = ErrnoText("tcgetattr");
        return false;
    }
    ::cfmakeraw(&settings);
    // With VMIN and VTIME zero, a read on this terminal returns at once even when no data has
    // arrived.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::tcsetattr(m_slave, TCSANOW, &settings) != 0) {
        error = ErrnoText("tcsetattr");
        return false;
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    // The master is made non-blocking so a read or write that cannot go ahead fails with EAGAIN
    // instead of stalling the serving loop.
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = ErrnoText("fcntl");
        return false;
    }
    return true;
}

bool SimPtyServer::WritePending(size_t count) {
    std::vector<uint8_t> block;
    for (const PendingByte& byte : m_pending) {
        // The first byte always goes in, because Serve clears its pause before calling; a later
        // byte with a pause ends the block so that pause can still be kept.
        if (block.size() == count || (!block.empty() && byte.pauseUs > 0)) {
            break;
        }
        block.push_back(byte.value);
    }
    const ssize_t written = ::write(m_master, block.data(), block.size());
    if (written < 0) {
        // EAGAIN or EINTR leaves the queue untouched for the next round; any other error makes
        // Serve stop with Failed.
        return errno == EAGAIN || errno == EINTR;
    }
    if (m_trace && written > 0) {
        m_trace(false, block.data(), static_cast<size_t>(written));
    }
    // A short write removes only the bytes that left; the rest stay queued in order.
    m_pending.erase(m_pending.begin(), m_pending.begin() + written);
    return true;
}

SimPtyServer::StopReason SimPtyServer::Serve(int wakeFd, int inputFd) {
    if (m_master < 0) {
        return StopReason::Failed;
    }
    // Bytes left queued by an earlier Serve call are dropped, so each call starts with an empty
    // queue.
    std::deque<PendingByte>& pending = m_pending;
    pending.clear();
    Clock::time_point nextSend = Clock::now();
    for (;;) {
        const Clock::time_point now = Clock::now();
        // POLLOUT is asked for only when bytes are due; a writable master would otherwise wake
        // ppoll at once, round after round.
        const bool sendDue = !pending.empty() && now >= nextSend;
        pollfd fds[3] = {};
        fds[0] = {m_master, static_cast<short>(POLLIN | (sendDue ? POLLOUT : 0)), 0};
        fds[1] = {wakeFd, POLLIN, 0};
        fds[2] = {inputFd, POLLIN, 0};
        const nfds_t count = inputFd >= 0 ? 3 : 2;
        timespec wait{};
        timespec* timeout = nullptr;   // nothing to send: wait for input only
        // While bytes wait out a pause or a byte time, ppoll sleeps until nextSend; e.g. 2.5 ms
        // ahead gives tv_sec 0 and tv_nsec 2500000.
        if (!pending.empty() && !sendDue) {
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(nextSend - now).count();
            wait.tv_sec = static_cast<time_t>(ns / 1000000000);
            wait.tv_nsec = static_cast<long>(ns % 1000000000);
            timeout = &wait;
        }
        if (::ppoll(fds, count, timeout, nullptr) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return StopReason::Failed;
        }
        // The wake descriptor is checked first, so a stop request wins over input and output
        // waiting in the same round.
        if (fds[1].revents != 0) {
            return StopReason::Woken;
        }
        if (inputFd >= 0 && fds[2].revents != 0) {
            char sink[kReadChunk];
            const ssize_t got = ::read(inputFd, sink, sizeof sink);
            // The input is read only to drain it; end of file or any error other than EINTR or
            // EAGAIN counts as closed.
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                return StopReason::InputClosed;
            }
        }
        if ((fds[0].revents & POLLIN) != 0) {
            uint8_t buffer[kReadChunk];
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got > 0) {
                // The held slave keeps the terminal alive between clients, and with it
                // a client's exclusive-use flag, which would lock the next (non-root)
                // client out. Clients that need exclusivity also hold a flock.
                ::ioctl(m_slave, TIOCNXCL);
                if (m_trace) {
                    m_trace(true, buffer, static_cast<size_t>(got));
                }
                const SimOutput answer = m_feed(buffer, static_cast<size_t>(got));
                for (const SimPiece& piece : answer.Pieces()) {
                    uint32_t pauseUs = piece.pauseUs;
                    for (uint8_t byte : piece.bytes) {
                        // Only a piece's first byte carries its pause; e.g. a piece with 300 us
                        // and bytes 06 02 queues 06 with 300 and 02 with 0.
                        pending.push_back({byte, pauseUs});
                        pauseUs = 0;
                    }
                }
            } else if (got < 0 && errno != EAGAIN && errno != EINTR) {
                return StopReason::Failed;
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            // The slave is held open, so this means the terminal itself is gone.
            return StopReason::Failed;
        }
        // Reached after every wake-up, including a read, so bytes just queued with no pause can go
        // out in the same round.
        if (pending.empty() || Clock::now() < nextSend) {
            continue;
        }
        // The pause becomes a deadline and is cleared, so on the next due round this byte goes out
        // without a second wait.
        if (pending.front().pauseUs > 0) {
            // The camera hesitates: the line stays quiet, then the bytes follow.
            nextSend = Clock::now() + std::chrono::microseconds(pending.front().pauseUs);
            pending.front().pauseUs = 0;
            continue;
        }
        // Pacing is asked for on each send, so a changed baud rate applies from the next byte.
        // Without it, everything up to the next pause is written at once. With it, one byte goes
        // out and nextSend moves one byte time ahead; at 9600 baud that is 10 bits, about 1042 us.
        const uint64_t byteMicros = ByteTimeMicros(m_pace ? m_pace() : 0);
        const size_t before = pending.size();
        if (!WritePending(byteMicros == 0 ? pending.size() : 1)) {
            return StopReason::Failed;
        }
        // nextSend moves only when a byte actually left; after EAGAIN the same byte is tried again
        // on the next POLLOUT.
        if (byteMicros != 0 && pending.size() < before) {
            nextSend = Clock::now() + std::chrono::microseconds(byteMicros);
        }
    }
}

} // namespace sltx::sim
