#pragma once
// One TCP connection to a serial port server: connected within a bounded
// time, TCP_NODELAY on (a lone ACK or ENQ byte leaves at once), non-blocking,
// every wait a poll() bounded by a deadline. A peer that closes the
// connection or resets it is a hang-up, as an unplugged serial adapter is.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteChannel.h"
#include "platform/TlsSession.h"

namespace sltx {

// A serial port server opens its device when a client connects and passes on
// what the device held from before. At the open the client drops what comes
// until the line has been quiet for kOpenQuietMs, waiting kOpenSettleMs at most.
inline constexpr uint32_t kOpenQuietMs = 20;
inline constexpr uint32_t kOpenSettleMs = 500;

class TcpStream {
public:
    // Resolves the host and connects to the first address that answers before
    // the deadline, the name lookup included. nullptr when the name does not
    // resolve, nothing listens or the deadline passes; cause (when given)
    // then says which, in the user's terms.
    static std::unique_ptr<TcpStream> Connect(const std::string& host, uint16_t port, const Deadline& deadline,
                                              std::string* cause = nullptr);

    // Takes over a connected, non-blocking stream socket (one end of a
    // socket pair in tests and fuzz targets).
    static std::unique_ptr<TcpStream> Adopt(int fd) { return std::unique_ptr<TcpStream>(new TcpStream(fd)); }

    // Runs everything after this through TLS. False with the reason in cause
    // when the handshake or the verification fails; the stream is then useless.
    bool StartTls(const std::string& host, const TlsSettings& settings, const Deadline& deadline, std::string* cause);

    // True when the first bytes the server sent were a TLS record: a plain
    // client has met a TLS port.
    bool ServerSpokeTls() const { return m_serverSpokeTls; }
    // True once the server has sent anything at all.
    bool ReceivedAny() const { return m_receivedAny; }

    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Sends every byte unless the deadline passes or the connection ends.
    IoResult Send(const uint8_t* buffer, size_t count, const Deadline& deadline);
    // Receives what is there, up to most bytes, waiting until at least one
    // byte came or the deadline passed. A deadline already past only takes
    // what is queued.
    IoResult ReceiveSome(uint8_t* buffer, size_t most, const Deadline& deadline);

    int Fd() const { return m_fd; }

private:
    explicit TcpStream(int fd) : m_fd(fd) {}
    // send and recv, or their TLS counterparts; the socket convention.
    ssize_t Transmit(const uint8_t* buffer, size_t count);
    ssize_t Take(uint8_t* buffer, size_t most);
    // What a wait after EAGAIN polls for.
    short SendEvents() const { return m_tls ? m_tls->WaitEvents() : POLLOUT; }
    short ReceiveEvents() const { return m_tls ? m_tls->WaitEvents() : POLLIN; }

    int m_fd = -1;
    std::unique_ptr<TlsSession> m_tls;
    bool m_receivedAny = false;
    bool m_serverSpokeTls = false;
};

} // namespace sltx
