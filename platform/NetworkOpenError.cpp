/*
 * Builds the user-facing failure texts for opening a serial port server. Each text starts with the
 * host or with HOST:PORT and ends with the cause, a system error text or a hint.
 */
#include "platform/NetworkOpenError.h"

#include <cerrno>
#include <cstring>

namespace sltx {

std::string EndpointText(const std::string& host, uint16_t port) {
    // Host names and IPv4 addresses contain no colon, so any colon marks IPv6: "::1" and 23 give
    // "[::1]:23", while "cam" and 23 give "cam:23".
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string ResolveFailureText(const std::string& host, const ResolveResult& result) {
    // Failed, and the unexpected None, fall through to the generic lookup text after the switch,
    // which still carries the resolver's reason.
    switch (result.failure) {
    case ResolveResult::Failure::NotFound:
        return host + ": name not found (" + result.reason + ")";
    case ResolveResult::Failure::TimedOut:
        return host + ": the name resolver did not answer within the connect time-out";
    case ResolveResult::Failure::Failed:
    case ResolveResult::Failure::None:
        break;
    }
    return host + ": name lookup failed (" + result.reason + ")";
}

std::string ConnectFailureText(const std::string& host, uint16_t port, int error) {
    const std::string endpoint = EndpointText(host, port);
    // The three common errno values get a plain explanation. The unreachable family and everything
    // else keep strerror's text so the exact cause is not lost.
    switch (error) {
    case ECONNREFUSED:
        return endpoint + ": connection refused (no server listens on that port)";
    case ETIMEDOUT:
        return endpoint + ": no answer within the connect time-out (host down, or a firewall drops the connection)";
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EADDRNOTAVAIL:
        return endpoint + ": unreachable (" + std::strerror(error) + ")";
    default:
        return endpoint + ": connect failed (" + std::strerror(error) + ")";
    }
}

std::string WithTlsScheme(const std::string& name) {
    const size_t colon = name.find("://");
    return colon == std::string::npos ? name : name.substr(0, colon) + "+tls" + name.substr(colon);
}

} // namespace sltx
