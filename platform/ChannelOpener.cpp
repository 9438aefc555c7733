#include "platform/ChannelOpener.h"

#include "platform/CameraLinkChannel.h"
#include "platform/ChannelAddress.h"
#include "platform/Rfc2217Channel.h"
#include "platform/SerialDevice.h"
#include "platform/TcpChannel.h"
#include "platform/TcpStream.h"

namespace sltx {
namespace {

ChannelOpenResult Opened(std::unique_ptr<ByteChannel> channel, const ChannelOptions& options) {
    channel->SetWaitTurns(options.turns);
    ChannelOpenResult result;
    result.channel = std::move(channel);
    return result;
}

ChannelOpenResult NotOpened(std::string cause = {}) {
    ChannelOpenResult result;
    result.failure = ChannelOpenResult::Failure::NotOpened;
    result.cause = std::move(cause);
    return result;
}

} // namespace

ChannelOpenResult OpenByteChannel(const std::string& name, const ChannelOptions& options) {
    if (!HasNetworkScheme(name)) {
        std::unique_ptr<SerialDevice> device = SerialDevice::Open(name);
        if (!device) {
            return NotOpened();
        }
        return Opened(std::move(device), options);
    }
    const std::optional<ChannelAddress> address = ParseChannelAddress(name);
    if (!address) {
        return NotOpened();
    }
    std::unique_ptr<TcpStream> stream = TcpStream::Connect(address->host, address->port, Deadline(kServerConnectWaitMs));
    if (!stream) {
        return NotOpened();
    }
    if (address->kind == ChannelAddress::Kind::Rfc2217) {
        auto channel = std::make_unique<Rfc2217Channel>(std::move(stream));
        channel->SetWaitTurns(options.turns);
        // A server that closes at once (its port is held by another client)
        // or never negotiates has not opened a port.
        if (!channel->AwaitNegotiation(Deadline(Rfc2217Channel::kNegotiationWaitMs))) {
            return NotOpened();
        }
        return Opened(std::move(channel), options);
    }
    return Opened(std::make_unique<TcpChannel>(std::move(stream)), options);
}

ChannelOpenResult OpenCameraLinkChannel(const std::string& library, const ChannelOptions& options) {
    CameraLinkChannel::OpenError error = CameraLinkChannel::OpenError::None;
    std::unique_ptr<CameraLinkChannel> channel = CameraLinkChannel::Open(library, &error);
    if (!channel) {
        ChannelOpenResult result = NotOpened();
        if (error == CameraLinkChannel::OpenError::BoardNotOpened) {
            result.failure = ChannelOpenResult::Failure::BoardNotOpened;
        }
        return result;
    }
    return Opened(std::move(channel), options);
}

} // namespace sltx
