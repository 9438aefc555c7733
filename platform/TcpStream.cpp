#include "platform/TcpStream.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>


namespace sltx {
namespace {

bool IsHangupErrno(int error) {
    return error == ECONNRESET || error == EPIPE || error == ENOTCONN || error == ECONNABORTED ||
           error == ETIMEDOUT || error == EHOSTUNREACH || error == ENETUNREACH;
}

IoResult::End EndFor(int error) { return IsHangupErrno(error) ? IoResult::End::HungUp : IoResult::End::Failed; }

// Waits for the events on fd until the deadline; the poll result, retried on EINTR.
int PollUntil(int fd, short events, const Deadline& deadline, short* revents) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, deadline.RemainingMs());
        if (r < 0 && errno == EINTR) {
            continue;
        }
        *revents = p.revents;
        return r;
    }
}

// One connect attempt to one resolved address; the socket, or -1.
int ConnectOne(const addrinfo& address, const Deadline& deadline) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        return -1;
    }
    int r = ::connect(fd, address.ai_addr, address.ai_addrlen);
    if (r != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        short revents = 0;
        r = -1;
        if (PollUntil(fd, POLLOUT, deadline, &revents) > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                r = 0;
            }
        }
    }
    if (r != 0) {
        ::close(fd);
        return -1;
    }
    // Single ACK, ENQ and NAK bytes must leave at once, not wait for more.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// One slice of a wait for the camera: at most the host's slice of what is
// left of the deadline; the poll result, retried on EINTR.
int PollSlice(int fd, short events, const Deadline& deadline, const WaitTurns* turns, short* revents) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int remaining = deadline.RemainingMs();
        const int r = poll(&p, 1, turns != nullptr ? turns->NextWaitMs(remaining) : remaining);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        *revents = p.revents;
        return r;
    }
}

} // namespace

std::unique_ptr<TcpStream> TcpStream::Connect(const std::string& host, uint16_t port, const Deadline& deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
        // AI_ADDRCONFIG hides ::1 and 127.0.0.1 on a host with loopback only.
        hints.ai_flags = AI_NUMERICSERV;
        if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) {
            return nullptr;
        }
    }
    int fd = -1;
    for (const addrinfo* a = found; a != nullptr && fd < 0 && !deadline.Expired(); a = a->ai_next) {
        fd = ConnectOne(*a, deadline);
    }
    freeaddrinfo(found);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<TcpStream>(new TcpStream(fd));
}

TcpStream::~TcpStream() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

IoResult TcpStream::Send(const uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    while (result.count < count) {
        // MSG_NOSIGNAL: a closed peer is a hang-up, not a SIGPIPE.
        const ssize_t n = ::send(m_fd, buffer + result.count, count - result.count, MSG_NOSIGNAL);
        if (n > 0) {
            result.count += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            result.end = EndFor(errno);
            return result;
        }
        // After the host's turn look at the socket again before the time left
        // is taken, as the serial device does: the turn cannot stretch the deadline.
        if (m_turns != nullptr && m_turns->GiveHostTurn()) {
            continue;
        }
        if (deadline.Expired()) {
            result.end = IoResult::End::TimedOut;
            return result;
        }
        short revents = 0;
        if (PollSlice(m_fd, POLLOUT, deadline, m_turns, &revents) < 0) {
            result.end = IoResult::End::Failed;
            return result;
        }
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (revents & POLLOUT) == 0) {
            result.end = IoResult::End::HungUp;
            return result;
        }
    }
    return result;
}

IoResult TcpStream::ReceiveSome(uint8_t* buffer, size_t most, const Deadline& deadline) {
    IoResult result;
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, most, 0);
        if (n > 0) {
            result.count = static_cast<size_t>(n);
            return result;
        }
        if (n == 0) {
            result.end = IoResult::End::HungUp;   // the server closed the connection
            return result;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            result.end = EndFor(errno);
            return result;
        }
        if (m_turns != nullptr && m_turns->GiveHostTurn()) {
            continue;
        }
        if (deadline.Expired()) {
            result.end = IoResult::End::TimedOut;
            return result;
        }
        short revents = 0;
        if (PollSlice(m_fd, POLLIN, deadline, m_turns, &revents) < 0) {
            result.end = IoResult::End::Failed;
            return result;
        }
        // Readable, closed, failed or the slice ended: the next recv and the
        // deadline tell which.
    }
}

} // namespace sltx
