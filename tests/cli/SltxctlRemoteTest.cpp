// sltxctl on a camera shared by ser2net: a backup over rfc2217:// at 115200
// baud with the far line set to that speed, the restore over tcp://, a COM
// port mapped to a remote port, and no server at all.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "camera/SlDataFile.h"
#include "sim/Ser2netProcess.h"
#include "sim/TlsCertificates.h"
#include "support/TempDir.h"
#include "support/ChildProcess.h"
#include "support/SimulatedCamera.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using sltx::sim::Ser2netProcess;
using sltx::test::SimulatedCamera;
using Clock = std::chrono::steady_clock;

constexpr auto kReleaseWait = std::chrono::seconds(5);
constexpr int kWriteAllMessages = 36;

using RunResult = sltx::test::ProgramRun;

speed_t LineSpeedOf(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? cfgetospeed(&t) : 0;
}

class SltxctlRemoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.Made());
        m_dir = temp_.Path();
    }

    RunResult Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        return sltx::test::RunProgram(SLTXCTL_PATH, std::move(args), std::move(env), m_dir);
    }

    sltx::test::TempDir temp_{"sltxctl-remote"};
    fs::path m_dir;
};

// pyserial's example RFC 2217 server (Debian's python3-serial), serving one
// client at a time on all addresses of PORT; killed and reaped at the end.
// It raises DTR and RTS on its port, which a pseudo-terminal refuses, so its
// port is a pyserial socket:// URL (a raw ser2net port in front of the camera).
class PyserialExampleServer : public sltx::test::BackgroundServer {
public:
    static constexpr const char* kScript = "/usr/share/doc/python3-serial/examples/rfc2217_server.py";

    PyserialExampleServer(const std::string& portUrl, uint16_t port)
        : BackgroundServer({"/usr/bin/python3", kScript, "-p", std::to_string(port), portUrl}, port) {}
};

TEST_F(SltxctlRemoteTest, BackupOverRfc2217At115200AndRestoreOverTcp) {
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    Ser2netProcess server(camera.SlavePath());
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    const std::string file = (m_dir / "cam.sl").string();

    // ser2net puts the device's own settings back when the client leaves:
    // the speed is looked at while sltxctl runs.
    std::atomic<bool> running{true};
    std::atomic<bool> seen115200{false};
    std::thread watcher([&] {
        while (running) {
            if (LineSpeedOf(camera.SlavePath()) == B115200) seen115200 = true;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    const RunResult read = Run({"--device", server.Rfc2217Name(), "--baud", "115200", "read-all", "-o", file});
    running = false;
    watcher.join();
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(fs::file_size(file), sltx::SlDataFile::kFileSize);
    EXPECT_TRUE(seen115200);

    ASSERT_TRUE(server.WaitUntilDeviceReleased(kReleaseWait));
    camera.ClearPayloads();
    const RunResult write = Run({"--device", server.RawName(), "write-all", file});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(camera.Payloads().size(), static_cast<size_t>(kWriteAllMessages));
}

TEST_F(SltxctlRemoteTest, AComPortMappedToARemotePortIsUsedByNumber) {
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    Ser2netProcess server(camera.SlavePath());
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    const RunResult get = Run({"--port", "3", "get", "5"}, {"SLTX_COM3=" + server.Rfc2217Name()});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "0\n");
}

TEST_F(SltxctlRemoteTest, NoServerEndsWithExitCodeFourWithinFiveSeconds) {
    const std::string nobody = "rfc2217://127.0.0.1:" + std::to_string(Ser2netProcess::FreePort());
    const RunResult r = Run({"--device", nobody, "--baud", "115200", "read-all", "-o", (m_dir / "x.sl").string()});
    EXPECT_EQ(r.exitCode, 4);
    // The message, then why: the address and the system's reason.
    EXPECT_EQ(r.err, "ERROR - Can not open communciation port.\n127.0.0.1:" + nobody.substr(nobody.rfind(':') + 1) +
                         ": connection refused (no server listens on that port)\n");
    EXPECT_LT(r.ms, 5000);
    EXPECT_FALSE(fs::exists(m_dir / "x.sl"));
}

// A server that hands its port to the next client only after its threads of
// the previous one have stopped (a few seconds): back-to-back runs all succeed.
TEST_F(SltxctlRemoteTest, BackToBackRunsAgainstPyserialsExampleServerAllSucceed) {
    if (::access(PyserialExampleServer::kScript, R_OK) != 0) {
        GTEST_SKIP() << "python3-serial is not installed (scripts/bootstrap installs it)";
    }
    constexpr int kRuns = 8;
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    Ser2netProcess raw(camera.SlavePath());
    ASSERT_TRUE(raw.IsRunning()) << raw.Error();
    const uint16_t port = Ser2netProcess::FreePort();
    PyserialExampleServer server("socket://127.0.0.1:" + std::to_string(raw.RawPort()), port);
    ASSERT_TRUE(server.Listening());
    const std::string name = "rfc2217://127.0.0.1:" + std::to_string(port);
    std::vector<int> codes;
    for (int i = 0; i < kRuns; ++i) {
        const RunResult get = Run({"--device", name, "get", "7"});
        codes.push_back(get.exitCode);
        EXPECT_EQ(get.exitCode, 0) << "run " << i + 1 << " after " << get.ms << " ms: " << get.err;
    }
    EXPECT_EQ(codes, std::vector<int>(kRuns, 0));
}

// rfc2217+tls:// end to end: the CA given on the command line is trusted, a
// wrong one is refused with the reason (code 4, nothing sent), a plain name
// on the TLS port is told to add +tls, and --tls-insecure warns on every run.
TEST_F(SltxctlRemoteTest, TlsServerIsVerifiedAndARefusalSaysWhy) {
    sltx::sim::TlsCertificates certificates;
    ASSERT_TRUE(certificates.IsReady()) << certificates.Error();
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    sltx::sim::Ser2netSetup setup;
    setup.noDelay = true;
    setup.tlsKey = certificates.ServerKey();
    setup.tlsCert = certificates.ServerCert();
    Ser2netProcess server(camera.SlavePath(), setup);
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    constexpr long long kPlainClientBoundMs = 5000;
    const std::string plain = "rfc2217://127.0.0.1:" + std::to_string(server.Rfc2217Port());

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* said;   // on stderr
    };
    const Case cases[] = {
        {"right CA", {"--device", server.Rfc2217Name(), "--tls-ca", certificates.CaCert(), "get", "7"}, 0, ""},
        {"tcp+tls, right CA", {"--device", server.RawName(), "--tls-ca", certificates.CaCert(), "get", "7"}, 0, ""},
        {"wrong CA", {"--device", server.Rfc2217Name(), "--tls-ca", certificates.OtherCaCert(), "get", "7"}, 4,
         "certificate was refused"},
        {"plain name on the TLS port", {"--device", plain, "get", "7"}, 4, "rfc2217+tls://127.0.0.1:"},
        {"verification off", {"--device", server.Rfc2217Name(), "--tls-insecure", "get", "7"}, 0,
         "not verified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server.WaitUntilDeviceReleased(kReleaseWait));
        camera.ClearPayloads();
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_LE(run.ms, kPlainClientBoundMs);
        if (c.exitCode != 0) {
            EXPECT_TRUE(camera.Payloads().empty());   // nothing reached the camera
        }
    }
}

} // namespace
