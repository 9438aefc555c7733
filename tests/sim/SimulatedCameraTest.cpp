// The simulated camera on a pseudo-terminal, seen from a serial client: the
// test fixture, the sltx-camsim program and the libclsersim.so library.

#include <gtest/gtest.h>

#include <poll.h>

#include <cstdlib>
#include <dlfcn.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "PtyClient.h"
#include "comm/CameraConnection.h"
#include "sim/CamsimProcess.h"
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
    // The write is checked directly in the simulator's memory: 10 in common register 0x08.
    EXPECT_EQ(camera.Register(sim::area::kCommon, 0x08), 10u);
    camera.SetRegister(sim::area::kCommon, 0x0A, 0x1234);
    // The value 0x1234 set in memory comes back as the data characters "123400".
    EXPECT_EQ(ReplyData(client.Exchange("01FF810A000000", true)), "123400");
    // Waits until two payloads are recorded before comparing them. They are listed in the order
    // they were received.
    EXPECT_TRUE(camera.WaitForPayloads(2, milliseconds(1000)));
    EXPECT_EQ(camera.Payloads(), (std::vector<std::string>{"01FF01080A0000", "01FF810A000000"}));
}

// The first client takes the line exclusively with TIOCEXCL and then closes. A second open must
// succeed, find the exclusive flag cleared, and still read the 0x0A written before.
TEST(SimulatedCamera, NextClientCanOpenAfterAnExclusiveOne) {
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    {
        PtyClient first(camera.SlavePath());
        ASSERT_TRUE(first.IsOpen());
        ASSERT_EQ(::ioctl(first.Fd(), TIOCEXCL), 0);
        EXPECT_EQ(first.Exchange("01FF01080A0000", false), (std::vector<uint8_t>{ctl::kAck, ctl::kAck}));
    }
    PtyClient second(camera.SlavePath());
    ASSERT_TRUE(second.IsOpen());
    // Starts at 1 so that a 0 shows TIOCGEXCL really wrote the flag.
    int exclusive = 1;
    ASSERT_EQ(::ioctl(second.Fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(ReplyData(second.Exchange("01FF8108000000", true)), "0A0000");
}

TEST(SimulatedCamera, FaultOptionsChangeWhileRunning) {
    SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    PtyClient client(camera.SlavePath());
    // Options are changed on the running simulator, and the very next ENQ is answered with NAK.
    camera.WithSimulator([](sim::CameraSimulator& s) { s.Options().nakEnq = true; });
    ASSERT_TRUE(client.Write(std::string(1, static_cast<char>(ctl::kEnq))));
    EXPECT_EQ(client.Read(1, milliseconds(1000)), std::vector<uint8_t>{ctl::kNak});
}

TEST(SimulatedCamera, StopsCleanlyWithAClientStillAttached) {
    // Held in a unique_ptr so the test can destroy the camera while the client still holds the pty
    // open.
    auto camera = std::make_unique<SimulatedCamera>();
    ASSERT_TRUE(camera->IsRunning()) << camera->Error();
    PtyClient client(camera->SlavePath());
    ASSERT_TRUE(client.IsOpen());
    ASSERT_TRUE(client.Write(std::string(1, static_cast<char>(ctl::kEnq))));
    ASSERT_EQ(client.Read(1, milliseconds(1000)), std::vector<uint8_t>{ctl::kAck});   // serving this client
    const auto start = std::chrono::steady_clock::now();
    camera.reset();   // joins the serving thread
    // The stop does not wait for the client to go away...
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(1000));
    // ...and the client sees its line hang up rather than a camera that went quiet.
    pollfd p{client.Fd(), POLLIN, 0};
    // Exactly one ready descriptor must come within 1 s, with a hang-up or error flag set.
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    EXPECT_NE(p.revents & (POLLHUP | POLLERR), 0);
}

TEST(SimulatedCamera, PacesRepliesAtTheChosenBaudRate) {
    sim::SimOptions options;
    options.paceBaud = 2400;   // 4.2 ms per byte: ACK and a 10-byte reply take about 46 ms
    SimulatedCamera camera(options);
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    PtyClient client(camera.SlavePath());
    client.Write(std::string(1, static_cast<char>(ctl::kEnq)));
    ASSERT_EQ(client.Read(1, milliseconds(1000)), std::vector<uint8_t>{ctl::kAck});
    const auto start = std::chrono::steady_clock::now();
    client.Write(sim::CameraSimulator::BuildFrame("01FF810A000000"));
    // The frame's ACK and the 10-byte reply are read in one call, and the timer covers both.
    const auto answer = client.Read(1 + proto::kReplyLength, milliseconds(2000));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.size(), 1u + proto::kReplyLength);
    // 40 ms leaves slack below the roughly 46 ms of paced bytes, and 1 s catches a stalled reply.
    EXPECT_GE(elapsed, milliseconds(40));
    EXPECT_LT(elapsed, milliseconds(1000));
}

