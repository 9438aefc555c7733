// Network device names: which strings name a serial port server, and what
// host and port they give.

#include <gtest/gtest.h>

#include "platform/ChannelAddress.h"

namespace {

using sltx::ChannelAddress;
using Kind = ChannelAddress::Kind;

// One table row; tls defaults to false so only the TLS rows set it, and host and port are not
// checked for invalid rows.
struct NameCase {
    const char* name;
    bool valid;
    Kind kind;
    const char* host;
    uint16_t port;
    bool tls = false;
};

TEST(ChannelAddress, ParsesHostsAndPortsOfBothSchemes) {
    // The valid rows show brackets stripped from IPv6 hosts with the zone kept, a scheme matched
    // regardless of case, a single trailing slash accepted, and "+tls" setting the flag.
    const NameCase cases[] = {
        {"rfc2217://127.0.0.1:2000", true, Kind::Rfc2217, "127.0.0.1", 2000},
        {"tcp://127.0.0.1:2001", true, Kind::RawTcp, "127.0.0.1", 2001},
        {"rfc2217://[::1]:2000", true, Kind::Rfc2217, "::1", 2000},
        {"tcp://[fe80::1%eth0]:65535", true, Kind::RawTcp, "fe80::1%eth0", 65535},
        {"rfc2217://line3-cam07.plant.example:7001", true, Kind::Rfc2217, "line3-cam07.plant.example", 7001},
        {"RFC2217://Camera-PC:1", true, Kind::Rfc2217, "Camera-PC", 1},
        {"tcp://host:2000/", true, Kind::RawTcp, "host", 2000},
        {"rfc2217+tls://camera-pc:2000", true, Kind::Rfc2217, "camera-pc", 2000, true},
        {"TCP+TLS://[::1]:2001", true, Kind::RawTcp, "::1", 2001, true},
        // Malformed: no port, port out of range or not decimal, no host,
        // unbracketed IPv6, stray characters, path after the port.
        {"rfc2217://127.0.0.1", false, Kind::Rfc2217, "", 0},
        {"rfc2217://127.0.0.1:", false, Kind::Rfc2217, "", 0},
        {"rfc2217://127.0.0.1:0", false, Kind::Rfc2217, "", 0},
        {"rfc2217://127.0.0.1:65536", false, Kind::Rfc2217, "", 0},
        {"rfc2217://127.0.0.1:0x10", false, Kind::Rfc2217, "", 0},
        {"rfc2217://127.0.0.1:+20", false, Kind::Rfc2217, "", 0},
        {"tcp://:2000", false, Kind::RawTcp, "", 0},
        {"tcp://::1:2000", false, Kind::RawTcp, "", 0},
        {"tcp://[::1]2000", false, Kind::RawTcp, "", 0},
        {"tcp://[::1:2000", false, Kind::RawTcp, "", 0},
        {"tcp://[]:2000", false, Kind::RawTcp, "", 0},
        {"tcp://host name:2000", false, Kind::RawTcp, "", 0},
        {"tcp://host:2000/x", false, Kind::RawTcp, "", 0},
        {"tcp://user@host:2000", false, Kind::RawTcp, "", 0},
        {"rfc2217://", false, Kind::Rfc2217, "", 0},
        {"tcp+tls://host", false, Kind::RawTcp, "", 0},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row, malformed or not, carries a recognised scheme, so the scheme test is
        // independent of whether the rest parses.
        EXPECT_TRUE(sltx::HasNetworkScheme(c.name));
        const auto address = sltx::ParseChannelAddress(c.name);
        // ASSERT ends the test on a mismatch, so the field reads below run only on an engaged
        // optional.
        ASSERT_EQ(address.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(address->kind, c.kind);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->tls, c.tls);
    }
}

TEST(ChannelAddress, ANetworkNameIsDescribedAsAServersPort) {
    // Three outcomes: a valid name describes its kind and TLS, a network scheme that does not
    // parse is called invalid, and a name with no network scheme gives an empty string.
    EXPECT_EQ(sltx::DescribeNetworkName("rfc2217://camera-pc:2000"), "serial port server (RFC 2217)");
    EXPECT_EQ(sltx::DescribeNetworkName("tcp+tls://[::1]:2001"), "serial port server (raw TCP, TLS)");
    EXPECT_EQ(sltx::DescribeNetworkName("tcp://camera-pc"), "not a valid network name");
    EXPECT_EQ(sltx::DescribeNetworkName("/dev/ttyUSB0"), "");
}

TEST(ChannelAddress, DevicePathsAreNotNetworkNames) {
    // Near misses: a single slash, no slashes, a prefix before the scheme, schemes not handled
    // here, and a suffix other than "+tls"; the empty string is included too.
    for (const char* name : {"/dev/ttyUSB0", "/dev/pts/3", "", "tcp:/host:1", "rfc2217:host:1", "./tcp://x:1",
                             "telnet://host:23", "tls://host:1", "rfc2217+ssl://host:1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(sltx::HasNetworkScheme(name));
        // Both functions reject each of these names, so a device path never reaches the address
        // parser as a valid address.
        EXPECT_FALSE(sltx::ParseChannelAddress(name).has_value());
    }
}

} // namespace
