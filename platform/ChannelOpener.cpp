/*
 * Chooses how a device name is opened and wraps the outcome in a ChannelOpenResult. A name with a
 * network scheme goes to the network opener; any other name is opened as a local serial device. A
 * Camera Link library is opened by its own function. Both paths build their results with the
 * Opened and NotOpened helpers, which pass the opener's cause text through unchanged.
 */
#include "platform/ChannelOpener.h"

#include "platform/CameraLinkChannel.h"
#include "platform/ChannelAddress.h"
#include "platform/NetworkChannelOpener.h"
#include "platform/SerialDevice.h"

namespace sltx {
namespace {

ChannelOpenResult Opened(std::unique_ptr<ByteChannel> channel) {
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
    // Only the prefix is checked, so a network name with a malformed host or port is still sent to
    // the network opener and never tried as a device path.
    if (!HasNetworkScheme(name)) {
        SerialOpenFailure failure;
        std::unique_ptr<SerialDevice> device = SerialDevice::Open(name, failure);
        if (!device) {
            return NotOpened(failure.cause);
        }
        return Opened(std::move(device));
    }
    std::string cause;
    std::unique_ptr<ByteChannel> channel = OpenNetworkChannel(name, options, cause);
    if (!channel) {
        return NotOpened(cause);
    }
    return Opened(std::move(channel));
}

ChannelOpenResult OpenCameraLinkChannel(const std::string& library) {
    CameraLinkChannel::OpenError error = CameraLinkChannel::OpenError::None;
    std::unique_ptr<CameraLinkChannel> channel = CameraLinkChannel::Open(library, &error);
    if (!channel) {
        ChannelOpenResult result = NotOpened();
        // NotLoaded and MissingEntryPoint both become plain NotOpened with an empty cause; only a
        // library that loaded but whose port would not open is reported separately.
        if (error == CameraLinkChannel::OpenError::BoardNotOpened) {
            result.failure = ChannelOpenResult::Failure::BoardNotOpened;
        }
        return result;
    }
    return Opened(std::move(channel));
}

} // namespace sltx
