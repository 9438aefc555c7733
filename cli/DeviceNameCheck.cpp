/*
 * Screens a --device name before any open. Names without a network scheme, and network names that
 * parse as a whole address, pass at once. For a network name that fails, the pieces are checked in
 * order to find the most specific reason: a port after the last colon outside any IPv6 brackets, a
 * port made only of digits, a port from 1 to 65535, and when all of these hold, the host.
 */
#include "cli/DeviceNameCheck.h"

#include <algorithm>
#include <cctype>

#include "platform/ChannelAddress.h"

namespace sltx::cli {
namespace {

constexpr std::string_view kSchemeEnd = "://";
// Caps the digit count before std::stol, so a very long digit string is reported as out of range
// instead of overflowing the conversion.
constexpr size_t kLongestPortDigits = 9;
constexpr long kHighestTcpPort = 65535;

bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

} // namespace

bool CheckDeviceName(const std::string& name, std::string& error) {
    if (!HasNetworkScheme(name) || ParseChannelAddress(name)) return true;
    const size_t schemeEnd = name.find(kSchemeEnd);
    const std::string scheme = name.substr(0, schemeEnd);
    const std::string rest = schemeEnd == std::string::npos ? std::string() : name.substr(schemeEnd + kSchemeEnd.size());
    const std::string form = scheme + "://HOST:PORT (PORT 1 to 65535)";
    const size_t colon = rest.find_last_of(':');
    const size_t bracket = rest.find_last_of(']');
    if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) {
        error = "--device '" + name + "' has no port number; write " + form;
        return false;
    }
    const std::string port = rest.substr(colon + 1);
    if (!AllDigits(port)) {
        error = "--device '" + name + "': the port '" + port + "' is not a number; write " + form;
        return false;
    }
    if (port.size() > kLongestPortDigits || std::stol(port) < 1 || std::stol(port) > kHighestTcpPort) {
        error = "--device '" + name + "': the port " + port + " is outside 1 to 65535";
        return false;
    }
    // Reaching here means the port is well formed, so the address failed on its host.
    error = "--device '" + name + "' has no valid host; write " + form;
    return false;
}

} // namespace sltx::cli
