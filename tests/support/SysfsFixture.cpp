/*
 * Builds a fake sys and dev tree under a fresh temporary folder. WriteFile and Link create any
 * missing parent folders, AddDriver gives a device folder its driver and subsystem links, and
 * AddTtyClassDevice adds the tty node, its class entry and the dev file. AddUart, AddUsbSerial and
 * AddUsbAcm lay out the device chain above the tty node, and each USB device takes the next number
 * from m_usbPorts. Every link the Add methods create is relative, so the tree resolves wherever
 * its root lies.
 */
#include "support/SysfsFixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace sltx::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsbController = "sys/devices/pci0000:00/0000:00:14.0/usb1";
constexpr const char* kPnpBus = "sys/devices/pnp0";
constexpr const char* kPlatformUarts = "sys/devices/platform/serial8250";
constexpr const char* kVirtualTtys = "sys/devices/virtual/tty";

// by-id names replace blanks with underscores, as udev does.
std::string IdPart(std::string text) {
    // E.g. "FT232R USB UART" becomes "FT232R_USB_UART".
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

} // namespace

SysfsFixture::SysfsFixture() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sltx-sysfs-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the path of the folder it created.
    if (mkdtemp(pattern.data()) != nullptr) {
        m_root = pattern;
    }
    fs::create_directories(m_root + "/sys/class/tty");
    fs::create_directories(m_root + "/dev");
}

SysfsFixture::~SysfsFixture() {
    std::error_code ec;
    // Errors go into ec instead of being thrown, because a destructor must not throw.
    if (!m_root.empty()) fs::remove_all(m_root, ec);
}

void SysfsFixture::WriteFile(const std::string& relative, const std::string& text) const {
    const fs::path path = fs::path(m_root) / relative;
    fs::create_directories(path.parent_path());
    // Replaces the contents of any file already there.
    std::ofstream(path) << text;
}

void SysfsFixture::Link(const std::string& relative, const std::string& target) const {
    const fs::path path = fs::path(m_root) / relative;
    fs::create_directories(path.parent_path());
    std::error_code ec;
    // The path is removed first so an existing link can be replaced, since create_symlink fails on
    // an existing path.
    fs::remove(path, ec);
    fs::create_symlink(target, path);
}

// A relative link from one place below the root to another, as sysfs has them.
static std::string RelativeTarget(const std::string& root, const std::string& from, const std::string& to) {
    // The link is made relative to the folder that holds it; e.g. from sys/devices/pnp0/driver to
    // sys/bus/pnp/drivers/serial gives ../../bus/pnp/drivers/serial.
    return (fs::path(root) / to).lexically_relative((fs::path(root) / from).parent_path()).string();
}

void SysfsFixture::AddDriver(const std::string& deviceFolder, const std::string& bus, const std::string& driver) const {
    // The driver folder is created so that the driver link resolves.
    const std::string driverFolder = "sys/bus/" + bus + "/drivers/" + driver;
    fs::create_directories(fs::path(m_root) / driverFolder);
    Link(deviceFolder + "/driver", RelativeTarget(m_root, deviceFolder + "/driver", driverFolder));
    Link(deviceFolder + "/subsystem", RelativeTarget(m_root, deviceFolder + "/subsystem", "sys/bus/" + bus));
}

void SysfsFixture::AddTtyClassDevice(const std::string& portFolder, const std::string& name) const {
    // Without a port folder the node goes under devices/virtual/tty and gets no device link.
    const std::string ttyFolder = portFolder.empty() ? std::string(kVirtualTtys) + "/" + name : portFolder + "/tty/" + name;
    WriteFile(ttyFolder + "/uevent", "DEVNAME=" + name + "\n");
    // Every node gets the same dev number.
    WriteFile(ttyFolder + "/dev", "4:64\n");
    Link(ttyFolder + "/subsystem", RelativeTarget(m_root, ttyFolder + "/subsystem", "sys/class/tty"));
    if (!portFolder.empty()) {
        Link(ttyFolder + "/device", RelativeTarget(m_root, ttyFolder + "/device", portFolder));
    }
    const std::string classEntry = "sys/class/tty/" + name;
    // E.g. for ttyS0 on the PnP bus, sys/class/tty/ttyS0 points to
    // ../../devices/pnp0/00:00/tty/ttyS0.
    Link(classEntry, RelativeTarget(m_root, classEntry, ttyFolder));
    WriteFile("dev/" + name, "");   // stands for the device node
}