// A chaos pause keeps the line quiet for that long, then the answer comes: on
// the pseudo-terminal here, through libclsersim.so below.
TEST(SimulatedCamera, ChaosPauseKeepsTheLineQuietThenAnswers) {
    sim::SimOptions options;
    std::string error;
    // Chaos options go through the same parser the program uses, with the values passed unchanged.
    ASSERT_TRUE(sim::ParseSimOptions({"--chaos", "1:1", "--chaos-only", "pause-over", "--chaos-wait", "200"}, options,
                                     error));
    SimulatedCamera camera(options);
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    PtyClient client(camera.SlavePath());
    const auto start = std::chrono::steady_clock::now();
    client.Write(std::string(1, static_cast<char>(ctl::kEnq)));
    // The first read gives up at 180 ms, inside the 200 ms wait. The ACK must then arrive, at
    // least 250 ms after the ENQ.
    EXPECT_TRUE(client.Read(1, milliseconds(180)).empty());
    EXPECT_EQ(client.Read(1, milliseconds(2000)), std::vector<uint8_t>{ctl::kAck});
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(250));
}

// sltx-camsim started with the given options; its output is read by the test.
class CamsimUnderTest : public sim::CamsimProcess {
public:
    explicit CamsimUnderTest(const std::vector<std::string>& options) {
        // Starts the program at CamsimProgramPath with the given arguments. The test then reads
        // the process's output.
        Spawn(SimulatedCamera::CamsimProgramPath(), options);
    }
};

TEST(Camsim, PrintsItsPtyAndServesUntilTerminated) {
    // A fresh process for each signal. The first line printed must be a /dev/pts path ending in a
    // newline.
    for (int signal : {SIGTERM, SIGINT}) {
        CamsimUnderTest camsim({"--model", "SL-TXR900NCK", "--serial", "7654321"});
        ASSERT_GT(camsim.Pid(), 0);
        std::string line = camsim.ReadLine(milliseconds(3000));
        ASSERT_EQ(line.rfind("/dev/pts/", 0), 0u) << line;
        ASSERT_EQ(line.back(), '\n');
        // The newline is dropped before the line is used as a path.
        line.pop_back();
        {
            PtyClient client(line);
            ASSERT_TRUE(client.IsOpen());
            client.Write(std::string(1, static_cast<char>(ctl::kEnq)));
            EXPECT_EQ(client.Read(1, milliseconds(2000)), std::vector<uint8_t>{ctl::kAck});
            client.Write(sim::CameraSimulator::BuildFrame("01FF9008000000"));
            const auto answer = client.Read(1 + proto::kReplyLength, milliseconds(2000));
            EXPECT_EQ(ReplyData(answer), "534C00");   // "SL"
            // Acknowledges the reply before the client closes and the signal is sent. A clean stop
            // must exit with 0.
            client.Write(std::vector<uint8_t>{ctl::kAck});
        }
        ::kill(camsim.Pid(), signal);
        EXPECT_EQ(camsim.WaitExit(milliseconds(3000)), 0);
    }
}

