// The camera going away under a running program: the simulator process killed
// in the middle of a read-all, and the pseudo-terminal vanishing between two
// exchanges. The program reports an error, keeps the values it had and goes
// on working with a camera that comes back.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "camera/Camera.h"
#include "faults/FaultTimeouts.h"
#include "sim/CamsimProcess.h"
#include "support/RecordingHostUi.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::sim::CamsimProcess;
using sltx::test::FaultTimeouts;
using sltx::test::RecordingHostUi;
using sltx::test::SimulatedCamera;
using Clock = std::chrono::steady_clock;

constexpr int32_t kUntouched = -7;
constexpr auto kKillAfter = std::chrono::milliseconds(300);
// A failed exchange on a dead line ends at once; this is far above it and far
// below the protocol's own bound for read-all.
constexpr double kQuickFailureMs = 2000;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool IsLineLostCode(int32_t code) { return code == sltx::status::kTimeout || code == sltx::status::kIoError; }

// What a sound simulated camera holds for every row.
std::array<int32_t, sltx::reg::kCount> CameraReference() {
    SimulatedCamera camera;
    Camera data;
    data.SetTimeouts(FaultTimeouts());
    std::array<int32_t, sltx::reg::kCount> values{};
    EXPECT_EQ(data.OpenDevice(camera.SlavePath(), 9600), 0);
    EXPECT_EQ(data.ReadAll(), 1);
    for (int i = 0; i < sltx::reg::kCount; ++i) values[i] = data.GetValue(i);
    return values;
}

TEST(LostCamera, SimulatorKilledDuringReadAll) {
    RecordingHostUi ui;
    const auto reference = CameraReference();
    // Paced at 9600 baud a read-all takes over two seconds: time to kill it.
    CamsimProcess sim(SimulatedCamera::CamsimProgramPath(), {"--pace", "9600"});
    ASSERT_FALSE(sim.Path().empty());
    Camera data;
    data.SetTimeouts(FaultTimeouts());
    ASSERT_EQ(data.OpenDevice(sim.Path(), 9600), 0) << data.GetStatusMessage();
    for (int i = 0; i < sltx::reg::kCount; ++i) data.SetValue(i, kUntouched);
    int lastRow = -1;
    data.SetRowObserver([&lastRow](int index) { lastRow = index; });

    std::thread killer([&sim] {
        std::this_thread::sleep_for(kKillAfter);
        sim.Kill();
    });
    const auto start = Clock::now();
    const int32_t result = data.ReceiveAll();   // the user-facing form: it reports
    const double elapsed = MsSince(start);
    killer.join();

    ASSERT_LT(result, 0);
    EXPECT_TRUE(IsLineLostCode(data.m_status)) << data.m_status;
    EXPECT_LT(elapsed, kKillAfter.count() + kQuickFailureMs);
    ASSERT_GT(lastRow, 0);
    ASSERT_LT(lastRow, sltx::reg::kCount - 1);
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        EXPECT_EQ(data.GetValue(i), i < lastRow ? reference[i] : kUntouched) << "row " << i;
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, data.GetStatusMessage());

    // The program goes on: further exchanges fail quickly and report ...
    const int32_t kept = data.GetValue(5);
    auto again = Clock::now();
    EXPECT_LT(data.SendRegister(5, kept + 1), 0);
    EXPECT_LT(MsSince(again), kQuickFailureMs);
    EXPECT_EQ(data.GetValue(5), kept);
    EXPECT_EQ(ui.boxes.size(), 2u);
    // ... and a camera that comes back is used again.
    CamsimProcess back(SimulatedCamera::CamsimProgramPath(), {});
    ASSERT_FALSE(back.Path().empty());
    ASSERT_EQ(data.OpenDevice(back.Path(), 9600), 0) << data.GetStatusMessage();
    data.SetValue(7, kUntouched);
    EXPECT_EQ(data.ReadOne(7), 1);
    EXPECT_EQ(data.GetValue(7), reference[7]);
}

TEST(LostCamera, PseudoTerminalVanishesBetweenExchanges) {
    RecordingHostUi ui;
    auto camera = std::make_unique<SimulatedCamera>();
    ASSERT_TRUE(camera->IsRunning());
    const std::string path = camera->SlavePath();
    Camera data;
    data.SetTimeouts(FaultTimeouts());
    ASSERT_EQ(data.OpenDevice(path, 9600), 0);
    data.SetValue(7, kUntouched);
    ASSERT_EQ(data.ReadOne(7), 1);
    const int32_t kept = data.GetValue(7);

    camera.reset();   // the master side closes: the device is gone

    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        EXPECT_LT(data.ReceiveRegister(7), 0);
        EXPECT_LT(MsSince(start), kQuickFailureMs);
        EXPECT_TRUE(IsLineLostCode(data.m_status)) << data.m_status;
        EXPECT_EQ(data.GetValue(7), kept);
        char reply[sltx::proto::kReplyDataLength + 1] = {};
        EXPECT_LT(data.SendAndReceive("01FF810A000000", reply), 0);
    }
    EXPECT_EQ(ui.boxes.size(), 3u);
    // Opening the vanished device again is the open error, not a crash.
    EXPECT_EQ(data.OpenDevice(path, 9600), -sltx::status::kCannotOpenPort);
    EXPECT_EQ(data.ReadOne(7), -sltx::status::kPortNotOpen);
}

} // namespace
