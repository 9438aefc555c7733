// A camera shared over the network with the Debian ser2net daemon: the
// simulated camera on a pseudo-terminal, ser2net on 127.0.0.1 in front of it,
// and the program on rfc2217:// and tcp://. The same exchanges as straight
// on the pseudo-terminal, the far line speed set through the network, a
// server that goes away and one that is not there.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "camera/CameraSession.h"
#include "camera/RegisterIndex.h"
#include "platform/ChannelOpener.h"
#include "sim/Ser2netProcess.h"
#include "support/ResultCodes.h"
#include "support/SimulatedCamera.h"
#include "support/TestTimeouts.h"

namespace {

using sltx::test::FastTimeouts;
using sltx::test::Changed;
using sltx::sim::Ser2netProcess;
using sltx::test::SimulatedCamera;
using Clock = std::chrono::steady_clock;

// A failed exchange on a dropped connection ends at once; far below the
// protocol's own bounds.
constexpr long long kQuickFailureMs = 1000;

// ser2net lets go of the device a moment after a client leaves.
constexpr auto kReleaseWait = std::chrono::seconds(5);

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

speed_t LineSpeedOf(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? cfgetospeed(&t) : 0;
}

std::array<int32_t, sltx::reg::kCount> ValuesOf(const CameraSession& data) {
    std::array<int32_t, sltx::reg::kCount> values{};
    for (int i = 0; i < sltx::reg::kCount; ++i) values[i] = data.Values().GetValue(i);
    return values;
}

// Every byte each way, as the trace hook saw it.
struct Trace {
    std::vector<uint8_t> sent;
    std::vector<uint8_t> received;
};

class Ser2netTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_camera.IsRunning()) << m_camera.Error();
        ASSERT_TRUE(m_server.IsRunning()) << m_server.Error();
    }
    CameraSession& Open(CameraSession& data, const std::string& name, int32_t baud) {
        data.Connection().SetTimeouts(FastTimeouts());
        EXPECT_TRUE(m_server.WaitUntilDeviceReleased(kReleaseWait));
        const sltx::Status opened = data.Connection().OpenDevice(name, baud);
        EXPECT_EQ(opened.code, 0) << name << ": " << opened.Message() << " " << opened.cause;
        return data;
    }

    SimulatedCamera m_camera;
    Ser2netProcess m_server{m_camera.SlavePath()};
};

TEST_F(Ser2netTest, ReadAllOverRfc2217ReadsTheCameraAndSetsTheFarLineSpeed) {
    CameraSession straight;
    Open(straight, m_camera.SlavePath(), 9600);
    ASSERT_EQ(straight.ReadAll().status.code, 0);
    straight.Connection().Close();

    for (const auto& [baud, speed] : {std::pair{115200, B115200}, std::pair{9600, B9600}}) {
        SCOPED_TRACE(baud);
        CameraSession remote;
        Open(remote, m_server.Rfc2217Name(), baud);
        EXPECT_EQ(LineSpeedOf(m_camera.SlavePath()), speed);
        ASSERT_EQ(remote.ReadAll().status.code, 0);
        EXPECT_EQ(ValuesOf(remote), ValuesOf(straight));
        EXPECT_EQ(Changed(remote.ReadRegister(sltx::reg::kCount - 2)), 0);   // a single get as well
    }
}

// A camera that stops answering behind a server is a silent camera, not a
// lost line: the read times out with code 5 on both kinds of name and the
// connection stays for the next exchange.
TEST_F(Ser2netTest, ASilentCameraBehindAServerTimesOutAndKeepsTheConnection) {
    for (const std::string& name : {m_server.Rfc2217Name(), m_server.RawName()}) {
        SCOPED_TRACE(name);
        CameraSession remote;
        Open(remote, name, 9600);
        m_camera.WithSimulator([](sltx::sim::CameraSimulator& s) { s.Options().silent = true; });
        EXPECT_EQ(Changed(remote.ReadRegister(sltx::reg::kGainLevel)), -sltx::status::kTimeout);
        EXPECT_TRUE(remote.Connection().IsPortOpen());
        EXPECT_FALSE(remote.Connection().IsLineLost());
        m_camera.WithSimulator([](sltx::sim::CameraSimulator& s) { s.Options().silent = false; });
        EXPECT_EQ(Changed(remote.ReadRegister(sltx::reg::kGainLevel)), 0);
    }
}

