// Port discovery on fixture trees laid out as the kernel and udev lay them
// out: which tty entries count as serial ports, what is known about each,
// and how device names are matched through links.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/SerialPortDiscovery.h"
#include "support/SysfsFixture.h"

namespace {

using sltx::SerialPortDiscovery;
using sltx::SerialPortInfo;
using sltx::SysfsRoots;
using sltx::test::SysfsFixture;

constexpr int kType16550A = 4;
const char* const kFtdiById = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

// The machine of the issue: a 16550A, an 8250 node with no UART behind it, an
// FTDI adapter with its by-id link, a modem-class adapter and virtual terminals.
void BuildTypicalMachine(SysfsFixture& tree) {
    tree.AddUart("ttyS0", kType16550A);
    tree.AddUart("ttyS1", 0);
    tree.AddUsbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "ftdi_sio");
    tree.AddUsbAcm("ttyACM0", {"Arduino (www.arduino.cc)", "Uno", "85736323838351F0E1E1"});
    for (const char* vt : {"console", "tty", "tty0", "tty1", "ttyprintk"}) tree.AddVirtualTerminal(vt);
}

TEST(SerialPortDiscovery, ListsExactlyThePortsWithHardwareBehindThem) {
    SysfsFixture tree;
    BuildTypicalMachine(tree);
    const std::vector<SerialPortInfo> ports = SerialPortDiscovery::List(tree.Roots());

    ASSERT_EQ(ports.size(), 3u);
    const SerialPortInfo& acm = ports[0];
    const SerialPortInfo& uart = ports[1];
    const SerialPortInfo& ftdi = ports[2];

    EXPECT_EQ(acm.name, "ttyACM0");
    EXPECT_EQ(acm.device, tree.DevRoot() + "/ttyACM0");
    EXPECT_EQ(acm.driver, "cdc_acm");
    EXPECT_EQ(acm.byId, "");
    EXPECT_EQ(acm.description, "Arduino (www.arduino.cc) Uno 85736323838351F0E1E1");

    EXPECT_EQ(uart.name, "ttyS0");
    EXPECT_EQ(uart.driver, "serial");
    EXPECT_EQ(uart.description, "16550A UART");
    EXPECT_EQ(uart.manufacturer, "");

    EXPECT_EQ(ftdi.name, "ttyUSB0");
    EXPECT_EQ(ftdi.device, tree.DevRoot() + "/ttyUSB0");
    EXPECT_EQ(ftdi.driver, "ftdi_sio");
    EXPECT_EQ(ftdi.manufacturer, "FTDI");
    EXPECT_EQ(ftdi.product, "FT232R USB UART");
    EXPECT_EQ(ftdi.serial, "A50285BI");
    EXPECT_EQ(ftdi.description, "FTDI FT232R USB UART A50285BI");
    EXPECT_EQ(ftdi.byId, tree.DevRoot() + "/serial/by-id/" + kFtdiById);
    EXPECT_EQ(ftdi.StableName(), ftdi.byId);
    EXPECT_EQ(uart.StableName(), uart.device);
}

TEST(SerialPortDiscovery, OddTreesGiveWhatCanBeKnownAndNeverFail) {
    {   // no sysfs at all: nothing, no failure
        SysfsRoots roots{"/nonexistent/sltx-sys", "/nonexistent/sltx-dev"};
        EXPECT_TRUE(SerialPortDiscovery::List(roots).empty());
    }
    SysfsFixture tree;
    // An adapter without a serial number and without a by-id link, whose
    // product string carries control bytes and runs far too long.
    tree.AddUsbSerial("ttyUSB1", {"Prolific", "USB-Serial\x01\x1b" + std::string(400, 'x'), ""}, "pl2303", false);
    // A legacy node whose type cannot be read counts as empty.
    tree.AddUart("ttyS2", kType16550A);
    std::filesystem::remove(tree.SysRoot() + "/devices/pnp0/00:02/tty/ttyS2/type");
    // A by-id link pointing nowhere and one looping on itself attach to nothing.
    tree.Link("dev/serial/by-id/usb-gone-if00-port0", "../../ttyUSB9");
    tree.Link("dev/serial/by-id/usb-loop-if00-port0", "usb-loop-if00-port0");

    const auto ports = SerialPortDiscovery::List(tree.Roots());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name, "ttyUSB1");
    EXPECT_EQ(ports[0].byId, "");
    EXPECT_EQ(ports[0].driver, "pl2303");
    EXPECT_EQ(ports[0].description.rfind("Prolific USB-Serial??xxx", 0), 0u) << ports[0].description;
    EXPECT_LE(ports[0].product.size(), 128u);
    EXPECT_NE(ports[0].description.back(), ' ');
}

TEST(SerialPortDiscovery, MatchesDeviceNamesThroughLinksInsideTheMovedDevRoot) {
    SysfsFixture tree;
    BuildTypicalMachine(tree);
    tree.Link("dev/serial/by-id/absolute-link", "/dev/ttyUSB0");   // udev rules may write absolute targets
    tree.Link("dev/camera", "serial/by-id/absolute-link");         // a link to a link
    tree.Link("dev/loop-a", "loop-b");
    tree.Link("dev/loop-b", "loop-a");
    const SysfsRoots roots = tree.Roots();
    const std::string byId = tree.DevRoot() + "/serial/by-id/" + kFtdiById;

    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {byId, "/dev/ttyUSB0", true},
        {byId, tree.DevRoot() + "/ttyUSB0", true},
        {"/dev/camera", "/dev/ttyUSB0", true},
        {tree.DevRoot() + "/serial/by-id/absolute-link", byId, true},
        {byId, "/dev/ttyS0", false},
        {"/dev/ttyS0", "/dev/ttyS0", true},
        {"/dev/loop-a", "/dev/ttyUSB0", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SerialPortDiscovery::SameDevice(c.a, c.b, roots), c.same) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(SerialPortDiscovery::Exists("/dev/camera", roots));
    EXPECT_TRUE(SerialPortDiscovery::Exists(byId, roots));
    EXPECT_FALSE(SerialPortDiscovery::Exists("/dev/ttyUSB7", roots));
    EXPECT_FALSE(SerialPortDiscovery::Exists("/dev/loop-a", roots));
    EXPECT_FALSE(SerialPortDiscovery::Exists("", roots));
}

TEST(SerialPortDiscovery, RootsComeFromTheEnvironment) {
    SysfsFixture tree;
    BuildTypicalMachine(tree);
    setenv("SLTX_SYSFS_ROOT", tree.SysRoot().c_str(), 1);
    setenv("SLTX_DEV_ROOT", tree.DevRoot().c_str(), 1);
    const auto ports = SerialPortDiscovery::List();
    unsetenv("SLTX_SYSFS_ROOT");
    unsetenv("SLTX_DEV_ROOT");
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[2].device, tree.DevRoot() + "/ttyUSB0");
    const SysfsRoots system = SysfsRoots::FromEnvironment();
    EXPECT_EQ(system.sys, "/sys");
    EXPECT_EQ(system.dev, "/dev");
}

} // namespace
