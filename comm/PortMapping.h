#pragma once
// Which COM number reaches a discovered serial port: the COM port names of
// CameraConnection::DevicePathForPort matched through links, so that COM 1
// set to a by-id name maps to the adapter's /dev/ttyUSB node.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/SerialPortDiscovery.h"

namespace sltx {

// The lowest COM number (1 to 10) whose device name leads to the port's
// node; 0 when none does. resolver maps COM numbers as the desktop's settings do.
int32_t ComPortFor(const SerialPortInfo& port, const SysfsRoots& roots,
                   const std::function<std::string(int32_t)>& resolver = {});

} // namespace sltx
