#pragma once
// Why an open of a serial port server failed, in the user's terms: the
// address, what went wrong, and a hint where one helps.

#include <cstdint>
#include <string>

#include "platform/HostResolver.h"

namespace sltx {

// "HOST: name not found (...)", "HOST: the name resolver did not answer in time".
std::string ResolveFailureText(const std::string& host, const ResolveResult& result);

// The reason the last connect attempt to HOST:PORT failed, by its errno
// (ETIMEDOUT for a connect that was still pending at the deadline).
std::string ConnectFailureText(const std::string& host, uint16_t port, int error);

// HOST:PORT as a user writes it (IPv6 addresses in brackets).
std::string EndpointText(const std::string& host, uint16_t port);

// The name with "+tls" after its scheme: what a plain client that met a TLS
// port should have used.
std::string WithTlsScheme(const std::string& name);

} // namespace sltx
