// The COM side of the transport over pseudo-terminals: port numbers and
// device paths, exclusive open, line settings, deadlines and hang-ups.

#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "comm/CameraConnection.h"
#include "platform/SerialDevice.h"
#include "support/ScriptedPeer.h"

namespace {

using sltx::test::ScriptedPeer;
using Clock = std::chrono::steady_clock;

// Whole milliseconds since start on the steady clock, so wall-clock changes cannot skew the timing
// checks.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Gives tests a look at the open device's settings.
class InspectableComm : public CameraConnection {
public:
    // Reads the settings of the open channel's descriptor, so call it only after a successful
    // open. If tcgetattr fails, the result stays zeroed.
    termios Settings() const {
        termios t{};
        tcgetattr(m_channel->Fd(), &t);
        return t;
    }
};

TEST(Transport, PortNumbersMapToDevicePaths) {
    // Clears any inherited SLTX_COM4 so it cannot override the resolver.
    unsetenv("SLTX_COM4");
    // With no resolver entry, port n maps to /dev/ttyS(n-1): port 1 gives ttyS0 and port 3 gives
    // ttyS2. Port 0 gives an empty path.
    EXPECT_EQ(CameraConnection::DevicePathForPort(1), "/dev/ttyS0");
    EXPECT_EQ(CameraConnection::DevicePathForPort(0), "");
    const CameraConnection::PortPathResolver resolver = [](int32_t port) {
        return port == 4 ? std::string("/dev/ttyUSB0") : "";
    };
    EXPECT_EQ(CameraConnection::DevicePathForPort(4, resolver), "/dev/ttyUSB0");
    EXPECT_EQ(CameraConnection::DevicePathForPort(3, resolver), "/dev/ttyS2");
    setenv("SLTX_COM4", "/dev/pts/77", 1);
    // The SLTX_COM4 variable takes precedence over the resolver's path.
    EXPECT_EQ(CameraConnection::DevicePathForPort(4, resolver), "/dev/pts/77");
    unsetenv("SLTX_COM4");
}

TEST(Transport, OutOfRangePortsFailWithCodeTwoAfterClosingTheOpenPort) {
    ScriptedPeer peer;
    CameraConnection comm;
    for (int32_t port : {11, -1, 1000}) {
        // Reopens before each try, so every out-of-range port is refused while a port is open and
        // must leave it closed.
        ASSERT_EQ(comm.OpenDevice(peer.SlavePath(), 9600).code, 0);
        EXPECT_EQ(comm.OpenPort(port, 9600).code, 2) << port;
        EXPECT_FALSE(comm.IsPortOpen());
    }
}

TEST(Transport, MissingDevicesFailWithCodeFour) {
    CameraConnection comm;
    setenv("SLTX_COM5", "/nonexistent/tty", 1);
    EXPECT_EQ(comm.OpenPort(5, 9600).code, 4);
    // Port() keeps the requested number even when the open fails.
    EXPECT_EQ(comm.Port(), 5);
    unsetenv("SLTX_COM5");
    EXPECT_EQ(comm.OpenPort(0, 9600).code, 4);   // port 0 names no device
    EXPECT_EQ(comm.Port(), 0);
    EXPECT_EQ(comm.OpenDevice("/dev/null", 9600).code, 4);   // not a serial line
    EXPECT_FALSE(comm.IsPortOpen());
}

TEST(Transport, HeldDeviceCannotBeOpenedTwice) {
    ScriptedPeer peer;
    CameraConnection holder;
    CameraConnection other;
    ASSERT_EQ(holder.OpenDevice(peer.SlavePath(), 115200).code, 0);
    // A device held by one connection refuses a second opener with code 4 until the holder closes.
    EXPECT_EQ(other.OpenDevice(peer.SlavePath(), 115200).code, 4);
    EXPECT_FALSE(other.IsPortOpen());
    holder.Close();
    EXPECT_EQ(other.OpenDevice(peer.SlavePath(), 115200).code, 0);
}

TEST(Transport, OpenPortSetsRawEightBitsNoParityOneStopBitNoFlowControl) {
    ScriptedPeer peer;
    setenv("SLTX_COM3", peer.SlavePath().c_str(), 1);
    InspectableComm comm;
    ASSERT_EQ(comm.OpenPort(3, 115200).code, 0);
    // The variable is only needed for the path lookup during OpenPort, so it is cleared at once.
    unsetenv("SLTX_COM3");
    EXPECT_EQ(comm.Port(), 3);
    const termios t = comm.Settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B115200));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ISIG | ECHO), 0u);   // ETX and NAK are plain data
    // VMIN and VTIME of 0 make a read return at once with whatever has arrived.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(Transport, LineSettingsThatDoNotTakeLeaveThePortClosed) {
    ScriptedPeer peer;
    setenv("SLTX_COM2", peer.SlavePath().c_str(), 1);
    CameraConnection comm;
    // termios has no 1.5 stop bits; a pseudo-terminal keeps no parity; 12345 is no baud rate.
    EXPECT_EQ(comm.OpenPort(2, 9600, 8, sltx::line::kOneAndHalfStopBits, 0).code, 5);
    EXPECT_FALSE(comm.IsPortOpen());
    EXPECT_EQ(comm.OpenPort(2, 9600, 8, 0, sltx::line::kEvenParity).code, 5);
    EXPECT_FALSE(comm.IsPortOpen());
    EXPECT_EQ(comm.OpenPort(2, 12345).code, 5);
    EXPECT_FALSE(comm.IsPortOpen());
    EXPECT_EQ(comm.OpenPort(2, 9600, 8, sltx::line::kTwoStopBits, 0).code, 0);
    unsetenv("SLTX_COM2");
}

