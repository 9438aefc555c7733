#pragma once
// A throw-away sysfs and /dev tree laid out as the kernel and udev lay them
// out, for port discovery without real devices: class/tty entries are
// relative links into devices/, each port device has "driver" and
// "subsystem" links, USB devices carry their string attributes, and
// dev/serial/by-id links point at the nodes. The tree is removed by the
// destructor.
//
//   SysfsFixture tree;
//   tree.AddUart("ttyS0", 4);      // a 16550A behind the node
//   tree.AddUsbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "ftdi_sio");
//   SerialPortDiscovery::List(tree.Roots());

#include <string>

#include "platform/SerialPortDiscovery.h"

namespace sltx::test {

struct UsbStrings {
    std::string manufacturer;
    std::string product;
    std::string serial;
};

class SysfsFixture {
public:
    SysfsFixture();
    ~SysfsFixture();
    SysfsFixture(const SysfsFixture&) = delete;
    SysfsFixture& operator=(const SysfsFixture&) = delete;

    const std::string& Root() const { return m_root; }
    std::string SysRoot() const { return m_root + "/sys"; }
    std::string DevRoot() const { return m_root + "/dev"; }
    SysfsRoots Roots() const { return {SysRoot(), DevRoot()}; }

    // A legacy UART port of the 8250 driver; type 0 means no UART behind it.
    void AddUart(const std::string& name, int type);
    // A USB serial adapter (usb-serial driver such as ftdi_sio) with a by-id
    // link "usb-<manufacturer>_<product>_<serial>-if00-port0" when byId is set.
    void AddUsbSerial(const std::string& name, const UsbStrings& usb, const std::string& driver, bool byId = true);
    // A USB modem-class port (cdc_acm), no by-id link.
    void AddUsbAcm(const std::string& name, const UsbStrings& usb);
    // A virtual terminal: a class entry without a device link.
    void AddVirtualTerminal(const std::string& name);

    // Writes a file (and its folders) below the root; path relative to the root.
    void WriteFile(const std::string& relative, const std::string& text) const;
    // A symbolic link at relative (below the root) with the given target text.
    void Link(const std::string& relative, const std::string& target) const;

private:
    // The tty class device below a port device folder, with its class link.
    void AddTtyClassDevice(const std::string& portFolder, const std::string& name) const;
    void AddDriver(const std::string& deviceFolder, const std::string& bus, const std::string& driver) const;

    std::string m_root;
    int m_usbPorts = 0;
};

} // namespace sltx::test
