#include "platform/ChannelOpener.h"

#include "platform/ChannelAddress.h"
#include "platform/NetworkChannelOpener.h"
#include "platform/SerialDevice.h"

namespace sltx {

std::unique_ptr<ByteChannel> OpenByteChannel(const std::string& name) {
    return OpenByteChannel(name, ChannelOptions{}, nullptr);
}

std::unique_ptr<ByteChannel> OpenByteChannel(const std::string& name, const ChannelOptions& options,
                                             std::string* cause) {
    if (!HasNetworkScheme(name)) {
        return SerialDevice::Open(name);
    }
    std::string scratch;
    return OpenNetworkChannel(name, options, cause != nullptr ? *cause : scratch);
}

} // namespace sltx
