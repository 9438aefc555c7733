#pragma once
// The serial ports that are really there, found from the kernel's sysfs tree
// and the udev names under /dev, without opening or probing any device:
// opening a tty can disturb whatever is on its line.
//
// A port is a /sys/class/tty entry with a "device" link (virtual terminals and
// pseudo-terminals have none). Legacy UARTs (ttyS*) count only when their
// "type" is not 0, i.e. a UART is behind the node. USB adapters carry their
// driver and the USB device's manufacturer, product and serial number, and
// the /dev/serial/by-id name that points at them, if any.
//
// SLTX_SYSFS_ROOT (instead of /sys) and SLTX_DEV_ROOT (instead of /dev) move
// the two roots, so that tests can run on a fixture tree.

#include <string>
#include <vector>

namespace sltx {

struct SerialPortInfo {
    std::string name;          // kernel name, e.g. "ttyUSB0"
    std::string device;        // device node, e.g. "/dev/ttyUSB0"
    std::string byId;          // "/dev/serial/by-id/..." pointing at it, or empty
    std::string driver;        // e.g. "ftdi_sio", "cdc_acm", "serial8250"
    std::string manufacturer;  // USB attributes, empty for other ports
    std::string product;
    std::string serial;
    std::string vendorId;      // USB idVendor and idProduct, four hex digits each
    std::string productId;
    std::string description;   // e.g. "FTDI FT232R USB UART A50285BI", "16550A UART"

    // The name to store for a mapping: the by-id name when there is one (it
    // survives replugging into another socket), else the device node.
    const std::string& StableName() const { return byId.empty() ? device : byId; }
};

struct SysfsRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";

    // The roots, moved by SLTX_SYSFS_ROOT and SLTX_DEV_ROOT when they are set.
    static SysfsRoots FromEnvironment();
};

class SerialPortDiscovery {
public:
    // Ports sorted by kernel name. Unreadable parts of the tree leave fields
    // empty or the port out; nothing fails.
    static std::vector<SerialPortInfo> List(const SysfsRoots& roots);
    static std::vector<SerialPortInfo> List() { return List(SysfsRoots::FromEnvironment()); }

    // Whether two device names reach the same node once links are followed
    // (e.g. a by-id link and /dev/ttyUSB0). A name under /dev is looked up
    // under the moved dev root. Nothing is opened.
    static bool SameDevice(const std::string& a, const std::string& b, const SysfsRoots& roots);

    // Whether a device name leads to an existing node (links followed).
    static bool Exists(const std::string& name, const SysfsRoots& roots);
};

} // namespace sltx
