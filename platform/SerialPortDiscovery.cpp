/*
 * Lists serial ports by reading sysfs and the udev /dev tree, and compares or checks device names
 * by following their symbolic links, all without opening a device. List gathers the class/tty
 * entries, sorts them and passes each one to ReadPort. ReadPort rejects entries with no device
 * link and ttyS nodes without a UART, then fills in the driver, USB attributes, description, node
 * path and by-id name. Rebase and Follow keep names under /dev inside the chosen dev root. Because
 * of that, FindById, SameDevice and Exists all work against a fixture tree in the same way.
 */
#include "platform/SerialPortDiscovery.h"

#include <linux/serial.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace sltx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSysRootVariable = "SLTX_SYSFS_ROOT";
constexpr const char* kDevRootVariable = "SLTX_DEV_ROOT";
constexpr std::string_view kSystemDevRoot = "/dev";
constexpr const char* kTtyClass = "class/tty";
constexpr const char* kDevicesFolder = "devices";
constexpr const char* kByIdFolder = "serial/by-id";
constexpr const char* kDeviceLink = "device";
constexpr const char* kDriverLink = "driver";
constexpr const char* kUartTypeAttribute = "type";
constexpr const char* kUsbVendorAttribute = "idVendor";   // marks the USB device itself
constexpr const char* kUsbProductId = "idProduct";
constexpr const char* kUsbManufacturer = "manufacturer";
constexpr const char* kUsbProduct = "product";
constexpr const char* kUsbSerial = "serial";
constexpr std::string_view kLegacyUartPrefix = "ttyS";

// Links followed before a name counts as a loop.
constexpr int kMaxLinkHops = 16;
// Longest attribute text taken from sysfs.
constexpr size_t kMaxAttributeLength = 128;

struct UartName {
    int type;
    const char* name;
};

// UART types as the 8250 driver reports them in "type".
constexpr std::array<UartName, 13> kUartNames = {{
    {PORT_8250, "8250"}, {PORT_16450, "16450"}, {PORT_16550, "16550"}, {PORT_16550A, "16550A"},
    {PORT_CIRRUS, "Cirrus"}, {PORT_16650, "16650"}, {PORT_16650V2, "16650V2"}, {PORT_16750, "16750"},
    {PORT_STARTECH, "Startech"}, {PORT_16C950, "16C950"}, {PORT_16654, "16654"}, {PORT_16850, "16850"},
    {PORT_RSA, "RSA"},
}};

// The first line of a sysfs attribute, trimmed; control characters become
// '?'. Empty when the attribute is missing or unreadable.
std::string ReadAttribute(const fs::path& path) {
    std::ifstream in(path);
    if (!in) {
        return {};
    }
    std::string text;
    std::getline(in, text);
    // The text is cut to 128 characters first. Trailing spaces, tabs and carriage returns are then
    // stripped, and any control byte left, including DEL, is replaced, so the text prints on one
    // line.
    if (text.size() > kMaxAttributeLength) {
        text.resize(kMaxAttributeLength);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.pop_back();
    }
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return text;
}

// A name under /dev, moved to the dev root in use.
fs::path Rebase(const fs::path& name, const SysfsRoots& roots) {
    const std::string text = name.string();
    // Only names starting with "/dev/" move, and only when the dev root is not /dev itself. With
    // dev root /fx/dev, "/dev/ttyUSB0" becomes "/fx/dev/ttyUSB0". The slash in the prefix leaves
    // "/devices/..." untouched.
    if (roots.dev != kSystemDevRoot && text.compare(0, kSystemDevRoot.size() + 1, std::string(kSystemDevRoot) + "/") == 0) {
        return fs::path(roots.dev) / text.substr(kSystemDevRoot.size() + 1);
    }
    return name;
}

// Follows the links of a device name (the last component) to the node it
// names; absolute targets under /dev stay inside the dev root.
fs::path Follow(const fs::path& name, const SysfsRoots& roots) {
    fs::path path = Rebase(name, roots).lexically_normal();
    // At most 16 links are followed, and after that the path reached is returned as it is. A name
    // that does not exist is not a symlink, so it comes back unchanged and Exists then reports
    // false.
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec)) {
            break;
        }
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            break;
        }
        // A relative target is resolved from the link's own folder, and an absolute one is
        // rebased. Normalising each step lets the result be compared with other normalised paths
        // by plain equality.
        path = (target.is_absolute() ? Rebase(target, roots) : path.parent_path() / target).lexically_normal();
    }
    return path;
}

std::string UartDescription(const std::string& typeText) {
    // atoi turns unreadable text into 0. A number with no entry in the table is shown with its raw
    // text, as in "UART type 99".
    const int type = std::atoi(typeText.c_str());
    for (const UartName& entry : kUartNames) {
        if (entry.type == type) {
            return std::string(entry.name) + " UART";
        }
    }
    return "UART type " + typeText;
}