void SysfsFixture::AddUart(const std::string& name, int type) {
    // A UART the firmware announces sits on the PnP bus; the 8250 driver's
    // spare nodes with nothing behind them sit under its platform device.
    const std::string portFolder =
        type != 0 ? std::string(kPnpBus) + "/00:0" + name.substr(name.size() - 1) : std::string(kPlatformUarts);
    if (type != 0) AddDriver(portFolder, "pnp", "serial");
    else AddDriver(portFolder, "platform", "serial8250");
    AddTtyClassDevice(portFolder, name);
    const std::string ttyFolder = portFolder + "/tty/" + name;
    // The type file sits in the tty node folder; e.g. .../tty/ttyS0/type holds "4".
    WriteFile(ttyFolder + "/type", std::to_string(type) + "\n");
}

void SysfsFixture::AddUsbSerial(const std::string& name, const UsbStrings& usb, const std::string& driver, bool byId) {
    // Each USB device takes the next port number; the first is usb1/1-1, with interface 1-1:1.0.
    const std::string usbDevice = std::string(kUsbController) + "/1-" + std::to_string(++m_usbPorts);
    WriteFile(usbDevice + "/idVendor", "0403\n");
    WriteFile(usbDevice + "/idProduct", "6001\n");
    WriteFile(usbDevice + "/manufacturer", usb.manufacturer + "\n");
    WriteFile(usbDevice + "/product", usb.product + "\n");
    // No serial file is written when the serial string is empty.
    if (!usb.serial.empty()) WriteFile(usbDevice + "/serial", usb.serial + "\n");
    AddDriver(usbDevice, "usb", "usb");
    const std::string interface = usbDevice + "/1-" + std::to_string(m_usbPorts) + ":1.0";
    WriteFile(interface + "/bInterfaceClass", "ff\n");
    AddDriver(interface, "usb", driver);
    // A port folder named after the tty sits between the interface and the tty node, and it has
    // its own usb-serial driver link.
    const std::string portFolder = interface + "/" + name;
    AddDriver(portFolder, "usb-serial", driver);
    AddTtyClassDevice(portFolder, name);
    if (byId) {
        // From dev/serial/by-id, ../../name points at dev/name; e.g. {"FTDI", "FT232R USB UART",
        // "A50285BI"} gives usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0, with the serial left
        // unchanged by IdPart.
        Link("dev/serial/by-id/usb-" + IdPart(usb.manufacturer) + "_" + IdPart(usb.product) + "_" + usb.serial +
                 "-if00-port0",
             "../../" + name);
    }
}

void SysfsFixture::AddUsbAcm(const std::string& name, const UsbStrings& usb) {
    const std::string usbDevice = std::string(kUsbController) + "/1-" + std::to_string(++m_usbPorts);
    WriteFile(usbDevice + "/idVendor", "2341\n");
    WriteFile(usbDevice + "/idProduct", "0043\n");
    WriteFile(usbDevice + "/manufacturer", usb.manufacturer + "\n");
    WriteFile(usbDevice + "/product", usb.product + "\n");
    if (!usb.serial.empty()) WriteFile(usbDevice + "/serial", usb.serial + "\n");
    AddDriver(usbDevice, "usb", "usb");
    const std::string interface = usbDevice + "/1-" + std::to_string(m_usbPorts) + ":1.0";
    WriteFile(interface + "/bInterfaceClass", "02\n");
    AddDriver(interface, "usb", "cdc_acm");
    // The tty node sits directly under the interface, with no port folder in between.
    AddTtyClassDevice(interface, name);
}

// An empty port folder selects the virtual branch of AddTtyClassDevice.
void SysfsFixture::AddVirtualTerminal(const std::string& name) { AddTtyClassDevice({}, name); }

} // namespace sltx::test
