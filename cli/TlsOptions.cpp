/*
 * Parses the command-line options that set TLS files and the insecure switch on ChannelOptions. It
 * also supplies the help lines and the warning for the insecure switch.
 */
#include "cli/TlsOptions.h"

#include <unistd.h>

#include "cli/CliContext.h"

namespace sltx::cli {

// --tls-insecure takes no value. Each file option takes the next argument and advances next past
// it. A missing or empty value, or a file the process cannot read, ends with a usage error and
// leaves options unchanged.
int TakeTlsOption(const std::string& option, const std::vector<std::string>& args, size_t& next,
                  ChannelOptions& options) {
    if (option == "--tls-insecure") {
        options.tlsInsecure = true;
        return -1;
    }
    std::string* file = option == "--tls-ca"     ? &options.tlsCaFile
                        : option == "--tls-cert" ? &options.tlsCertFile
                        : option == "--tls-key"  ? &options.tlsKeyFile
                                                 : nullptr;
    if (file == nullptr) {
        return kNotTlsOption;
    }
    if (next >= args.size() || args[next].empty()) {
        return CliContext::UsageError(option + " needs a file (PEM)");
    }
    const std::string& value = args[next++];
    // Refused before anything is opened or sent.
    if (::access(value.c_str(), R_OK) != 0) {
        return CliContext::UsageError(option + ": cannot read '" + value + "'");
    }
    *file = value;
    return -1;
}

const char* TlsOptionsHelp() {
    return "TLS (rfc2217+tls://HOST:PORT and tcp+tls://HOST:PORT):\n"
           "  --tls-ca FILE      the CA that signed the server's certificate (PEM); default: the system's CAs\n"
           "  --tls-cert FILE    a client certificate for a server that demands one (PEM)\n"
           "  --tls-key FILE     the client certificate's private key (PEM)\n"
           "  --tls-insecure     accept any server certificate, unverified (warns on every run)\n";
}

const char* TlsInsecureWarning() {
    return "sltxctl: warning: --tls-insecure: the server's certificate is not verified; whoever sits between "
           "here and the server can read and change what is sent to the camera\n";
}

} // namespace sltx::cli
