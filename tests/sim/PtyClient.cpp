/*
 * Opens a pseudo-terminal path as a raw, non-blocking serial line and speaks the camera's register
 * protocol over it for tests. Write retries partial writes and waits with poll while the line is
 * full. Read gathers bytes until it has a count or a steady-clock deadline passes. Exchange chains
 * these into ENQ, ACK, frame, ACK, an optional reply and a closing ACK, and returns the camera's
 * bytes in the order they came. ReplyData then takes the data characters from the tail of that
 * result. The client owns the descriptor and closes it on destruction; a failed open leaves m_fd
 * negative.
 */
#include "PtyClient.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "comm/CameraConnection.h"
#include "sim/CameraSimulator.h"

namespace sltx::test {

PtyClient::PtyClient(const std::string& path) {
    // O_NOCTTY stops the pty from becoming the test's controlling terminal. O_NONBLOCK makes read
    // and write return EAGAIN instead of blocking, and Write and Read handle that with poll.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    // Raw mode turns off echo, line buffering and byte translation, so control bytes and frames
    // pass unchanged.
    termios settings{};
    ::tcgetattr(m_fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_fd, TCSANOW, &settings);
}

PtyClient::~PtyClient() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool PtyClient::Write(const std::string& bytes) {
    return Write(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool PtyClient::Write(const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than asked; done advances by n and the rest is sent on the
        // next pass.
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                return false;
            }
            // EAGAIN and EINTR wait up to 100 ms for room and then retry. Any other error returns
            // false. There is no overall time limit.
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::vector<uint8_t> PtyClient::Read(size_t count, std::chrono::milliseconds timeout) {
    std::vector<uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got.size() < count) {
        // The remaining time is recomputed on every pass, so empty polls never stretch the
        // deadline. For example, with 1000 ms and data after 300 ms, the next poll waits about 700
        // ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{m_fd, POLLIN, 0};
        // A poll time-out or error just loops, and the deadline check above ends the loop.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        uint8_t buffer[64];
        // Never asks for more than is still wanted, so extra bytes stay on the line for the next
        // Read. For example, count 11 with nothing read yet reads at most 11 bytes.
        const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0) {
            got.insert(got.end(), buffer, buffer + n);
        }
    }
    return got;
}

std::vector<uint8_t> PtyClient::Exchange(const std::string& payload, bool expectReply,
                                         std::chrono::milliseconds timeout) {
    std::vector<uint8_t> answer;
    Write(std::vector<uint8_t>{ctl::kEnq});
    auto ack = Read(1, timeout);
    answer.insert(answer.end(), ack.begin(), ack.end());
    // A time-out (empty) or a NAK ends the exchange, and answer holds only what arrived.
    if (ack.empty() || ack[0] != ctl::kAck) {
        return answer;
    }
    Write(sim::CameraSimulator::BuildFrame(payload));
    auto frameAck = Read(1, timeout);
    answer.insert(answer.end(), frameAck.begin(), frameAck.end());
    // A write expects only the frame's ACK, so its answer is {ACK, ACK}.
    if (!expectReply || frameAck.empty() || frameAck[0] != ctl::kAck) {
        return answer;
    }
    // The closing ACK is sent even if the reply came short.
    auto reply = Read(proto::kReplyLength, timeout);
    answer.insert(answer.end(), reply.begin(), reply.end());
    Write(std::vector<uint8_t>{ctl::kAck});
    return answer;
}

// Looks only at the last kReplyLength bytes, so leading ACKs don't matter. It returns "" if the
// answer is shorter or if those bytes do not start with STX; otherwise it returns the
// kReplyDataLength bytes after the STX.
std::string ReplyData(const std::vector<uint8_t>& answer) {
    constexpr size_t kTail = proto::kReplyLength;
    if (answer.size() < kTail) {
        return {};
    }
    const uint8_t* reply = answer.data() + answer.size() - kTail;
    if (reply[0] != ctl::kStx) {
        return {};
    }
    return std::string(reply + 1, reply + 1 + proto::kReplyDataLength);
}

} // namespace sltx::test
