// The camera going away under a running program: the simulator process killed
// in the middle of a read-all, and the pseudo-terminal vanishing between two
// exchanges. The program reports an error, keeps the values it had and goes
// on working with a camera that comes back.

#include <gtest/gtest.h>

#include <termios.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "camera/CameraSession.h"
#include "sim/FaultTimeouts.h"
#include "sim/CamsimProcess.h"
#include "support/RecordingHostUi.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::sim::CamsimProcess;
using sltx::sim::FaultTimeouts;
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
        // The exchange that meets the hang-up reports it; every later one
        // first tries to open the device again and reports that it is gone.
        if (round == 0) {
            EXPECT_TRUE(IsLineLostCode(data.m_status)) << data.m_status;
        } else {
            EXPECT_EQ(data.m_status, sltx::status::kCannotOpenPort);
        }
        EXPECT_TRUE(data.IsLineLost());
        EXPECT_FALSE(data.IsPortOpen());
        EXPECT_EQ(data.GetValue(7), kept);
        char reply[sltx::proto::kReplyDataLength + 1] = {};
        EXPECT_LT(data.SendAndReceive("01FF810A000000", reply), 0);
    }
    EXPECT_EQ(ui.boxes.size(), 3u);
    // Opening the vanished device again is the open error, not a crash.
    EXPECT_EQ(data.OpenDevice(path, 9600), -sltx::status::kCannotOpenPort);
    EXPECT_EQ(data.ReadOne(7), -sltx::status::kPortNotOpen);
}

// Reaches the open device's descriptor to read its line settings back.
class ProbedCamera : public Camera {
public:
    int Fd() const { return m_serialDevice ? m_serialDevice->Fd() : -1; }
};

TEST(LostCamera, SymlinkedDeviceComesBackAndTheNextExchangeReachesTheNewCamera) {
    RecordingHostUi ui;
    const std::filesystem::path link =
        std::filesystem::temp_directory_path() / ("sltx-replug-" + std::to_string(getpid()));
    std::filesystem::remove(link);
    auto first = std::make_unique<SimulatedCamera>();
    ASSERT_TRUE(first->IsRunning());
    std::filesystem::create_symlink(first->SlavePath(), link);
    constexpr int kShutter = 5;            // one-byte register of the common area
    constexpr uint8_t kAddress = 0x08;    // its address
    first->SetRegister(sltx::sim::area::kCommon, kAddress, 3);

    ProbedCamera data;
    data.SetTimeouts(FaultTimeouts());
    ASSERT_EQ(data.OpenDevice(link.string(), 115200), 0);
    ASSERT_EQ(data.ReadOne(kShutter), 1);
    EXPECT_EQ(data.GetValue(kShutter), 3);

    first.reset();   // unplugged: the pseudo-terminal behind the link goes away
    EXPECT_LT(data.ReceiveRegister(kShutter), 0);
    EXPECT_TRUE(IsLineLostCode(data.m_status)) << data.m_status;
    EXPECT_TRUE(data.IsLineLost());
    EXPECT_FALSE(data.IsPortOpen());
    EXPECT_EQ(data.GetValue(kShutter), 3);
    ASSERT_EQ(ui.boxes.size(), 1u);

    // Still unplugged: one operation, one open error, nothing sent.
    EXPECT_LT(data.SendRegister(kShutter, 4), 0);
    EXPECT_EQ(data.m_status, sltx::status::kCannotOpenPort);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, CommStatus::StatusMessageFor(sltx::status::kCannotOpenPort));

    // Plugged in again: the same name now leads to another pseudo-terminal.
    SimulatedCamera second;
    ASSERT_TRUE(second.IsRunning());
    second.SetRegister(sltx::sim::area::kCommon, kAddress, 5);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.SlavePath(), link);
    EXPECT_EQ(data.ReceiveRegister(kShutter), 1);
    EXPECT_EQ(data.GetValue(kShutter), 5);
    EXPECT_TRUE(data.IsPortOpen());
    EXPECT_FALSE(data.IsLineLost());
    EXPECT_EQ(data.LineName(), link.string());
    termios line{};
    ASSERT_EQ(tcgetattr(data.Fd(), &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B115200));   // the same line settings
    EXPECT_EQ(ui.boxes.size(), 2u);

    // An explicit close forgets the line: nothing reopens it.
    second.ClearPayloads();
    data.Close();
    EXPECT_EQ(data.ReadOne(kShutter), -sltx::status::kPortNotOpen);
    EXPECT_TRUE(second.Payloads().empty());
    std::filesystem::remove(link);
}

} // namespace
