#pragma once
// Opens a channel to a serial port server by its network name
// (rfc2217://, tcp://, rfc2217+tls://, tcp+tls://): connect (name lookup
// included) within kServerConnectWaitMs, the TLS handshake within
// kTlsHandshakeWaitMs, the COM port option negotiation within
// Rfc2217Channel::kNegotiationWaitMs, whatever the server sends or fails to read.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteChannel.h"
#include "platform/ChannelOpener.h"

namespace sltx {

inline constexpr uint32_t kTlsHandshakeWaitMs = 3000;

// nullptr with the reason in cause when the open fails.
std::unique_ptr<ByteChannel> OpenNetworkChannel(const std::string& name, const ChannelOptions& options,
                                                std::string& cause);

} // namespace sltx
