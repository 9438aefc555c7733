// The soak's oracle: the camera's true values read from a copy of the
// simulator must be what a sound read through the program gives, and taking
// them must not disturb the camera under test.

#include <gtest/gtest.h>

#include "bench/soak/CameraTruth.h"
#include "camera/CameraSession.h"
#include "sim/CameraSimulator.h"
#include "support/SimulatedCamera.h"
#include "support/TestTimeouts.h"

namespace {

using sltx::test::SimulatedCamera;
namespace area = sltx::sim::area;

TEST(CameraTruth, MatchesASoundReadAllAndLeavesTheCameraAlone) {
    sltx::sim::SimOptions options;
    options.factoryPolls = 3;
    SimulatedCamera camera(options);
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    // Values away from the defaults in each kind of row: one-byte and two-byte
    // common registers, the information area.
    camera.SetRegister(area::kCommon, 0x08, 0x7B);
    camera.SetRegister(area::kCommon, 0x0A, 0x1234);
    camera.SetRegister(area::kInfo, 0x03, 0x4142);

    CameraSession program;
    program.Connection().SetTimeouts(sltx::test::FastTimeouts());
    ASSERT_TRUE(program.Connection().OpenDevice(camera.SlavePath(), 9600).Ok());
    const RegisterRunResult read = program.ReadAll();
    ASSERT_TRUE(read.Ok()) << read.status.Message();
    const sltx::soak::RegisterSnapshot truth = sltx::soak::CameraTruth::Snapshot(camera);
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        EXPECT_EQ(truth[static_cast<size_t>(i)], program.Values().GetValue(i)) << "row " << i;
    }

    // A running factory reset counts down on the camera's reads only.
    const sltx::Result<bool> started = program.WriteRegister(sltx::reg::kFactorySet, 1);
    ASSERT_TRUE(started.Ok()) << started.status.Message();
    const sltx::sim::SimStats before = camera.Stats();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sltx::soak::CameraTruth::Snapshot(camera)[sltx::reg::kFactorySet], 1);
    }
    EXPECT_EQ(camera.Register(area::kCommon, 0x45), 1u);
    EXPECT_EQ(camera.Stats().frames, before.frames);
    EXPECT_EQ(camera.Stats().enquiries, before.enquiries);
}

} // namespace
