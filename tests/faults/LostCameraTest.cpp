// The camera going away under a running program: the simulator process killed
// in the middle of a read-all, and the pseudo-terminal vanishing between two
// exchanges. The program reports an error, keeps the values it had and goes
// on working with a camera that comes back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "camera/CCameraData.h"
#include "support/RecordingHostUi.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::test::RecordingHostUi;
using sltx::test::SimulatedCamera;
using Clock = std::chrono::steady_clock;

sltx::ProtocolTimeouts LostTimeouts() {
    sltx::ProtocolTimeouts t;
    t.writeMsPerByte = 20;
    t.ackAfterEnqMs = 60;
    t.ackAfterFrameMs = 60;
    t.replyStxMs = 80;
    t.replyMsPerByte = 20;
    return t;
}

constexpr int32_t kUntouched = -7;
constexpr auto kKillAfter = std::chrono::milliseconds(300);
// A failed exchange on a dead line ends at once; this is far above it and far
// below the protocol's own bound for read-all.
constexpr double kQuickFailureMs = 2000;
constexpr int kFirstLineWaitMs = 5000;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool IsLineLostCode(int32_t code) { return code == sltx::status::kTimeout || code == sltx::status::kIoError; }

// sltx-camsim as a child process; the first line it prints is the device.
class CamsimChild {
public:
    explicit CamsimChild(const std::vector<std::string>& options) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        const std::string program = SimulatedCamera::CamsimProgramPath();
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
        char c = 0;
        pollfd p{m_out, POLLIN, 0};
        while (poll(&p, 1, kFirstLineWaitMs) > 0 && read(m_out, &c, 1) == 1 && c != '\n') m_path += c;
    }
    ~CamsimChild() {
        Kill();
        if (m_out >= 0) close(m_out);
    }
    void Kill() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    const std::string& Path() const { return m_path; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_path;
};

// What a sound simulated camera holds for every row.
std::array<int32_t, sltx::reg::kCount> CameraReference() {
    SimulatedCamera camera;
    CCameraData data;
    data.SetTimeouts(LostTimeouts());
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
    CamsimChild sim({"--pace", "9600"});
    ASSERT_FALSE(sim.Path().empty());
    CCameraData data;
    data.SetTimeouts(LostTimeouts());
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
    EXPECT_TRUE(IsLineLostCode(data.m_nStatus)) << data.m_nStatus;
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
    CamsimChild back({});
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
    CCameraData data;
    data.SetTimeouts(LostTimeouts());
    ASSERT_EQ(data.OpenDevice(path, 9600), 0);
    data.SetValue(7, kUntouched);
    ASSERT_EQ(data.ReadOne(7), 1);
    const int32_t kept = data.GetValue(7);

    camera.reset();   // the master side closes: the device is gone

    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        EXPECT_LT(data.ReceiveRegister(7), 0);
        EXPECT_LT(MsSince(start), kQuickFailureMs);
        EXPECT_TRUE(IsLineLostCode(data.m_nStatus)) << data.m_nStatus;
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
