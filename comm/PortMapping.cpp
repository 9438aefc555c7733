/*
 * Searches COM numbers from 1 upward for the first whose device name leads to the discovered
 * port's node.
 */
#include "comm/PortMapping.h"

#include "comm/CameraConnection.h"

namespace sltx {

int32_t ComPortFor(const SerialPortInfo& port, const SysfsRoots& roots,
                   const std::function<std::string(int32_t)>& resolver) {
    for (int32_t com = 1; com <= line::kHighestPort; ++com) {
        if (SerialPortDiscovery::SameDevice(CameraConnection::DevicePathForPort(com, resolver), port.device, roots)) {
            return com;
        }
    }
    // Zero: no COM number matched.
    return 0;
}

} // namespace sltx
