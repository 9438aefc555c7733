#pragma once
// One TCP connection to a serial port server: connected within a bounded
// time, TCP_NODELAY on (a lone ACK or ENQ byte leaves at once), non-blocking,
// every wait a poll() bounded by a deadline. A peer that closes the
// connection or resets it is a hang-up, as an unplugged serial adapter is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteChannel.h"

namespace sltx {

// A serial port server opens its device when a client connects and passes on
// what the device held from before. At the open the client drops what comes
// until the line has been quiet for kOpenQuietMs, waiting kOpenSettleMs at most.
inline constexpr uint32_t kOpenQuietMs = 20;
inline constexpr uint32_t kOpenSettleMs = 500;

class TcpStream {
public:
    // Resolves the host and connects to the first address that answers before
    // the deadline. nullptr when the name does not resolve, nothing listens or
    // the deadline passes.
    static std::unique_ptr<TcpStream> Connect(const std::string& host, uint16_t port, const Deadline& deadline);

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

    // The slice clock of the connection this stream serves; null waits in one piece.
    void SetWaitTurns(WaitTurns* turns) { m_turns = turns; }

private:
    explicit TcpStream(int fd) : m_fd(fd) {}

    int m_fd = -1;
    WaitTurns* m_turns = nullptr;
};

} // namespace sltx
