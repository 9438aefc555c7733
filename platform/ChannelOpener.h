#pragma once
// Opens the byte channel a device name stands for: rfc2217://HOST:PORT and
// tcp://HOST:PORT connect to a serial port server, anything else is a local
// serial device path.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteChannel.h"

namespace sltx {

// How long a connection to a serial port server may take before the open fails.
inline constexpr uint32_t kServerConnectWaitMs = 3000;

// nullptr when the device does not open: no such device, held by another
// program, a malformed network name, a name that does not resolve, a server
// that does not accept the connection within kServerConnectWaitMs, or an
// RFC 2217 server that closes or never answers the option offers.
std::unique_ptr<ByteChannel> OpenByteChannel(const std::string& name);

} // namespace sltx