TEST_F(Ser2netTest, WriteAllSendsTheSameMessagesOverBothKindsOfServerAsStraight) {
    CameraSession source;
    Open(source, m_camera.SlavePath(), 9600);
    ASSERT_EQ(source.ReadAll().status.code, 0);
    m_camera.ClearPayloads();
    ASSERT_EQ(source.WriteAll().status.code, 0);
    const std::vector<std::string> straight = m_camera.Payloads();
    ASSERT_EQ(straight.size(), 36u);
    source.Connection().Close();

    for (const std::string& name : {m_server.RawName(), m_server.Rfc2217Name()}) {
        SCOPED_TRACE(name);
        CameraSession remote;
        Open(remote, name, 9600);
        for (int i = 0; i < sltx::reg::kCount; ++i) remote.Values().SetValue(i, source.Values().GetValue(i));
        m_camera.ClearPayloads();
        ASSERT_EQ(remote.WriteAll().status.code, 0);
        EXPECT_EQ(m_camera.Payloads(), straight);
    }
}

TEST_F(Ser2netTest, TheByteTraceShowsTheCamerasBytesOnlyNotTheTelnetStream) {
    const auto traceOf = [this](const std::string& name) {
        Trace trace;
        CameraSession data;
        data.Connection().SetTrace([&trace](bool sent, const uint8_t* bytes, size_t count) {
            (sent ? trace.sent : trace.received).insert((sent ? trace.sent : trace.received).end(), bytes,
                                                        bytes + count);
        });
        Open(data, name, 115200);
        EXPECT_GE(Changed(data.ReadRegister(3)), 0);
        EXPECT_GE(Changed(data.WriteRegister(3, data.Values().GetValue(3))), 0);
        return trace;
    };
    const Trace straight = traceOf(m_camera.SlavePath());
    ASSERT_FALSE(straight.received.empty());
    for (const std::string& name : {m_server.Rfc2217Name(), m_server.RawName()}) {
        SCOPED_TRACE(name);
        const Trace remote = traceOf(name);
        EXPECT_EQ(remote.sent, straight.sent);
        EXPECT_EQ(remote.received, straight.received);
    }
}

TEST_F(Ser2netTest, AServerStoppedDuringReadAllIsALostChannelReportedAtOnce) {
    CameraSession data;
    Open(data, m_server.Rfc2217Name(), 115200);
    std::thread stopper([this] {
        m_camera.WaitForPayloads(10, std::chrono::seconds(10));
        m_server.Kill();
    });
    const auto start = Clock::now();
    const RegisterRunResult result = data.ReadAll();
    stopper.join();
    EXPECT_EQ(result.status.code, sltx::status::kIoError);
    EXPECT_GE(result.failedIndex, 0);
    EXPECT_LT(MsSince(start), 10000 + kQuickFailureMs);

    // The next exchange opens the same name again, as after an unplugged
    // adapter; with no server there it fails at once with the open error.
    EXPECT_TRUE(data.Connection().IsLineLost());
    const auto again = Clock::now();
    EXPECT_EQ(Changed(data.ReadRegister(5)), -sltx::status::kCannotOpenPort);
    EXPECT_LT(MsSince(again), kQuickFailureMs);

    // A server that comes back is used again after the channel is reopened.
    Ser2netProcess back(m_camera.SlavePath());
    ASSERT_TRUE(back.IsRunning()) << back.Error();
    ASSERT_EQ(data.Connection().OpenDevice(back.Rfc2217Name(), 115200).code, 0);
    EXPECT_EQ(Changed(data.ReadRegister(5)), 0);
}

TEST(Ser2netAbsent, NoServerFailsTheOpenWithCodeFourWithinTheConnectBound) {
    // Nothing listens on a just-freed port: refused at once.
    const uint16_t closed = Ser2netProcess::FreePort();
    // A listener whose queue is full: the connection is never completed, so
    // only the connect time-out ends the wait.
    const int full = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(full, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(full, 0), 0);
    ASSERT_EQ(::getsockname(full, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t stalled = ntohs(address.sin_port);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        const int f = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(f);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    struct Case {
        std::string name;
        long long atMostMs;
    };
    const long long connectBound = sltx::kServerConnectWaitMs + 500;
    const Case cases[] = {
        {"rfc2217://127.0.0.1:" + std::to_string(closed), kQuickFailureMs},
        {"tcp://127.0.0.1:" + std::to_string(closed), kQuickFailureMs},
        {"rfc2217://127.0.0.1:" + std::to_string(stalled), connectBound},
        {"rfc2217://127.0.0.1", kQuickFailureMs},            // no port
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraConnection data;
        const auto start = Clock::now();
        EXPECT_EQ(data.OpenDevice(c.name, 115200).code, sltx::status::kCannotOpenPort);
        EXPECT_LE(MsSince(start), c.atMostMs);
        EXPECT_FALSE(data.IsPortOpen());
    }
    for (int f : fillers) ::close(f);
    ::close(full);
}

} // namespace
