// The camera going away under a running program: the simulator process killed
// in the middle of a read-all, and the pseudo-terminal vanishing between two
// exchanges. The program reports an error, keeps the values it had and goes
// on working with a camera that comes back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <QObject>

#include "camera/CameraSession.h"
#include "comm/CommStatus.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "sim/FaultTimeouts.h"
#include "sim/CamsimProcess.h"
#include "support/CameraWait.h"
#include "support/DocumentCalls.h"
#include "support/RecordingHostUi.h"
#include "support/ResultCodes.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::sim::CamsimProcess;
using sltx::sim::FaultTimeouts;
using sltx::test::FromSession;
using sltx::test::OnSession;
using sltx::test::ReceiveAndWait;
using sltx::test::RecordingHostUi;
using sltx::test::SendAndWait;
using sltx::test::SimulatedCamera;
using sltx::test::WaitForCamera;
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

// The error box of a lost line.
bool IsLineLostMessage(const std::string& text) {
    return text == sltx::StatusMessageFor(sltx::status::kTimeout) ||
           text == sltx::StatusMessageFor(sltx::status::kIoError);
}

// Keeps a pseudo-terminal's number from going to another one once its device
// is gone (other tests make pseudo-terminals meanwhile): the device name then
// leads nowhere, as a camera's that was unplugged.
class TerminalNumberHold {
public:
    explicit TerminalNumberHold(const std::string& device)
        : m_fd(::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
    ~TerminalNumberHold() {
        if (m_fd >= 0) ::close(m_fd);
    }
    TerminalNumberHold(const TerminalNumberHold&) = delete;
    TerminalNumberHold& operator=(const TerminalNumberHold&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The desktop's camera with its session set to the fault time-outs and opened on device.
sltx::Status OpenCamera(CameraController& camera, const std::string& device, int baud) {
    return FromSession(camera, [&](CameraSession& session) {
        session.Connection().SetTimeouts(FaultTimeouts());
        return session.Connection().OpenDevice(device, baud);
    });
}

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
    const TerminalNumberHold hold(sim.Path());
    ASSERT_TRUE(hold.Held());
    CameraController camera;
    CameraDocument document(camera);
    {
        const sltx::Status opened = OpenCamera(camera, sim.Path(), 9600);
        ASSERT_EQ(opened.code, 0) << opened.Message();
    }
    OnSession(camera, [](CameraSession& session) {
        for (int i = 0; i < sltx::reg::kCount; ++i) session.Values().SetValue(i, kUntouched);
    });
    // The row the read-all failed on, from the status bar's count "n of 71".
    int lastRow = -1;
    int shownRows = 0;
    QObject::connect(&camera, &CameraController::RunProgress, [&shownRows](int, int n, int) { shownRows = n; });

    std::thread killer([&sim] {
        std::this_thread::sleep_for(kKillAfter);
        sim.Kill();
    });
    const auto start = Clock::now();
    document.ReceiveAll();   // the user-facing form: it reports
    const bool idle = WaitForCamera(camera);
    const double elapsed = MsSince(start);
    killer.join();

    ASSERT_TRUE(idle);
    // The last n shown is the readable row that failed.
    for (int i = 0, n = 0; i < sltx::reg::kCount && n < shownRows; ++i) {
        if ((g_registerTable[static_cast<size_t>(i)].flags & RF_READ) == 0) continue;
        ++n;
        lastRow = i;
    }
    EXPECT_LT(elapsed, kKillAfter.count() + kQuickFailureMs);
    ASSERT_GT(lastRow, 0);
    ASSERT_LT(lastRow, sltx::reg::kCount - 1);
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        EXPECT_EQ(document.GetValue(i), i < lastRow ? reference[i] : kUntouched) << "row " << i;
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(IsLineLostMessage(ui.boxes[0].text)) << ui.boxes[0].text;

    // The program goes on: further exchanges fail quickly and report ...
    const int32_t kept = document.GetValue(5);
    auto again = Clock::now();
    EXPECT_LT(SendAndWait(document, 5, kept + 1), 0);
    EXPECT_LT(MsSince(again), kQuickFailureMs);
    EXPECT_EQ(document.GetValue(5), kept);
    EXPECT_EQ(ui.boxes.size(), 2u);
    // ... and a camera that comes back is used again.
    CamsimProcess back(SimulatedCamera::CamsimProgramPath(), {});
    ASSERT_FALSE(back.Path().empty());
    {
        const sltx::Status opened = OpenCamera(camera, back.Path(), 9600);
        ASSERT_EQ(opened.code, 0) << opened.Message();
    }
    OnSession(camera, [](CameraSession& session) { session.Values().SetValue(7, kUntouched); });
    EXPECT_EQ(ReceiveAndWait(document, 7), 1);
    EXPECT_EQ(document.GetValue(7), reference[7]);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST(LostCamera, PseudoTerminalVanishesBetweenExchanges) {
    RecordingHostUi ui;
    auto camera = std::make_unique<SimulatedCamera>();
    ASSERT_TRUE(camera->IsRunning());
    const std::string path = camera->SlavePath();
    const TerminalNumberHold hold(path);
    ASSERT_TRUE(hold.Held());
    CameraController controller;
    CameraDocument document(controller);
    {
        const sltx::Status opened = OpenCamera(controller, path, 9600);
        ASSERT_EQ(opened.code, 0) << opened.Message();
    }
    OnSession(controller, [](CameraSession& session) { session.Values().SetValue(7, kUntouched); });
    ASSERT_EQ(ReceiveAndWait(document, 7), 1);
    const int32_t kept = document.GetValue(7);

    camera.reset();   // the master side closes: the device is gone

    struct Line {
        bool lost, open, exchangeFails;
    };
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const int32_t received = ReceiveAndWait(document, 7);
        EXPECT_LT(received, 0);
        EXPECT_LT(MsSince(start), kQuickFailureMs);
        // The exchange that meets the hang-up reports it; every later one
        // first tries to open the device again and reports that it is gone.
        if (round == 0) {
            EXPECT_TRUE(IsLineLostCode(-received)) << -received;
        } else {
            EXPECT_EQ(-received, sltx::status::kCannotOpenPort);
        }
        const Line line = FromSession(controller, [](CameraSession& session) {
            return Line{session.Connection().IsLineLost(), session.Connection().IsPortOpen(),
                        session.Connection().SendAndReceive("01FF810A000000").Failed()};
        });
        EXPECT_TRUE(line.lost);
        EXPECT_FALSE(line.open);
        EXPECT_TRUE(line.exchangeFails);
        EXPECT_FALSE(controller.Snapshot().portOpen) << "the window hears of it too";
        EXPECT_EQ(document.GetValue(7), kept);
    }
    EXPECT_EQ(ui.boxes.size(), 3u);
    // Opening the vanished device again is the open error, not a crash.
    EXPECT_EQ(OpenCamera(controller, path, 9600).code, sltx::status::kCannotOpenPort);
    EXPECT_EQ(ReceiveAndWait(document, 7), -sltx::status::kPortNotOpen);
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
    const TerminalNumberHold hold(first->SlavePath());
    ASSERT_TRUE(hold.Held());
    constexpr int kShutter = 5;            // one-byte register of the common area
    constexpr uint8_t kAddress = 0x08;    // its address
    first->SetRegister(sltx::sim::area::kCommon, kAddress, 3);

    CameraController camera;
    CameraDocument document(camera);
    {
        const sltx::Status opened = OpenCamera(camera, link.string(), 115200);
        ASSERT_EQ(opened.code, 0) << opened.Message();
    }
    ASSERT_EQ(ReceiveAndWait(document, kShutter), 1);
    EXPECT_EQ(document.GetValue(kShutter), 3);
    const auto lineLost = [&camera] {
        return FromSession(camera, [](CameraSession& session) { return session.Connection().IsLineLost(); });
    };
    const auto portOpen = [&camera] {
        return FromSession(camera, [](CameraSession& session) { return session.Connection().IsPortOpen(); });
    };

    first.reset();   // unplugged: the pseudo-terminal behind the link goes away
    const int32_t received = ReceiveAndWait(document, kShutter);
    EXPECT_LT(received, 0);
    EXPECT_TRUE(IsLineLostCode(-received)) << -received;
    EXPECT_TRUE(lineLost());
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(document.GetValue(kShutter), 3);
    ASSERT_EQ(ui.boxes.size(), 1u);

    // Still unplugged: one operation, one open error, nothing sent.
    const int32_t sent = SendAndWait(document, kShutter, 4);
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
    EXPECT_EQ(ReceiveAndWait(document, kShutter), 1);
    EXPECT_EQ(document.GetValue(kShutter), 5);
    EXPECT_TRUE(portOpen());
    EXPECT_TRUE(camera.Snapshot().portOpen);
    EXPECT_FALSE(lineLost());
    EXPECT_EQ(FromSession(camera, [](CameraSession& session) { return session.Connection().LineName(); }),
              link.string());
    termios line{};
    ASSERT_EQ(tcgetattr(DescriptorOn(link.string()), &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B115200));   // the same line settings
    EXPECT_EQ(ui.boxes.size(), 2u);

    // An explicit close forgets the line: nothing reopens it.
    second.ClearPayloads();
    OnSession(camera, [](CameraSession& session) { session.Connection().Close(); });
    EXPECT_EQ(ReceiveAndWait(document, kShutter), -sltx::status::kPortNotOpen);
    EXPECT_TRUE(second.Payloads().empty());
    std::filesystem::remove(link);
}

} // namespace
