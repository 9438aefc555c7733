#pragma once
// Device names of serial ports shared over the network:
//   rfc2217://HOST:PORT   Telnet with the COM Port Control Option (line settings travel along)
//   tcp://HOST:PORT       plain bytes (the server's own line settings apply)
//   rfc2217+tls://HOST:PORT, tcp+tls://HOST:PORT   the same inside TLS
// HOST is an IPv4 address, an IPv6 address in brackets or a host name.
// Anything else is a local device path.

#include <cstdint>
#include <optional>
#include <string>

namespace sltx {

struct ChannelAddress {
    enum class Kind { Rfc2217, RawTcp };
    Kind kind = Kind::RawTcp;
    bool tls = false;   // the connection runs inside TLS
    std::string host;   // without the brackets of an IPv6 address
    uint16_t port = 0;
};

// True when the name starts with one of the network schemes (any case), so
// that it must not be taken for a device path even when the rest is wrong.
bool HasNetworkScheme(const std::string& name);

// The parsed address, or nothing when the name has no network scheme or a
// malformed host or port (port 1 to 65535, decimal).
std::optional<ChannelAddress> ParseChannelAddress(const std::string& name);

// What a network name stands for, for a user: "serial port server (RFC 2217,
// TLS)", "not a valid network name"; empty for a local device path.
std::string DescribeNetworkName(const std::string& name);

} // namespace sltx
