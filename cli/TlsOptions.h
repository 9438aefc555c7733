#pragma once
// sltxctl's TLS options for rfc2217+tls:// and tcp+tls:// servers:
//   --tls-ca FILE     the CA that signed the server's certificate (PEM)
//   --tls-cert FILE   a client certificate for servers that demand one (PEM)
//   --tls-key FILE    its private key (PEM)
//   --tls-insecure    accept any server certificate (warns on every run)

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ChannelOpener.h"

namespace sltx::cli {

// What TakeTlsOption returns for an option that is not one of these.
inline constexpr int kNotTlsOption = -2;

// Takes option (and its value from args[next], advancing next) into options.
// -1 when taken; kNotTlsOption when option is no TLS option; else the exit
// code of a usage error, whose message has been printed.
int TakeTlsOption(const std::string& option, const std::vector<std::string>& args, size_t& next,
                  ChannelOptions& options);

// The lines of the usage text for these options.
const char* TlsOptionsHelp();

// The warning --tls-insecure prints on every run.
const char* TlsInsecureWarning();

} // namespace sltx::cli