TEST(Camsim, EndsWithStandardInputOnlyWhenAsked) {
    CamsimUnderTest staying({});
    CamsimUnderTest leaving({"--exit-on-stdin-close"});
    // Reading the pty line first confirms that both processes have started.
    ASSERT_FALSE(staying.ReadLine(milliseconds(3000)).empty());
    ASSERT_FALSE(leaving.ReadLine(milliseconds(3000)).empty());
    staying.CloseStdin();
    leaving.CloseStdin();
    EXPECT_EQ(leaving.WaitExit(milliseconds(3000)), 0);
    // Without the flag the process is still running after 200 ms, and WaitExit reports -1.
    EXPECT_EQ(staying.WaitExit(milliseconds(200)), -1);
}

TEST(Camsim, HelpAndUsageErrors) {
    CamsimUnderTest help({"--help"});
    const std::string text = help.ReadToEnd(milliseconds(3000));
    EXPECT_EQ(help.WaitExit(milliseconds(3000)), 0);
    EXPECT_NE(text.find("--corrupt-replies K"), std::string::npos) << text;
    CamsimUnderTest wrong({"--defects", "500"});
    // A value out of range ends the program with status 64, and nothing is read from its output.
    EXPECT_EQ(wrong.WaitExit(milliseconds(3000)), 64);
    EXPECT_TRUE(wrong.ReadToEnd(milliseconds(100)).empty());
}

// libclsersim.so through dlopen, as a frame-grabber library is loaded.
class ClSerSim : public ::testing::Test {
protected:
    using InitFn = int32_t (*)(uint32_t, void**);
    using IoFn = int32_t (*)(void*, char*, uint32_t*, uint32_t);
    using CloseFn = void (*)(void*);

    void SetUp() override {
        // RTLD_NOW resolves every symbol at load time, so a broken library fails here. RTLD_LOCAL
        // keeps its symbols out of the global namespace. All four entry points must be found.
        m_library = ::dlopen(SimulatedCamera::CameraLinkLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_library, nullptr) << ::dlerror();
        init = reinterpret_cast<InitFn>(::dlsym(m_library, "clSerialInit"));
        read = reinterpret_cast<IoFn>(::dlsym(m_library, "clSerialRead"));
        write = reinterpret_cast<IoFn>(::dlsym(m_library, "clSerialWrite"));
        close = reinterpret_cast<CloseFn>(::dlsym(m_library, "clSerialClose"));
        ASSERT_TRUE(init && read && write && close);
    }
    // Clears the options so the next test starts with none.
    void TearDown() override { ::unsetenv("SLTX_CAMSIM"); }

    int32_t Write(void* ref, std::vector<uint8_t> bytes) {
        uint32_t size = static_cast<uint32_t>(bytes.size());
        // The size is passed by pointer, and the library's status is returned as is.
        return write(ref, reinterpret_cast<char*>(bytes.data()), &size, 1000);
    }
    std::vector<uint8_t> Read(void* ref, uint32_t count, uint32_t timeoutMs, int32_t* result = nullptr) {
        std::vector<uint8_t> buffer(count);
        uint32_t size = count;
        const int32_t r = read(ref, reinterpret_cast<char*>(buffer.data()), &size, timeoutMs);
        if (result != nullptr) {
            *result = r;
        }
        // Shrinks the buffer to the size the library reports, so a short read returns fewer bytes.
        buffer.resize(size);
        return buffer;
    }

    void* m_library = nullptr;   // never closed: a loaded library stays for the process
    InitFn init = nullptr;
    IoFn read = nullptr;
    IoFn write = nullptr;
    CloseFn close = nullptr;
};