// Manufacturer, product, serial number and ids of the USB device a port belongs
// to: the nearest folder above it that has a vendor id.
void ReadUsbAttributes(const fs::path& deviceFolder, const fs::path& devicesRoot, SerialPortInfo& port) {
    // The walk climbs parent folders from the canonical device folder. It stops at the devices
    // root, the filesystem root or an empty path. When the devices root could not be resolved it
    // is passed empty, so the walk stops only at the filesystem root. Folders without idVendor are
    // passed over, and a port with no such ancestor keeps its USB fields empty.
    for (fs::path folder = deviceFolder; !folder.empty() && folder != devicesRoot && folder != folder.root_path();
         folder = folder.parent_path()) {
        std::error_code ec;
        if (fs::exists(folder / kUsbVendorAttribute, ec)) {
            port.manufacturer = ReadAttribute(folder / kUsbManufacturer);
            port.product = ReadAttribute(folder / kUsbProduct);
            port.serial = ReadAttribute(folder / kUsbSerial);
            port.vendorId = ReadAttribute(folder / kUsbVendorAttribute);
            port.productId = ReadAttribute(folder / kUsbProductId);
            return;
        }
    }
}

// Joins the non-empty strings with single spaces: "A", "" and "S" give "A S", and all empty gives
// an empty string.
std::string JoinNonEmpty(std::initializer_list<const std::string*> parts) {
    std::string text;
    for (const std::string* part : parts) {
        if (part->empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += *part;
    }
    return text;
}

// The by-id name that points at a device node, or empty.
std::string FindById(const fs::path& node, const SysfsRoots& roots) {
    const fs::path folder = fs::path(roots.dev) / kByIdFolder;
    std::error_code ec;
    std::vector<fs::path> names;
    // A missing or unreadable by-id folder leaves the list empty. Sorting makes the choice
    // deterministic when several by-id names reach the same node: the first in order wins.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path());
    }
    std::sort(names.begin(), names.end());
    for (const fs::path& name : names) {
        // The node passed in is the normalised dev-root path, which is what Follow returns for a
        // link whose chain ends at that node.
        if (Follow(name, roots) == node) {
            return name.string();
        }
    }
    return {};
}

// One /sys/class/tty entry; false when it is not a real serial port.
bool ReadPort(const fs::path& classEntry, const SysfsRoots& roots, SerialPortInfo& port) {
    std::error_code ec;
    // Canonicalising the device link gives the real sysfs folder, so the USB walk climbs its real
    // parents.
    const fs::path deviceFolder = fs::canonical(classEntry / kDeviceLink, ec);
    if (ec) {
        return false;   // virtual terminals, pseudo-terminals, the console
    }
    port.name = classEntry.filename().string();
    // Every name beginning with ttyS is checked for a UART type. A missing type attribute drops
    // the port just as PORT_UNKNOWN does.
    if (port.name.compare(0, kLegacyUartPrefix.size(), kLegacyUartPrefix) == 0) {
        const std::string type = ReadAttribute(classEntry / kUartTypeAttribute);
        if (type.empty() || std::atoi(type.c_str()) == PORT_UNKNOWN) {
            return false;   // a node with no UART behind it
        }
        port.description = UartDescription(type);
    }
    const fs::path driver = fs::read_symlink(deviceFolder / kDriverLink, ec);
    if (!ec) {
        port.driver = driver.filename().string();
    }
    const fs::path devicesRoot = fs::canonical(fs::path(roots.sys) / kDevicesFolder, ec);
    ReadUsbAttributes(deviceFolder, ec ? fs::path() : devicesRoot, port);
    // The description comes from the UART type for ttyS ports, otherwise from the manufacturer,
    // product and serial joined, otherwise from the driver name. It may stay empty.
    if (port.description.empty()) {
        port.description = JoinNonEmpty({&port.manufacturer, &port.product, &port.serial});
    }
    if (port.description.empty()) {
        port.description = port.driver;
    }
    // The node path is built from the dev root and the kernel name, not read from the device
    // itself.
    const fs::path node = (fs::path(roots.dev) / port.name).lexically_normal();
    port.device = node.string();
    port.byId = FindById(node, roots);
    return true;
}

} // namespace

SysfsRoots SysfsRoots::FromEnvironment() {
    SysfsRoots roots;
    // A variable that is set but empty is ignored, so the default root is kept.
    if (const char* sys = std::getenv(kSysRootVariable); sys != nullptr && *sys != '\0') {
        roots.sys = sys;
    }
    if (const char* dev = std::getenv(kDevRootVariable); dev != nullptr && *dev != '\0') {
        roots.dev = dev;
    }
    return roots;
}

std::vector<SerialPortInfo> SerialPortDiscovery::List(const SysfsRoots& roots) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // An unreadable class/tty folder gives an empty list rather than an error. Sorting the paths
    // orders ports by kernel name in plain string order, so ttyS10 comes before ttyS2.
    for (fs::directory_iterator it(fs::path(roots.sys) / kTtyClass, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    std::vector<SerialPortInfo> ports;
    for (const fs::path& entry : entries) {
        SerialPortInfo port;
        if (ReadPort(entry, roots, port)) {
            ports.push_back(std::move(port));
        }
    }
    return ports;
}

bool SerialPortDiscovery::SameDevice(const std::string& a, const std::string& b, const SysfsRoots& roots) {
    // An empty name matches nothing, not even another empty name.
    if (a.empty() || b.empty()) {
        return false;
    }
    // Both names are rebased and followed. A name that does not resolve is compared as it stands,
    // so two identical missing names still count as the same device.
    return Follow(a, roots) == Follow(b, roots);
}

bool SerialPortDiscovery::Exists(const std::string& name, const SysfsRoots& roots) {
    if (name.empty()) {
        return false;
    }
    std::error_code ec;
    return fs::exists(Follow(name, roots), ec);
}

} // namespace sltx