TEST(Transport, ByteOperationsCheckCountAndOpenPort) {
    CameraConnection comm;
    uint8_t byte = 0;
    // A valid count with no port open gives code 3. A zero or negative count gives 6 even on a
    // closed port, so the count is checked first.
    EXPECT_EQ(comm.WriteBytes(&byte, 1, 10).Code(), 3);
    EXPECT_EQ(comm.ReadBytes(&byte, 1, 10).Code(), 3);
    EXPECT_EQ(comm.Purge(sltx::proto::kPurgeBoth).code, 3);
    EXPECT_EQ(comm.WriteBytes(&byte, 0, 10).Code(), 6);
    EXPECT_EQ(comm.ReadBytes(&byte, -1, 10).Code(), 6);
    ScriptedPeer peer;
    ASSERT_EQ(comm.OpenDevice(peer.SlavePath(), 9600).code, 0);
    EXPECT_EQ(comm.ReadBytes(&byte, 0, 10).Code(), 6);
}

TEST(Transport, ReadKeepsWhatCameBeforeTheDeadlineAndFailsWithTimeOut) {
    ScriptedPeer peer;
    peer.Say("12345");
    peer.Start();
    CameraConnection comm;
    ASSERT_EQ(comm.OpenDevice(peer.SlavePath(), 9600).code, 0);
    uint8_t buffer[10] = {};
    const auto start = Clock::now();
    // Five of the nine requested bytes arrive. The bounds expect the wait to cover 9 × 30 = 270
    // ms, yet still finish well under 2 s.
    EXPECT_EQ(comm.ReadBytes(buffer, 9, 30).Code(), 5);
    const long long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 270);
    EXPECT_LT(elapsed, 2000);
    // The bytes that arrived before the deadline remain in the buffer.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "12345");
}

TEST(Transport, HungUpLineEndsReadsAndWritesAtOnceWithAnIoError) {
    ScriptedPeer peer;
    CameraConnection comm;
    ASSERT_EQ(comm.OpenDevice(peer.SlavePath(), 9600).code, 0);
    peer.HangUp();
    uint8_t byte = 0;
    const auto start = Clock::now();
    // After a hang-up, reads and writes return code 11 in under a second, far short of the 3000
    // given.
    EXPECT_EQ(comm.ReadBytes(&byte, 1, 3000).Code(), 11);
    EXPECT_LT(MsSince(start), 1000);
    const sltx::Result<int32_t> written = comm.WriteBytes(&byte, 1, 3000);
    EXPECT_EQ(written.value, 0);
    EXPECT_EQ(written.Code(), 11);
    EXPECT_LT(MsSince(start), 1000);
}

TEST(Transport, PurgeDropsReceivedBytesButLetsSentBytesLeave) {
    ScriptedPeer peer;
    peer.Say("stale");
    peer.Start();
    CameraConnection comm;
    ASSERT_EQ(comm.OpenDevice(peer.SlavePath(), 9600).code, 0);
    // Gives "stale" time to arrive, so the purge has received bytes to drop.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint8_t sent[] = {'A', 'C', 'K'};
    const sltx::Result<int32_t> written = comm.WriteBytes(sent, 3, 100);
    ASSERT_TRUE(written.Ok());
    ASSERT_EQ(written.value, 3);
    EXPECT_EQ(comm.Purge(sltx::proto::kPurgeBoth).code, 0);
    uint8_t byte = 0;
    // Nothing remains to read after the purge, so the read times out with 5. The peer still gets
    // the ACK written before it.
    EXPECT_EQ(comm.ReadBytes(&byte, 1, 20).Code(), 5);
    EXPECT_EQ(peer.Finish(), "ACK");
}

} // namespace
