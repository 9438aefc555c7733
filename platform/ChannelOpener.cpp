#include "platform/ChannelOpener.h"

#include "platform/ChannelAddress.h"
#include "platform/Rfc2217Channel.h"
#include "platform/SerialDevice.h"
#include "platform/TcpChannel.h"
#include "platform/TcpStream.h"

namespace sltx {

std::unique_ptr<ByteChannel> OpenByteChannel(const std::string& name) {
    if (!HasNetworkScheme(name)) {
        return SerialDevice::Open(name);
    }
    const std::optional<ChannelAddress> address = ParseChannelAddress(name);
    if (!address) {
        return nullptr;
    }
    std::unique_ptr<TcpStream> stream = TcpStream::Connect(address->host, address->port, Deadline(kServerConnectWaitMs));
    if (!stream) {
        return nullptr;
    }
    if (address->kind == ChannelAddress::Kind::Rfc2217) {
        auto channel = std::make_unique<Rfc2217Channel>(std::move(stream));
        // A server that closes at once (its port is held by another client)
        // or never negotiates has not opened a port.
        if (!channel->AwaitNegotiation(Deadline(Rfc2217Channel::kNegotiationWaitMs))) {
            return nullptr;
        }
        return channel;
    }
    return std::make_unique<TcpChannel>(std::move(stream));
}

} // namespace sltx
