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

#include <QWidget>

#include "camera/CameraSession.h"
#include "comm/CommStatus.h"
#include "document/CameraDocument.h"
#include "sim/FaultTimeouts.h"
#include "sim/CamsimProcess.h"
#include "support/RecordingHostUi.h"
#include "support/ResultCodes.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::sim::CamsimProcess;
using sltx::sim::FaultTimeouts;
using sltx::test::Changed;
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
    CameraSession data;
    data.Connection().SetTimeouts(FaultTimeouts());
    std::array<int32_t, sltx::reg::kCount> values{};
    EXPECT_EQ(data.Connection().OpenDevice(camera.SlavePath(), 9600).code, 0);
    EXPECT_EQ(data.ReadAll().status.code, 0);
    for (int i = 0; i < sltx::reg::kCount; ++i) values[i] = data.Values().GetValue(i);
    return values;
}

TEST(LostCamera, SimulatorKilledDuringReadAll) {
    RecordingHostUi ui;
    const auto reference = CameraReference();
    // Paced at 9600 baud a read-all takes over two seconds: time to kill it.
    CamsimProcess sim(SimulatedCamera::CamsimProgramPath(), {"--pace", "9600"});
    ASSERT_FALSE(sim.Path().empty());
    CameraSession data;
    CameraDocument document(data);
    data.Connection().SetTimeouts(FaultTimeouts());
    ASSERT_EQ(data.Connection().OpenDevice(sim.Path(), 9600).code, 0);
    for (int i = 0; i < sltx::reg::kCount; ++i) data.Values().SetValue(i, kUntouched);
    // The row the read-all failed on, from the status bar's count.
    int lastRow = -1;
    int shownRows = 0;
    ui.hasMainWindow = true;

    std::thread killer([&sim] {
        std::this_thread::sleep_for(kKillAfter);
        sim.Kill();
    });
    const auto start = Clock::now();
    const int32_t result = document.ReceiveAll();   // the user-facing form: it reports
    const double elapsed = MsSince(start);
    killer.join();
    ui.hasMainWindow = false;

    ASSERT_LT(result, 0);
    EXPECT_TRUE(IsLineLostCode(-result)) << -result;
    // The status bar counts the rows as "n of 71": the last n shown is the
    // readable row that failed.
    for (const std::string& text : ui.statusTexts) {
        if (text.rfind("Uploading data from camera... ", 0) == 0) ++shownRows;
    }
    for (int i = 0, n = 0; i < sltx::reg::kCount && n < shownRows; ++i) {
        if ((g_registerTable[static_cast<size_t>(i)].flags & RF_READ) == 0) continue;
        ++n;
        lastRow = i;
    }
    EXPECT_LT(elapsed, kKillAfter.count() + kQuickFailureMs);
    ASSERT_GT(lastRow, 0);
    ASSERT_LT(lastRow, sltx::reg::kCount - 1);
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        EXPECT_EQ(data.Values().GetValue(i), i < lastRow ? reference[i] : kUntouched) << "row " << i;
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, sltx::StatusMessageFor(-result));

    // The program goes on: further exchanges fail quickly and report ...
    const int32_t kept = data.Values().GetValue(5);
    auto again = Clock::now();
    EXPECT_LT(document.SendRegister(5, kept + 1), 0);
    EXPECT_LT(MsSince(again), kQuickFailureMs);
    EXPECT_EQ(data.Values().GetValue(5), kept);
    EXPECT_EQ(ui.boxes.size(), 2u);
    // ... and a camera that comes back is used again.
    CamsimProcess back(SimulatedCamera::CamsimProgramPath(), {});
    ASSERT_FALSE(back.Path().empty());
    ASSERT_EQ(data.Connection().OpenDevice(back.Path(), 9600).code, 0);
    data.Values().SetValue(7, kUntouched);
    EXPECT_EQ(Changed(data.ReadRegister(7)), 1);
    EXPECT_EQ(data.Values().GetValue(7), reference[7]);
}

