// The protocol against the camera simulator over both channels: sltx-camsim
// spawned on a pseudo-terminal, and libclsersim.so through the Camera Link
// path with its options in SLTX_CAMSIM. Each behaviour runs on both.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "comm/CameraConnection.h"
#include "sim/CamsimProcess.h"
#include "support/SimulatedCamera.h"
#include "support/TestTimeouts.h"

namespace {

using sltx::test::SimulatedCamera;

// sltx-camsim options from a string of words; the simulator also ends when
// the test closes its standard input.
std::vector<std::string> CamsimOptions(const std::string& options) {
    std::vector<std::string> args = {"--exit-on-stdin-close"};
    std::istringstream words(options);
    for (std::string w; words >> w;) {
        args.push_back(w);
    }
    return args;
}

enum class Channel { Pty, CameraLink };

// One camera with the given simulator options on the chosen channel.
class SimulatorChannel {
public:
    SimulatorChannel(Channel channel, const std::string& options) : m_channel(channel) {
        comm.SetTimeouts(sltx::test::FastTimeouts());
        if (channel == Channel::Pty) {
            m_opened = m_child.Start(SimulatedCamera::CamsimProgramPath(), CamsimOptions(options)) &&
                       comm.OpenDevice(m_child.Path(), 115200).Ok();
        } else {
            setenv("SLTX_CAMSIM", options.c_str(), 1);
            m_opened = comm.OpenCameraLink(SimulatedCamera::CameraLinkLibraryPath()).status.Ok() &&
                       comm.IsCameraLinkOpen();
            unsetenv("SLTX_CAMSIM");
        }
    }
    bool Opened() const { return m_opened; }
    CameraConnection comm;

private:
    Channel m_channel;
    sltx::sim::CamsimProcess m_child;
    bool m_opened = false;
};

class SimulatorProtocol : public ::testing::TestWithParam<Channel> {};

// Register 7 of the table: common area, address 0A, two bytes wide.
constexpr uint8_t kAddress = 0x0A;
constexpr int32_t kMinimum = 0;
constexpr int32_t kMaximum = 65535;

TEST_P(SimulatorProtocol, WrittenRegistersReadBackInTheirByteOrder) {
    SimulatorChannel camera(GetParam(), "");
    ASSERT_TRUE(camera.Opened());
    CameraConnection& comm = camera.comm;
    for (int32_t value : {0x1234, 1088, 0, 65535}) {
        EXPECT_EQ(comm.WriteRegister(0x00, 0xFF, 0x01, kAddress, kMinimum, kMaximum, value).code, 0);
        const sltx::Result<int32_t> back = comm.ReadRegister(0x00, 0xFF, 0x81, kAddress, kMinimum, kMaximum);
        EXPECT_EQ(back.Code(), 0);
        EXPECT_EQ(back.value, value);
    }
    // The information area starts with the vendor name, first character in the low byte.
    const sltx::Result<int32_t> info = comm.ReadRegister(0x00, 0xFF, 0x90, 0x00, 0, 65535);
    EXPECT_EQ(info.Code(), 0);
    EXPECT_EQ(info.value, 'N' + 256 * 'O');
}

TEST_P(SimulatorProtocol, FaultsEndWithTheirStatusCodes) {
    struct Case {
        const char* options;
        int32_t result;
    };
    const Case cases[] = {
        {"--nak-enq", -20},
        {"--nak-frame", -20},
        {"--silent", -5},
        {"--corrupt-replies 2", 0},
        // The camera repeats its reply after the fourth NAK too. That repetition
        // must not meet the next attempt's ENQ, even when a paced line delivers
        // it after the purge: the fifth reply is good, the second attempt reads it.
        {"--corrupt-replies 4", 0},
        {"--corrupt-replies 4 --pace 9600", 0},
        {"--corrupt-replies 50", -25},
        {"--corrupt-replies 50 --pace 9600", -25},
        {"--non-hex", -24},
        {"--noise 5", 0},
        {"--short-replies", -5},
    };
    for (const Case& c : cases) {
        SimulatorChannel camera(GetParam(), c.options);
        ASSERT_TRUE(camera.Opened()) << c.options;
        const sltx::Result<int32_t> read = camera.comm.ReadRegister(0x00, 0xFF, 0x81, kAddress, kMinimum, kMaximum);
        EXPECT_EQ(-read.Code(), c.result) << c.options;
        if (c.result != 0) {
            EXPECT_EQ(read.value, 0) << c.options;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothChannels, SimulatorProtocol, ::testing::Values(Channel::Pty, Channel::CameraLink),
                         [](const ::testing::TestParamInfo<Channel>& info) {
                             return info.param == Channel::Pty ? std::string("Camsim") : std::string("ClSerSim");
                         });

} // namespace
