/*
 * Turns network device names into a protocol, a TLS flag, a host and a port, and tells them apart
 * from local device paths. SchemeOf picks the table entry whose prefix starts the name, ignoring
 * case. ParseChannelAddress strips that prefix and one trailing slash, then splits host and port
 * at a closing bracket or at the last colon. It checks the host's characters and the port's
 * digits. HasNetworkScheme and DescribeNetworkName use only the prefix lookup, so a name with a
 * scheme but a broken rest still counts as a network name.
 */
#include "platform/ChannelAddress.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace sltx {
namespace {

struct Scheme {
    std::string_view prefix;
    ChannelAddress::Kind kind;
    bool tls;
};
constexpr Scheme kSchemes[] = {
    {"rfc2217://", ChannelAddress::Kind::Rfc2217, false},
    {"tcp://", ChannelAddress::Kind::RawTcp, false},
    {"rfc2217+tls://", ChannelAddress::Kind::Rfc2217, true},
    {"tcp+tls://", ChannelAddress::Kind::RawTcp, true},
};

constexpr uint32_t kHighestPort = 65535;
// Texts longer than five digits are refused before any arithmetic, so value stays below 100000 and
// the uint32_t cannot overflow. Leading zeros are kept: "08080" gives 8080.
constexpr size_t kLongestPortDigits = 5;
constexpr uint32_t kDecimalBase = 10;

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

const Scheme* SchemeOf(const std::string& name) {
    for (const Scheme& scheme : kSchemes) {
        if (StartsWithNoCase(name, scheme.prefix)) {
            return &scheme;
        }
    }
    return nullptr;
}

bool ParsePort(std::string_view text, uint16_t* port) {
    if (text.empty() || text.size() > kLongestPortDigits) {
        return false;
    }
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * kDecimalBase + static_cast<uint32_t>(c - '0');
    }
    // The digit check alone lets "0" and "70000" through; this range test refuses both.
    if (value == 0 || value > kHighestPort) {
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

// Host names and IPv4 addresses: letters, digits, '-', '.', '_'.
bool IsPlainHost(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    });
}

// Inside brackets: hex digits and ':' ('.' for an embedded IPv4 address),
// and a zone name after '%'.
bool IsIpv6Literal(std::string_view host) {
    return host.find(':') != std::string_view::npos && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ':' || c == '.' || c == '%';
    });
}

} // namespace

bool HasNetworkScheme(const std::string& name) { return SchemeOf(name) != nullptr; }

std::optional<ChannelAddress> ParseChannelAddress(const std::string& name) {
    const Scheme* scheme = SchemeOf(name);
    if (scheme == nullptr) {
        return std::nullopt;
    }
    std::string_view rest(name);
    rest.remove_prefix(scheme->prefix.size());
    // A trailing slash is what people type after a URL; nothing else may follow.
    if (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    ChannelAddress address;
    address.kind = scheme->kind;
    address.tls = scheme->tls;
    std::string_view host;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        // The bracket must be followed at once by ':' and at least one more character. For
        // "[::1]:2217", close is 4, host becomes "::1" and port becomes "2217".
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            return std::nullopt;
        }
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
        if (!IsIpv6Literal(host)) {
            return std::nullopt;
        }
    } else {
        // The last colon separates the port, so "box:9000" gives host "box" and port "9000". A
        // name without any colon has no port and is refused.
        const size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (!IsPlainHost(host)) {   // also refuses an unbracketed IPv6 address
            return std::nullopt;
        }
    }
    if (!ParsePort(port, &address.port)) {
        return std::nullopt;
    }
    address.host = std::string(host);
    return address;
}

// A scheme with a malformed rest gives the fixed failure text rather than an empty string. An
// empty string is kept for names that are not network names at all.
std::string DescribeNetworkName(const std::string& name) {
    if (!HasNetworkScheme(name)) {
        return {};
    }
    const std::optional<ChannelAddress> address = ParseChannelAddress(name);
    if (!address) {
        return "not a valid network name";
    }
    const char* protocol = address->kind == ChannelAddress::Kind::Rfc2217 ? "RFC 2217" : "raw TCP";
    return std::string("serial port server (") + protocol + (address->tls ? ", TLS)" : ")");
}

} // namespace sltx