TEST_F(ClSerSim, AnswersARegisterReadWithOptionsFromTheEnvironment) {
    ::setenv("SLTX_CAMSIM", "--model SL-TXR900NCK --defects 3", 1);
    void* ref = nullptr;
    ASSERT_EQ(init(0, &ref), 0);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(Write(ref, {ctl::kEnq}), 0);
    EXPECT_EQ(Read(ref, 1, 100), std::vector<uint8_t>{ctl::kAck});
    EXPECT_EQ(Write(ref, sim::CameraSimulator::BuildFrame("01FF900A000000")), 0);   // model characters 5 and 6
    EXPECT_EQ(Read(ref, 1, 100), std::vector<uint8_t>{ctl::kAck});
    // The reply is compared with a whole frame built from its data characters.
    EXPECT_EQ(Read(ref, proto::kReplyLength, 100), sim::CameraSimulator::BuildFrame("585200"));   // "XR"
    EXPECT_EQ(Write(ref, {ctl::kAck}), 0);
    // Entry 3 of the defect table is the end mark.
    Write(ref, {ctl::kEnq});
    Read(ref, 1, 100);
    Write(ref, sim::CameraSimulator::BuildFrame("00FF9106000000"));
    EXPECT_EQ(Read(ref, 1, 100), std::vector<uint8_t>{ctl::kAck});
    EXPECT_EQ(Read(ref, proto::kReplyLength, 100), sim::CameraSimulator::BuildFrame("FFFF00"));
    close(ref);
}

TEST_F(ClSerSim, ReadWaitsOutItsTimeOutWhenTheCameraIsSilent) {
    ::setenv("SLTX_CAMSIM", "--silent", 1);
    void* ref = nullptr;
    ASSERT_EQ(init(0, &ref), 0);
    Write(ref, {ctl::kEnq});
    const auto start = std::chrono::steady_clock::now();
    const clock_t cpuStart = std::clock();
    int32_t result = 0;
    // A silent camera makes the read return no bytes and a non-zero status.
    EXPECT_TRUE(Read(ref, 1, 150, &result).empty());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(result, 0);
    EXPECT_GE(elapsed, milliseconds(150));
    EXPECT_LT(elapsed, milliseconds(1000));
    // Slept, not spun.
    EXPECT_LT(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC, 0.05);
    close(ref);
}

TEST_F(ClSerSim, InitFailsOnRequestOrForBadArguments) {
    void* ref = nullptr;
    // Port index 1 is refused and ref stays null. A null out-pointer is refused too.
    EXPECT_NE(init(1, &ref), 0);
    EXPECT_EQ(ref, nullptr);
    EXPECT_NE(init(0, nullptr), 0);
    ::setenv("SLTX_CAMSIM", "--init-fails", 1);
    EXPECT_NE(init(0, &ref), 0);
    EXPECT_EQ(ref, nullptr);
    ::setenv("SLTX_CAMSIM", "--no-such-option", 1);
    EXPECT_NE(init(0, &ref), 0);
    EXPECT_EQ(ref, nullptr);
}

TEST_F(ClSerSim, ChaosPauseHoldsBackTheAnswer) {
    ::setenv("SLTX_CAMSIM", "--chaos 1:1 --chaos-only pause-over --chaos-wait 200", 1);
    void* ref = nullptr;
    ASSERT_EQ(init(0, &ref), 0);
    Write(ref, {ctl::kEnq});
    EXPECT_TRUE(Read(ref, 1, 180).empty());
    EXPECT_EQ(Read(ref, 1, 2000), std::vector<uint8_t>{ctl::kAck});
    close(ref);
}

TEST_F(ClSerSim, PacedBytesArriveOverTime) {
    ::setenv("SLTX_CAMSIM", "--pace 300", 1);
    void* ref = nullptr;
    ASSERT_EQ(init(0, &ref), 0);
    Write(ref, {ctl::kEnq});
    EXPECT_EQ(Read(ref, 1, 100), std::vector<uint8_t>{ctl::kAck});
    Write(ref, sim::CameraSimulator::BuildFrame("01FF810A000000"));
    // ACK and reply need about 370 ms on the line: 10 ms bring at most the first byte.
    const auto early = Read(ref, 1 + proto::kReplyLength, 10);
    // After 10 ms, fewer than 4 bytes must have come.
    EXPECT_LT(early.size(), 4u);
    // Asks for the remainder, and the two reads together must make up the ACK and the full reply.
    const auto rest = Read(ref, static_cast<uint32_t>(1 + proto::kReplyLength - early.size()), 1000);
    EXPECT_EQ(early.size() + rest.size(), 1u + proto::kReplyLength);
    close(ref);
}

} // namespace
} // namespace sltx::test