TEST(LostCamera, PseudoTerminalVanishesBetweenExchanges) {
    RecordingHostUi ui;
    auto camera = std::make_unique<SimulatedCamera>();
    ASSERT_TRUE(camera->IsRunning());
    const std::string path = camera->SlavePath();
    CameraSession data;
    CameraDocument document(data);
    data.Connection().SetTimeouts(FaultTimeouts());
    ASSERT_EQ(data.Connection().OpenDevice(path, 9600).code, 0);
    data.Values().SetValue(7, kUntouched);
    ASSERT_EQ(Changed(data.ReadRegister(7)), 1);
    const int32_t kept = data.Values().GetValue(7);

    camera.reset();   // the master side closes: the device is gone

    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const int32_t received = document.ReceiveRegister(7);
        EXPECT_LT(received, 0);
        EXPECT_LT(MsSince(start), kQuickFailureMs);
        // The exchange that meets the hang-up reports it; every later one
        // first tries to open the device again and reports that it is gone.
        if (round == 0) {
            EXPECT_TRUE(IsLineLostCode(-received)) << -received;
        } else {
            EXPECT_EQ(-received, sltx::status::kCannotOpenPort);
        }
        EXPECT_TRUE(data.Connection().IsLineLost());
        EXPECT_FALSE(data.Connection().IsPortOpen());
        EXPECT_EQ(data.Values().GetValue(7), kept);
        EXPECT_TRUE(data.Connection().SendAndReceive("01FF810A000000").Failed());
    }
    EXPECT_EQ(ui.boxes.size(), 3u);
    // Opening the vanished device again is the open error, not a crash.
    EXPECT_EQ(data.Connection().OpenDevice(path, 9600).code, sltx::status::kCannotOpenPort);
    EXPECT_EQ(Changed(data.ReadRegister(7)), -sltx::status::kPortNotOpen);
}

// A descriptor of this process open on the terminal device (the line
// settings belong to the terminal, whichever descriptor reads them); -1 for none.
int DescriptorOn(const std::string& device) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(device, error);
    if (error) return -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == target) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}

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

    CameraSession data;
    CameraDocument document(data);
    data.Connection().SetTimeouts(FaultTimeouts());
    ASSERT_EQ(data.Connection().OpenDevice(link.string(), 115200).code, 0);
    ASSERT_EQ(Changed(data.ReadRegister(kShutter)), 1);
    EXPECT_EQ(data.Values().GetValue(kShutter), 3);

    first.reset();   // unplugged: the pseudo-terminal behind the link goes away
    const int32_t received = document.ReceiveRegister(kShutter);
    EXPECT_LT(received, 0);
    EXPECT_TRUE(IsLineLostCode(-received)) << -received;
    EXPECT_TRUE(data.Connection().IsLineLost());
    EXPECT_FALSE(data.Connection().IsPortOpen());
    EXPECT_EQ(data.Values().GetValue(kShutter), 3);
    ASSERT_EQ(ui.boxes.size(), 1u);

    // Still unplugged: one operation, one open error, nothing sent.
    const int32_t sent = document.SendRegister(kShutter, 4);
    EXPECT_LT(sent, 0);
    EXPECT_EQ(-sent, sltx::status::kCannotOpenPort);
    ASSERT_EQ(ui.boxes.size(), 2u);
    // The box keeps the status message as its first line; the cause follows below it.
    EXPECT_EQ(ui.boxes[1].text, sltx::StatusMessageFor(sltx::status::kCannotOpenPort) + "\n" + link.string() +
                                    ": No such file or directory. 'sltxctl ports' lists the serial ports that are there.");

    // Plugged in again: the same name now leads to another pseudo-terminal.
    SimulatedCamera second;
    ASSERT_TRUE(second.IsRunning());
    second.SetRegister(sltx::sim::area::kCommon, kAddress, 5);
    std::filesystem::remove(link);
    std::filesystem::create_symlink(second.SlavePath(), link);
    EXPECT_EQ(document.ReceiveRegister(kShutter), 1);
    EXPECT_EQ(data.Values().GetValue(kShutter), 5);
    EXPECT_TRUE(data.Connection().IsPortOpen());
    EXPECT_FALSE(data.Connection().IsLineLost());
    EXPECT_EQ(data.Connection().LineName(), link.string());
    termios line{};
    ASSERT_EQ(tcgetattr(DescriptorOn(link.string()), &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B115200));   // the same line settings
    EXPECT_EQ(ui.boxes.size(), 2u);

    // An explicit close forgets the line: nothing reopens it.
    second.ClearPayloads();
    data.Connection().Close();
    EXPECT_EQ(Changed(data.ReadRegister(kShutter)), -sltx::status::kPortNotOpen);
    EXPECT_TRUE(second.Payloads().empty());
    std::filesystem::remove(link);
}

} // namespace
