#pragma once
// Opens the byte channel a device name stands for: rfc2217://HOST:PORT and
// tcp://HOST:PORT (and their +tls forms) connect to a serial port server,
// anything else is a local serial device path. A grabber's serial port is
// opened by its library's name.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteChannel.h"

namespace sltx {

// How long a connection to a serial port server may take before the open
// fails, the name lookup and the TLS handshake included.
inline constexpr uint32_t kServerConnectWaitMs = 3000;

// What an open may need beyond the name.
struct ChannelOptions {
    // rfc2217+tls:// and tcp+tls://: the CA that signed the server's
    // certificate (PEM; empty: the system's CA store), and the client
    // certificate and key for servers that demand one.
    std::string tlsCaFile;
    std::string tlsCertFile;
    std::string tlsKeyFile;
    // Accept any server certificate. Only on the user's explicit request;
    // whoever sets it warns on every run.
    bool tlsInsecure = false;
};

struct ChannelOpenResult {
    enum class Failure {
        None,
        NotOpened,        // the device, server or library did not open
        BoardNotOpened,   // a Camera Link library loaded, but its serial port did not open
    };
    std::unique_ptr<ByteChannel> channel;   // null when the open failed
    Failure failure = Failure::None;
    // Why not, in the user's terms: the device or address and the system's
    // reason, with a hint where one helps. May be empty.
    std::string cause;

    bool Opened() const { return channel != nullptr; }
};

// Fails when the device does not open: no such device, held by another
// program, a malformed network name, a name that does not resolve, a server
// that does not accept the connection within kServerConnectWaitMs, a TLS
// handshake or certificate that fails, or an RFC 2217 server that closes or
// never answers the option offers; the cause then says which.
ChannelOpenResult OpenByteChannel(const std::string& name, const ChannelOptions& options = {});

// The first serial port of a Camera Link frame grabber through the named
// serial library.
ChannelOpenResult OpenCameraLinkChannel(const std::string& library);

} // namespace sltx
