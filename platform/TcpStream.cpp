#include "platform/TcpStream.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/HostResolver.h"
#include "platform/NetworkOpenError.h"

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

// A camera sends its ACK when a frame arrives and its reply when it has the
// data: two small writes. A server that leaves Nagle on holds the reply until
// the ACK segment has been acknowledged, and Linux delays that acknowledgement
// by up to 40 ms unless asked otherwise. TCP_QUICKACK is not sticky: the
// kernel may fall back to delayed acknowledgements at any time, so it is
// asked for again after every receive.
void AcknowledgeAtOnce(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// A TLS record header: alert or handshake, then major version 3.
bool LooksLikeTlsRecord(const uint8_t* bytes, size_t count) {
    constexpr uint8_t kAlert = 0x15;
    constexpr uint8_t kHandshake = 0x16;
    constexpr uint8_t kMajorVersion = 0x03;
    return count >= 2 && (bytes[0] == kAlert || bytes[0] == kHandshake) && bytes[1] == kMajorVersion;
}

// One connect attempt to one resolved address; the socket, or -1 with the
// reason in *error (ETIMEDOUT when the deadline passed first).
int ConnectOne(const addrinfo& address, const Deadline& deadline, int* error) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    int r = ::connect(fd, address.ai_addr, address.ai_addrlen);
    *error = r == 0 ? 0 : errno;
    if (r != 0 && (errno == EINPROGRESS || errno == EINTR)) {
        short revents = 0;
        r = -1;
        *error = ETIMEDOUT;
        if (PollUntil(fd, POLLOUT, deadline, &revents) > 0) {
            int soError = 0;
            socklen_t length = sizeof soError;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length) == 0) {
                *error = soError;
                r = soError == 0 ? 0 : -1;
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
    AcknowledgeAtOnce(fd);
    return fd;
}

} // namespace

std::unique_ptr<TcpStream> TcpStream::Connect(const std::string& host, uint16_t port, const Deadline& deadline,
                                              std::string* cause) {
    const ResolveResult resolved = ResolveHost(host, port, deadline);
    if (!resolved.addresses) {
        if (cause != nullptr) *cause = ResolveFailureText(host, resolved);
        return nullptr;
    }
    int fd = -1;
    int error = ETIMEDOUT;
    for (const addrinfo* a = resolved.addresses.get(); a != nullptr && fd < 0 && !deadline.Expired(); a = a->ai_next) {
        fd = ConnectOne(*a, deadline, &error);
    }
    if (fd < 0) {
        if (cause != nullptr) *cause = ConnectFailureText(host, port, error);
        return nullptr;
    }
    return std::unique_ptr<TcpStream>(new TcpStream(fd));
}

bool TcpStream::StartTls(const std::string& host, const TlsSettings& settings, const Deadline& deadline,
                         std::string* cause) {
    m_tls = TlsSession::Handshake(m_fd, host, settings, deadline, cause);
    return m_tls != nullptr;
}

ssize_t TcpStream::Transmit(const uint8_t* buffer, size_t count) {
    // MSG_NOSIGNAL: a closed peer is a hang-up, not a SIGPIPE.
    return m_tls ? m_tls->Write(buffer, count) : ::send(m_fd, buffer, count, MSG_NOSIGNAL);
}

ssize_t TcpStream::Take(uint8_t* buffer, size_t most) {
    const ssize_t n = m_tls ? m_tls->Read(buffer, most) : ::recv(m_fd, buffer, most, 0);
    if (n > 0 && !m_receivedAny) {
        m_receivedAny = true;
        m_serverSpokeTls = !m_tls && LooksLikeTlsRecord(buffer, static_cast<size_t>(n));
    }
    return n;
}

TcpStream::~TcpStream() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

IoResult TcpStream::Send(const uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    while (result.count < count) {
        const ssize_t n = Transmit(buffer + result.count, count - result.count);
        if (n > 0) {
            // Sending right after a receive lets the kernel go back to
            // delaying its acknowledgements (it hopes to send them with the
            // next data); the camera's answer to what goes out now should
            // not wait for that.
            AcknowledgeAtOnce(m_fd);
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
        if (deadline.Expired()) {
            result.end = IoResult::End::TimedOut;
            return result;
        }
        short revents = 0;
        const short events = SendEvents();
        if (PollUntil(m_fd, events, deadline, &revents) < 0) {
            result.end = IoResult::End::Failed;
            return result;
        }
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (revents & events) == 0) {
            result.end = IoResult::End::HungUp;
            return result;
        }
    }
    return result;
}

IoResult TcpStream::ReceiveSome(uint8_t* buffer, size_t most, const Deadline& deadline) {
    IoResult result;
    for (;;) {
        const ssize_t n = Take(buffer, most);
        // TLS may have taken a segment from the socket that held only part
        // of a record: it is acknowledged at once all the same.
        if (n > 0 || m_tls) {
            AcknowledgeAtOnce(m_fd);
        }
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
        if (deadline.Expired()) {
            result.end = IoResult::End::TimedOut;
            return result;
        }
        short revents = 0;
        if (PollUntil(m_fd, ReceiveEvents(), deadline, &revents) < 0) {
            result.end = IoResult::End::Failed;
            return result;
        }
        // Readable, closed, failed or the deadline passed: the next recv and
        // the deadline tell which.
    }
}

} // namespace sltx
