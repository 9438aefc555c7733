// The simulated camera on a pseudo-terminal, seen from a serial client: the
// test fixture, the sltx-camsim program and the libclsersim.so library.

#include <gtest/gtest.h>

#include "PtyClient.h"
#include "comm/CCameraComm.h"
#include "support/SimulatedCamera.h"

namespace sltx::test {
namespace {

using std::chrono::milliseconds;

TEST(SimulatedCamera, AnswersRegisterExchangesOnItsPty) {
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    EXPECT_EQ(camera.SlavePath().rfind("/dev/pts/", 0), 0u) << camera.SlavePath();

    PtyClient client(camera.SlavePath());
    ASSERT_TRUE(client.IsOpen());
    // Write shutter speed 10, then read register 7 back after setting it in memory.
    EXPECT_EQ(client.Exchange("01FF01080A0000", false), (std::vector<uint8_t>{ctl::kAck, ctl::kAck}));
    EXPECT_EQ(camera.Register(sim::area::kCommon, 0x08), 10u);
    camera.SetRegister(sim::area::kCommon, 0x0A, 0x1234);
    EXPECT_EQ(ReplyData(client.Exchange("01FF810A000000", true)), "123400");
    EXPECT_TRUE(camera.WaitForPayloads(2, milliseconds(1000)));
    EXPECT_EQ(camera.Payloads(), (std::vector<std::string>{"01FF01080A0000", "01FF810A000000"}));
}

TEST(SimulatedCamera, FaultOptionsChangeWhileRunning) {
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    PtyClient client(camera.SlavePath());
    camera.WithSimulator([](sim::CameraSimulator& s) { s.Options().nakEnq = true; });
    ASSERT_TRUE(client.Write(std::string(1, static_cast<char>(ctl::kEnq))));
    EXPECT_EQ(client.Read(1, milliseconds(1000)), std::vector<uint8_t>{ctl::kNak});
}

TEST(SimulatedCamera, StopsCleanlyWithAClientStillAttached) {
    auto camera = std::make_unique<SimulatedCamera>();
    PtyClient client(camera->SlavePath());
    ASSERT_TRUE(client.Write(std::string(1, static_cast<char>(ctl::kEnq))));
    camera.reset();   // joins the serving thread
    SUCCEED();
}

} // namespace
} // namespace sltx::test
