// RFC 2217 negotiation: the server is input too. The input is everything a
// server sends from the moment the client connects, then the connection
// closes. The client negotiates, sets the line, reads and purges; whatever
// came, every call ends (the closed connection ends every wait), nothing
// crashes, and a read never returns more than it was asked for.

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/Rfc2217Channel.h"
#include "platform/TcpStream.h"

namespace {

constexpr size_t kLongestInput = 16384;   // well inside a socket's buffer
constexpr uint32_t kReadWaitMs = 1;
constexpr size_t kReadSize = 16;

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size > kLongestInput) return 0;
    int pair[2] = {-1, -1};
    Check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) == 0);
    // The server's whole say, then its end of the connection.
    Check(size == 0 || ::send(pair[1], input, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size));
    ::shutdown(pair[1], SHUT_WR);

    sltx::Rfc2217Channel channel(sltx::TcpStream::Adopt(pair[0]));
    channel.AwaitNegotiation(sltx::Deadline(kReadWaitMs));
    channel.Configure({115200, 8, 0, 0});
    channel.RaiseModemLines();
    std::array<uint8_t, kReadSize> buffer{};
    const sltx::IoResult read = channel.Read(buffer.data(), buffer.size(), sltx::Deadline(kReadWaitMs));
    Check(read.count <= buffer.size());
    channel.DiscardInput();
    channel.TakeLineErrors();
    const uint8_t enq = 0x05;
    channel.Write(&enq, 1, sltx::Deadline(kReadWaitMs));
    ::close(pair[1]);
    return 0;
}
