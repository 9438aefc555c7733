// sltxctl as a user runs it: a separate process against sltx-camsim on a
// pseudo-terminal, with its exit status, standard output and error checked.
#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "camera/RegisterTable.h"
#include "camera/SlDataFile.h"
#include "sim/CamsimProcess.h"
#include "support/SysfsFixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using RunResult = sltx::test::ProgramRun;

// Whole-file reads are compared with std::string equality, so the round-trip checks below compare
// files byte for byte, binary .sl images included.
std::string Slurp(const fs::path& path) { return sltx::test::ReadWholeFile(path); }

// Counts the occurrences of part in text, overlapping ones included; the tests mostly count "\n"
// to get the number of output lines, or count a trace prefix to get the number of messages sent.
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    // Each search starts one character past the last match, not past its end, so CountOf("aaa",
    // "aa") finds matches at 0 and 1 and returns 2.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// sltx-camsim in its own process; the first line of its output is the device path.
class Camsim : public sltx::sim::CamsimProcess {
public:
    // The simulator binary comes from SLTX_CAMSIM_PATH, and the options are handed on unchanged;
    // each test asserts that Path() is not empty before it uses the device.
    explicit Camsim(const std::vector<std::string>& options) : CamsimProcess(SLTX_CAMSIM_PATH, options) {}
};

// Each test gets a new temporary directory, so names such as "absent" or "missing.sl" under it
// never exist, and files written by one test cannot reach another.
class SltxctlTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before its body runs, so no test runs without its
    // directory.
    void SetUp() override {
        ASSERT_TRUE(temp_.Made());
        // dir_ is filled here, not in the member initialiser, because the path is only valid once
        // Made() has been checked.
        dir_ = temp_.Path();
    }

    // Runs sltxctl with time-outs divided by 100, so a silent camera costs milliseconds.
    // stdinPath: a file for standard input (else /dev/null).
    RunResult Run(std::vector<std::string> args, std::vector<std::string> env = {}, const std::string& stdinPath = "") {
        // Goes through the member RunProgram, so sltxctl also gets the time-out divisor.
        return RunProgram(SLTXCTL_PATH, std::move(args), std::move(env), stdinPath);
    }
    // Every program started here gets SLTXCTL_TIMEOUT_DIVISOR=100, sltx-camsim and sltx-remote
    // included, and each runs with dir_ as the directory handed to the shared runner.
    RunResult RunProgram(const std::string& program, std::vector<std::string> args, std::vector<std::string> env = {},
                         const std::string& stdinPath = "") {
        // The divisor is added after the caller's entries, so a test cannot leave it out by
        // passing its own environment.
        env.emplace_back("SLTXCTL_TIMEOUT_DIVISOR=100");
        return sltx::test::RunProgram(program, std::move(args), std::move(env), dir_, stdinPath);
    }
    // Builds paths inside the test's own directory; PathOf("absent") is the usual device that
    // cannot be opened, so a run that reached the camera would end with 4.
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Declared before dir_ so the directory exists by the time SetUp reads its path.
    sltx::test::TempDir temp_{"sltxctl-test"};
    fs::path dir_;
};

// One full cycle through a single simulator: save, change one register, restore from the file,
// then read again as JSON.
TEST_F(SltxctlTest, ReadAllSavesAFileThatWriteAllPutsBack) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    const std::string file = PathOf("a.sl");

    const RunResult read = Run({"--device", camera.Path(), "read-all", "-o", file});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // read-all lists one line per register, 71 in all, numbered 0 to 70.
    EXPECT_EQ(CountOf(read.out, "\n"), 71);
    EXPECT_NE(read.out.find("10  Programable Shutter"), std::string::npos) << read.out;
    // The -o file is a binary .sl image of exactly kFileSize bytes, whatever the listing on stdout
    // holds.
    EXPECT_EQ(fs::file_size(file), sltx::SlDataFile::kFileSize);

    // Change the camera, then restore it from the file: 36 register writes.
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "5", "9"}).exitCode, 0);
    // set and get are separate processes, so the value 9 read here really comes from the
    // simulator, not from sltxctl's memory.
    ASSERT_EQ(Run({"--device", camera.Path(), "get", "5"}).out, "9\n");
    // --trace writes each byte sent to stderr on lines starting "-> ", which lets the writes be
    // counted without the simulator's help.
    const RunResult write = Run({"--device", camera.Path(), "--trace", "write-all", file});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(CountOf(write.err, "-> 02 30 31 46 46 30 31"), 36);  // STX "01FF01": common-area writes
    // The file was saved while register 5 held 0, before the set to 9, so getting 0 back shows
    // that write-all restored it.
    EXPECT_EQ(Run({"--device", camera.Path(), "get", "5"}).out, "0\n");

    const RunResult json = Run({"--device", camera.Path(), "read-all", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The JSON listing holds the same 71 registers as the text listing.
    EXPECT_EQ(CountOf(json.out, "\"index\":"), 71);
    // 1088 is register 20's value on a new simulator; the same number comes back from get 20 in
    // later tests.
    EXPECT_NE(json.out.find("{\"index\": 20, \"name\": \"Partial Scan Width\", \"value\": 1088}"), std::string::npos);
}

// The simulator stops answering part-way through the 71 reads, so the test checks that a partial
// read leaves neither a file nor a listing.
TEST_F(SltxctlTest, CameraThatStopsAnsweringSavesNothing) {
    Camsim camera({"--stop-after", "20"});
    ASSERT_FALSE(camera.Path().empty());
    const std::string file = PathOf("b.sl");
    const RunResult r = Run({"--device", camera.Path(), "read-all", "-o", file});
    // 5 is the time-out status, the same code used when a camera never answers at all.
    EXPECT_EQ(r.exitCode, 5);
    // The -o file is created only after every register is read; a half-read camera must not leave
    // a file that looks complete.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(r.err.find("ERROR - Communication time out detected."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was saved"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Saved"), std::string::npos) << r.err;
    // The listing is printed only for a complete read, so stdout stays empty.
    EXPECT_TRUE(r.out.empty());
}

TEST_F(SltxctlTest, InfoQueryAndSend) {
    // Model and serial number are simulator options, so the info lines below can be checked for
    // exact text.
    Camsim camera({"--model", "SL-TXR900NCK", "--serial", "12345678"});
    ASSERT_FALSE(camera.Path().empty());
    const RunResult info = Run({"--device", camera.Path(), "info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Model:         SL-TXR900NCK\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Serial number: 12345678\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Version:       1.0.2.3\n"), std::string::npos) << info.out;

    // send gives no reply to print; only its exit status is checked before the query reads the
    // same register.
    EXPECT_EQ(Run({"--device", camera.Path(), "send", "01FF01080A0000"}).exitCode, 0);
    const RunResult query = Run({"--device", camera.Path(), "query", "01FF8108000000"});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    // The reply's data field is the "0A0000" that the send just wrote, so this shows the write
    // reached the simulator.
    EXPECT_EQ(query.out, "0A0000\n");
    const RunResult json = Run({"--device", camera.Path(), "info", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The vendor is taken from info's first line: 15 is the width of the aligned label ("Model:
    // " is 15 characters), so whatever vendor info printed must appear unchanged in the JSON.
    EXPECT_EQ(json.out, "{\"format_version\": 1, \"vendor\": \"" + info.out.substr(15, info.out.find('\n') - 15) +
                            "\", \"model\": \"SL-TXR900NCK\", \"serial_number\": \"12345678\", \"version\": \"1.0.2.3\"}\n");
}

TEST_F(SltxctlTest, ChannelFailuresExitWithTheStatusCode) {
    // A silent simulator never answers; with the divisor of 100 the time-out costs milliseconds,
    // not seconds.
    Camsim silent({"--silent"});
    const RunResult timeout = Run({"--device", silent.Path(), "get", "5"});
    EXPECT_EQ(timeout.exitCode, 5);
    // stderr is compared whole: the status line, then one hint line, and nothing else.
    EXPECT_EQ(timeout.err, "ERROR - Communication time out detected.\nCheck the connection.\n");
}

// The status line stays as it was; the cause follows on the next line.
TEST_F(SltxctlTest, OpenFailuresNameTheDeviceAndTheCause) {
    // A regular file: it exists and can be opened, but it is no terminal.
    std::ofstream(PathOf("plain")) << "x";
    int master = -1;
    int slave = -1;
    char pts[256] = {};
    // A real pseudo-terminal, so the only reason this device can fail to open is the lock taken
    // next.
    ASSERT_EQ(::openpty(&master, &slave, pts, nullptr, nullptr), 0);
    // The lock is held by this test process, so sltxctl must report the test itself as the holder,
    // by command name and process number.
    ASSERT_EQ(::flock(slave, LOCK_EX | LOCK_NB), 0);  // held, as by another program
    std::ifstream comm("/proc/self/comm");
    std::string self;
    // The holder's name is read from /proc/self/comm the same way sltxctl would see it, so the
    // expected text matches without naming the test binary.
    std::getline(comm, self);
    // This first line must match the program's output character for character; only the cause line
    // below it changes from case to case.
    const std::string first = "ERROR - Can not open communciation port.\n";
    const struct {
        std::string device;
        std::string cause;
    } cases[] = {
        {PathOf("no-such-device"),
         PathOf("no-such-device") + ": No such file or directory. 'sltxctl ports' lists the serial ports that are there."},
        {dir_.string(), dir_.string() + ": a directory; not a serial port."},
        {"/dev/null", "/dev/null: not a terminal device; not a serial port."},
        {PathOf("plain"), PathOf("plain") + ": not a terminal device; not a serial port."},
        {pts, std::string(pts) + ": Device or resource busy; in use by another program (" + self + ", process " +
                  std::to_string(::getpid()) + ")."},
    };
    // Each case covers one reason an open can fail: missing path, directory, character device that
    // is no terminal, regular file, and locked terminal. All of them must end with 4.
    for (const auto& c : cases) {
        const RunResult r = Run({"--device", c.device, "info"});
        EXPECT_EQ(r.exitCode, 4) << c.device;
        EXPECT_EQ(r.err, first + c.cause + "\n");
    }
    // Through a COM number as well.
    const RunResult port = Run({"--port", "2", "info"}, {"SLTX_COM2=/dev/null"});
    // A COM number goes through the same open checks after SLTX_COM2 maps it to a path, so the
    // cause names the mapped path, not "COM2".
    EXPECT_EQ(port.exitCode, 4);
    EXPECT_EQ(port.err, first + "/dev/null: not a terminal device; not a serial port.\n");
    ::close(slave);
    ::close(master);
}

// Device names and port numbers that cannot name a port end before anything opens.
TEST_F(SltxctlTest, MalformedDeviceNamesAndPortNumbersAreUsageErrors) {
    // Each entry is a channel option that cannot name a port, with the exact message; the port
    // checks accept 1 to 65535, and --port accepts 1 to 10.
    const struct {
        std::vector<std::string> channel;
        std::string message;
    } cases[] = {
        {{"--device", "tcp://127.0.0.1"},
         "--device 'tcp://127.0.0.1' has no port number; write tcp://HOST:PORT (PORT 1 to 65535)"},
        {{"--device", "tcp://host:99999"}, "--device 'tcp://host:99999': the port 99999 is outside 1 to 65535"},
        {{"--device", "rfc2217://host:0"}, "--device 'rfc2217://host:0': the port 0 is outside 1 to 65535"},
        {{"--device", "rfc2217://host:telnet"},
         "--device 'rfc2217://host:telnet': the port 'telnet' is not a number; write rfc2217://HOST:PORT (PORT 1 to 65535)"},
        {{"--device", "tcp://:4000"}, "--device 'tcp://:4000' has no valid host; write tcp://HOST:PORT (PORT 1 to 65535)"},
        {{"--device", "tcp://[::1]"}, "--device 'tcp://[::1]' has no port number; write tcp://HOST:PORT (PORT 1 to 65535)"},
        {{"--device=tcp://127.0.0.1"},
         "--device 'tcp://127.0.0.1' has no port number; write tcp://HOST:PORT (PORT 1 to 65535)"},
        {{"--port", "0"}, "--port 0 is outside 1 to 10"},
        {{"--port=11"}, "--port 11 is outside 1 to 10"},
    };
    // The command "info" is added to each case so that only the channel option can be wrong.
    for (const auto& c : cases) {
        std::vector<std::string> args = c.channel;
        args.push_back("info");
        // SLTX_COM1 points at a path that does not exist, so a run that went on to open a port
        // would end with 4 instead of the 64 expected here.
        const RunResult r = Run(args, {"SLTX_COM1=" + PathOf("absent")});
        EXPECT_EQ(r.exitCode, 64) << c.message;
        // Every usage error has the same shape: "sltxctl: " and the message, then the line
        // pointing at --help.
        EXPECT_EQ(r.err, "sltxctl: " + c.message + "\nTry 'sltxctl --help'.\n");
    }
}

// Without a channel option nothing is opened unless SLTX_DEVICE or the
// desktop's settings name a port.
TEST_F(SltxctlTest, NoImplicitPort) {
    // The simulator is used only for the cases that should succeed; the first case must fail
    // before any port is chosen.
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    // HOME and XDG_CONFIG_HOME point at empty paths in the temporary directory so the user's real
    // settings cannot name a port, and SLTX_DEVICE is set empty.
    const std::vector<std::string> home = {"HOME=" + PathOf("home"), "XDG_CONFIG_HOME=" + PathOf("config"),
                                           "SLTX_DEVICE="};
    // With no channel option, no variable and no settings file, the run must stop with 64 and say
    // how to name a port.
    const RunResult none = Run({"get", "20"}, home);
    EXPECT_EQ(none.exitCode, 64);
    EXPECT_EQ(none.err,
              "sltxctl: no port named. Name the camera's port with --device PATH (e.g. /dev/ttyUSB0; 'sltxctl ports' "
              "lists them), --port N, --camera-link LIB, or the variable SLTX_DEVICE\nTry 'sltxctl --help'.\n");

    std::vector<std::string> env = home;
    env.front() = "SLTX_DEVICE=" + camera.Path();
    const RunResult variable = Run({"get", "20"}, env);
    EXPECT_EQ(variable.exitCode, 0) << variable.err;
    // A successful get shows that the variable alone was enough to name the camera.
    EXPECT_EQ(variable.out, "1088\n");

    // The desktop's settings: the COM port it opened last and the device stored for it.
    const fs::path settings = PathOf("config") + "/Norvale Imaging Ltd./ SL-TX(R)700_900NCK.conf";
    fs::create_directories(settings.parent_path());
    // The last COM port opened is stored as 2, and [Ports] maps COM2 to the simulator, so both
    // entries are needed for a default.
    std::ofstream(settings) << "[Settings]\nCOM%20Port=2\n\n[Ports]\nCOM2=" << camera.Path() << "\n";
    const RunResult desktop = Run({"get", "20"}, home);
    EXPECT_EQ(desktop.exitCode, 0) << desktop.err;
    EXPECT_EQ(desktop.out, "1088\n");
    // --port 2 takes its device from the same [Ports] entry, because no SLTX_COM2 variable is set
    // here.
    const RunResult byNumber = Run({"--port", "2", "get", "20"}, home);
    EXPECT_EQ(byNumber.exitCode, 0) << byNumber.err;
    // A stored COM port without a stored device is no default.
    std::ofstream(settings) << "[Settings]\nCOM%20Port=1\n";
    EXPECT_EQ(Run({"get", "20"}, home).exitCode, 64);
}

// Help is printed without opening anything: the camera here would answer
// nothing, and --trace would show any byte sent.
TEST_F(SltxctlTest, HelpNeverReachesTheCamera) {
    // A silent simulator plus --trace: any message sent would show on stderr and time out with 5,
    // so an exit of 0 with empty stderr proves nothing was sent.
    Camsim silent({"--silent"});
    ASSERT_FALSE(silent.Path().empty());
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{"send", "--help"}, "Usage: sltxctl [CHANNEL] send PAYLOAD"},
        {{"query", "-h"}, "Usage: sltxctl [CHANNEL] query PAYLOAD"},
        {{"help", "send"}, "Usage: sltxctl [CHANNEL] send PAYLOAD"},
        {{"read-all", "--help"}, "Usage: sltxctl [CHANNEL] read-all [-o FILE|-] [--format sl|json] [--json]"},
        {{"write-all", "x.sl", "--verify", "--help"},
         "Usage: sltxctl [CHANNEL] write-all FILE|- [--format sl|json] [--verify] [--force]"},
        {{"set", "5", "--help"}, "Usage: sltxctl [CHANNEL] set REGISTER VALUE [--force]"},
        {{"help"}, "Usage: sltxctl [--port N | --device NAME | --camera-link LIB] [--baud 9600|115200] [--trace] COMMAND"},
        {{"--help"}, "Usage: sltxctl [--port N | --device NAME | --camera-link LIB] [--baud 9600|115200] [--trace] COMMAND"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--device", silent.Path(), "--trace"};
        // The channel options come first, then each case's command words, so --help is checked
        // wherever it appears after the command.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 0) << c.firstLine;
        // Only the first line of the help is compared; it names the command the help belongs to.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.firstLine);
        EXPECT_EQ(r.err, "") << c.firstLine;
    }
    // After "--" it is a payload again, and a bad one.
    const RunResult payload = Run({"--device", PathOf("absent"), "send", "--", "--help"});
    // The device path does not exist, so 4 shows that the run went on to open a port instead of
    // printing help.
    EXPECT_EQ(payload.exitCode, 4) << payload.err;
    const RunResult unknown = Run({"help", "bogus"});
    EXPECT_EQ(unknown.exitCode, 64);
    // An unknown topic for help is a usage error like an unknown command.
    EXPECT_EQ(unknown.err, "sltxctl: help: unknown command 'bogus'\nTry 'sltxctl --help'.\n");

    // Every exit status is listed where a user looks.
    const std::string usage = Run({"--help"}).out;
    for (const char* line : {"   0  success\n", "   4  Can not open communciation port.\n",
                             "   5  Communication time out detected.\n", "  26  ", "  27  ",
                             "  64  usage error", "  65  data file not of this program", "  66  data file cannot be read\n",
                             "  69  defect detection ended", "  73  data file cannot be written\n",
                             "  75  defect detection still running", "  80  diff found differences"}) {
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    }
    // Register numbers in the help must read 0 to 70; "0 to 71" must not appear anywhere.
    EXPECT_EQ(usage.find("0 to 71"), std::string::npos);
    EXPECT_NE(usage.find("number 0 to 70"), std::string::npos);
}

TEST_F(SltxctlTest, VersionOfEveryProgramWithoutAWindowOrACamera) {
    const RunResult ctl = Run({"--version"});
    EXPECT_EQ(ctl.exitCode, 0);
    // SLTX_VERSION is a string macro joined to the literal at compile time, so the three programs
    // must print the same version as the build.
    EXPECT_EQ(ctl.out, "sltxctl " SLTX_VERSION "\n");
    // The member RunProgram is used so the simulator is started the same way as sltxctl, with the
    // divisor set.
    const RunResult sim = RunProgram(SLTX_CAMSIM_PATH, {"--version"});
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_EQ(sim.out, "sltx-camsim " SLTX_VERSION "\n");
#ifdef SLTX_REMOTE_PATH
    // No display is named: a window could not even be tried.
    const RunResult remote = RunProgram(SLTX_REMOTE_PATH, {"--version"}, {"DISPLAY=", "WAYLAND_DISPLAY=",
                                                                             "QT_QPA_PLATFORM=xcb"});
    // Exit 0 with no display available shows that --version is answered before any window is
    // tried.
    EXPECT_EQ(remote.exitCode, 0) << remote.err;
    EXPECT_EQ(remote.out, "sltx-remote " SLTX_VERSION "\n");
#endif
}

// send and query take 1 to 22 printable ASCII characters; nothing else is sent.
TEST_F(SltxctlTest, PayloadsAreCheckedBeforeAnythingIsSent) {
    // The simulator exists, so a payload that got past the checks would reach it; --trace and the
    // exact stderr make sure none does.
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    const struct {
        std::string payload;
        std::string message;
    } cases[] = {
        {"", "the payload is empty; give 1 to 22 printable ASCII characters"},
        {"\xC3\xA9", "character 1 of the payload (byte 0xC3) is not printable ASCII"},
        {std::string(30, '0'), "the payload has 30 characters; a message carries at most 22"},
        {"01FF\n", "character 5 of the payload (byte 0x0A) is not printable ASCII"},
    };
    // Both commands share the payload checks, so every case is run once for send and once for
    // query.
    for (const char* command : {"send", "query"}) {
        for (const auto& c : cases) {
            // "--" ends the options, so the empty payload and the others are taken as payloads and
            // not read as options.
            const RunResult r = Run({"--device", camera.Path(), "--trace", command, "--", c.payload});
            EXPECT_EQ(r.exitCode, 64) << command << " " << c.message;
            // Each message ends with "; nothing was sent", and stderr is compared whole, so no
            // trace line may appear.
            EXPECT_EQ(r.err, "sltxctl: " + std::string(command) + ": " + c.message +
                                 "; nothing was sent\nTry 'sltxctl --help'.\n");
        }
    }
    // The "--device=PATH" form must work the same as the two-word form.
    const RunResult assigned = Run({"--device=" + camera.Path(), "query", "01FF8108000000"});
    EXPECT_EQ(assigned.exitCode, 0) << assigned.err;
    // Seven bytes: a six-character reply and its newline, the same shape as "0A0000\n" in the info
    // test.
    EXPECT_EQ(assigned.out.size(), 7u) << assigned.out;
}

// The other two channels: a COM port number mapped to the simulator's device,
// and the Camera Link serial library flavour of the simulator.
TEST_F(SltxctlTest, PortNumberAndCameraLinkChannels) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    // SLTX_COM3 maps the port number to the simulator's pseudo-terminal, with the line speed set
    // to 115200.
    const RunResult port = Run({"--port", "3", "--baud", "115200", "get", "20"}, {"SLTX_COM3=" + camera.Path()});
    EXPECT_EQ(port.exitCode, 0) << port.err;
    EXPECT_EQ(port.out, "1088\n");
    // No SLTX_COM11 is needed: 11 is refused before any mapping is looked at.
    const RunResult badPort = Run({"--port", "11", "info"});
    EXPECT_EQ(badPort.exitCode, 64) << badPort.err;
    EXPECT_EQ(badPort.err, "sltxctl: --port 11 is outside 1 to 10\nTry 'sltxctl --help'.\n");
#ifdef SLTX_CLSERSIM_LIBRARY
    // SLTX_CAMSIM hands simulator options to the Camera Link library's built-in simulator, the way
    // --model is passed on the command line elsewhere.
    const RunResult link = Run({"--camera-link", SLTX_CLSERSIM_LIBRARY, "info"}, {"SLTX_CAMSIM=--model SL-TX700NCK"});
    EXPECT_EQ(link.exitCode, 0) << link.err;
    EXPECT_NE(link.out.find("Model:         SL-TX700NCK\n"), std::string::npos) << link.out;
    const RunResult silent = Run({"--camera-link", SLTX_CLSERSIM_LIBRARY, "read-all"}, {"SLTX_CAMSIM=--stop-after 3"});
    // A Camera Link camera that stops answering gives the same time-out status, 5, as a serial
    // one.
    EXPECT_EQ(silent.exitCode, 5) << silent.err;
#endif
}

// Bad command lines end before the channel opens: the device named does not
// exist, so reaching the camera would exit with 4 instead of 64.
TEST_F(SltxctlTest, UsageErrorsExit64WithoutTouchingTheCamera) {
    // Each entry is a command line that must be refused; "get 71" and "set 71 0" fall outside 0 to
    // 70, and "set 20 0" is outside register 20's range.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bogus"},
        {"get"},
        {"get", "72"},
        {"get", "-1"},
        {"get", "five"},
        {"get", "71"},
        {"set", "5"},
        {"set", "5", "256"},
        {"set", "5", "-1"},
        {"set", "20", "0"},
        {"set", "5", "1x"},
        {"set", "5", "99999999999"},
        {"set", "71", "0"},
        {"read-all", "-o"},
        {"read-all", "--xml"},
        {"write-all"},
        {"query"},
        {"send", "a", "b"},
        {"info", "extra"},
        {"--baud", "4800", "info"},
        {"--port", "x", "info"},
        {"--port", "1", "--device", "/dev/null", "info"},
        {"--frobnicate", "info"},
        {"show"},
        {"show", "a.txt"},
        {"convert", "a.sl"},
        {"convert", "a.sl", "b.txt"},
        {"diff", "a.sl"},
        {"diff", "a.sl", "cam"},
        {"write-all", "a.sl", "--check"},
    };
    // args is a copy, so adding the device below leaves the table unchanged for the failure
    // message.
    for (std::vector<std::string> args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        // A device that does not exist is put in front unless the case starts with its own option,
        // so those cases keep exactly the channel options they test.
        if (args.empty() || args[0].rfind("--", 0) != 0) args.insert(args.begin(), {"--device", PathOf("absent")});
        const RunResult r = Run(args);
        // 64 instead of 4 shows the command line was refused before the missing device was opened.
        EXPECT_EQ(r.exitCode, 64) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find("sltxctl: "), std::string::npos) << joined;
    }
    const RunResult range = Run({"--device", PathOf("absent"), "set", "8", "769"});
    // The range message must name register 8's own limits, 0 to 768; the value 769 is one above
    // the top.
    EXPECT_NE(range.err.find("0 to 768"), std::string::npos) << range.err;
}

TEST_F(SltxctlTest, WriteAllRefusesFilesThatAreNotCompleteDataFiles) {
    // Values{} gives all-zero registers; only the file format matters in this test, not the
    // values.
    const std::vector<uint8_t> good = sltx::SlDataFile::Encode(sltx::SlDataFile::Values{});
    std::vector<uint8_t> lower = good;
    // Byte 1 of a good image is 'S' (later tests set it back that way); changing its case makes
    // the file belong to another program.
    lower[1] = 's';
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int exitCode;
        const char* message;
    } cases[] = {
        {"lower.sl", lower, 65, "File type mismatch.\nFile \"lower.sl\" does not contain data for  SL-TX(R)700_900NCK apprication.\n"},
        {"50%2off.sl", lower, 65, "File \"50%2off.sl\" does not contain data for  SL-TX(R)700_900NCK apprication.\n"},
        {"short.sl", std::vector<uint8_t>(good.begin(), good.begin() + 24), 65, "Unexpected file format."},
        {"empty.sl", {}, 65, "empty"},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf(c.name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        // Every case names a device that does not exist, so 65 shows the file was refused before
        // any port was opened.
        const RunResult r = Run({"--device", PathOf("absent"), "write-all", path});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    }
    // A file that cannot be read is 66, kept apart from a file with bad contents, which is 65.
    EXPECT_EQ(Run({"--device", PathOf("absent"), "write-all", PathOf("missing.sl")}).exitCode, 66);
}

// Settings as text. The camera's values are moved off their defaults first, so
// that a file of defaults cannot pass for the camera's.
class SettingsTextTest : public SltxctlTest {
protected:
    // Writes text without a trailing newline of its own; callers pass the whole document.
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(PathOf(name)) << text; }
    // The read-all --json document with one piece of text replaced.
    std::string JsonWith(const std::string& from, const std::string& to) {
        // good.json must already have been written by the test; only the first match is replaced.
        std::string json = Slurp(PathOf("good.json"));
        const size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // If the text is missing, the EXPECT above records the failure and the document is
        // returned unchanged instead of being cut at npos.
        if (at != std::string::npos) json.replace(at, from.size(), to);
        return json;
    }
};

// Registers 8 and 20 are moved first, so matching output cannot come from a file of defaults.
TEST_F(SettingsTextTest, ShowAndConvertUseTheReadAllFormsAndRoundTripByteForByte) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "8", "700"}).exitCode, 0);
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "20", "512"}).exitCode, 0);
    // read-all -o writes the file and still prints the listing, so text.out can be compared with
    // show's output.
    const RunResult text = Run({"--device", camera.Path(), "read-all", "-o", PathOf("good.sl")});
    const RunResult json = Run({"--device", camera.Path(), "read-all", "--json"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    ASSERT_EQ(json.exitCode, 0) << json.err;

    const RunResult shown = Run({"show", PathOf("good.sl")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, text.out);
    EXPECT_EQ(Run({"show", PathOf("good.sl"), "--json"}).out, json.out);

    // The form is chosen from the file name's extension: .sl is read, .json is written.
    ASSERT_EQ(Run({"convert", PathOf("good.sl"), PathOf("good.json")}).exitCode, 0);
    EXPECT_EQ(Slurp(PathOf("good.json")), json.out);
    const RunResult back = Run({"convert", PathOf("good.json"), PathOf("back.SL")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    // Going from .sl to .json and back reproduces the file byte for byte; the upper-case ".SL"
    // extension is accepted as well.
    EXPECT_EQ(Slurp(PathOf("back.SL")), Slurp(PathOf("good.sl")));
    EXPECT_EQ(Run({"show", PathOf("good.json")}).out, text.out);
}

TEST_F(SettingsTextTest, BadInputIsRefusedWithItsReasonAndWritesNothing) {
    // 66 on a missing input before any other file is made.
    ASSERT_EQ(Run({"convert", PathOf("absent.json"), PathOf("x.sl")}).exitCode, 66);
    sltx::SlDataFile::Values defaults{};
    // Each register gets its default, so every input below starts from a valid file and differs in
    // one place only.
    for (int i = 0; i < sltx::reg::kCount; ++i) defaults[static_cast<size_t>(i)] = GetDefault(i, true);
    std::vector<uint8_t> image = sltx::SlDataFile::Encode(defaults);
    // The first 312 bytes of the image are written as defaults.sl, the base that the damaged
    // copies are made from.
    std::ofstream(PathOf("defaults.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    // good.json holds the defaults as text; JsonWith edits copies of it below.
    ASSERT_EQ(Run({"convert", PathOf("defaults.sl"), PathOf("good.json")}).exitCode, 0);
    std::ofstream(PathOf("truncated.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 100);
    // Byte 1 is changed only for this copy and set back to 'S' next, so reserved.sl differs from a
    // good file only in the reserved row.
    image[1] = 's';
    std::ofstream(PathOf("foreign.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    image[1] = 'S';
    image[sltx::SlDataFile::kFileSize - 4] = 1;  // the reserved row, which the text form has no place for
    std::ofstream(PathOf("reserved.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    // The exact text convert writes for register 8 at its default 0, so the replacements below
    // find it.
    const std::string gain = "{\"index\": 8, \"name\": \"Gain Level\", \"value\": 0}";
    // Dropping the entry with its separator keeps the JSON well-formed, so the only fault is the
    // missing register.
    WriteText("missing.json", JsonWith(gain + ",\n", ""));
    WriteText("duplicate.json", JsonWith("\"index\": 9,", "\"index\": 8,"));
    // In "  {\"index\": 8, \"value\": 769}" the value starts at column 25, which is where
    // range.json and string.json point.
    WriteText("range.json", JsonWith(gain, "{\"index\": 8, \"value\": 769}"));
    WriteText("string.json", JsonWith(gain, "{\"index\": 8, \"value\": \"12\"}"));
    WriteText("malformed.json", JsonWith(gain + ",", gain));

    const struct {
        const char* in;
        const char* out;
        int exitCode;
        const char* message;
    } cases[] = {
        {"absent.sl", "x.json", 66, "absent.sl: cannot read the file: No such file or directory"},
        {"foreign.sl", "x.json", 65, "File type mismatch."},
        {"truncated.sl", "x.json", 65, "truncated.sl: Unexpected file format."},
        {"reserved.sl", "x.json", 65, "register 71 \"(Reserved)\" holds 1"},
        {"missing.json", "x.sl", 65, "missing.json: register 8 \"Gain Level\" is missing"},
        {"duplicate.json", "x.sl", 65, "duplicate.json:11:13: register 8 \"Gain Level\" is given twice (first on line 10)"},
        {"range.json", "x.sl", 65, "range.json:10:25: register 8 \"Gain Level\": value 769 is outside 0 to 768"},
        {"string.json", "x.sl", 65, "string.json:10:25: register 8 \"Gain Level\": value \"12\" is not an integer"},
        {"malformed.json", "x.sl", 65, "malformed.json:11:3: expected ',' or ']'"},
    };
    for (const auto& c : cases) {
        const RunResult convert = Run({"convert", PathOf(c.in), PathOf(c.out)});
        EXPECT_EQ(convert.exitCode, c.exitCode) << c.in << "\n" << convert.err;
        EXPECT_NE(convert.err.find(c.message), std::string::npos) << c.in << "\n" << convert.err;
        // No output file may exist after any refusal, not even an empty or partial one.
        EXPECT_FALSE(fs::exists(PathOf(c.out))) << c.in;
        // reserved.sl is a valid data file, so show accepts it; only its text form cannot be
        // written.
        if (std::string(c.in) == "reserved.sl") continue;  // a good data file; only its text form cannot be
        const RunResult show = Run({"show", PathOf(c.in)});
        EXPECT_EQ(show.exitCode, c.exitCode) << c.in;
        // A refused input prints nothing on stdout, only the reason on stderr.
        EXPECT_TRUE(show.out.empty()) << c.in;
    }
    // Only the inputs and the program's own stdout and stderr captures are left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 12);
}

TEST_F(SettingsTextTest, DiffListsEachDifferingRegisterAndExits80) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    // a.sl and a.json hold the same values in two forms, so the first diff must find nothing.
    ASSERT_EQ(Run({"--device", camera.Path(), "read-all", "-o", PathOf("a.sl")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", PathOf("a.sl"), PathOf("a.json")}).exitCode, 0);
    const RunResult same = Run({"diff", PathOf("a.sl"), PathOf("a.json")});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    // No differences means exit 0 and empty stdout.
    EXPECT_EQ(same.out, "");

    ASSERT_EQ(Run({"--device", camera.Path(), "set", "8", "100"}).exitCode, 0);
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "5", "9"}).exitCode, 0);
    // "camera" as an operand reads the live registers; the file is A and the camera is B.
    const RunResult vsCamera = Run({"--device", camera.Path(), "diff", PathOf("a.json"), "camera"});
    EXPECT_EQ(vsCamera.exitCode, 80) << vsCamera.err;
    // One line per differing register, in index order: the file's value, then the camera's.
    EXPECT_EQ(vsCamera.out, " 5  Shutter Speed                  0  9\n"
                            " 8  Gain Level                     0  100\n");
    ASSERT_EQ(Run({"--device", camera.Path(), "read-all", "-o", PathOf("b.sl")}).exitCode, 0);
    // A fresh read-all matches the camera it came from.
    EXPECT_EQ(Run({"--device", camera.Path(), "diff", "camera", PathOf("b.sl")}).exitCode, 0);
    const RunResult files = Run({"diff", PathOf("b.sl"), PathOf("a.sl")});
    EXPECT_EQ(files.exitCode, 80);
    // Swapping A and B swaps the two value columns.
    EXPECT_EQ(files.out, " 5  Shutter Speed                  9  0\n"
                         " 8  Gain Level                     100  0\n");

    // A camera that does not answer keeps its status code; a bad file ends the
    // command before the camera is reached.
    Camsim silent({"--silent"});
    // The file is valid and the camera never answers, so the time-out status 5 comes through from
    // the diff.
    EXPECT_EQ(Run({"--device", silent.Path(), "diff", PathOf("a.sl"), "camera"}).exitCode, 5);
    // The missing file gives 66 even though the camera is silent, so the file is read before the
    // camera is asked.
    EXPECT_EQ(Run({"--device", silent.Path(), "diff", "camera", PathOf("absent.sl")}).exitCode, 66);
}

TEST_F(SettingsTextTest, WriteAllVerifyCatchesAWriteTheCameraIgnored) {
    Camsim reference({});
    ASSERT_FALSE(reference.Path().empty());
    // The reference file wants register 8 at 100 instead of its default 0.
    ASSERT_EQ(Run({"--device", reference.Path(), "set", "8", "100"}).exitCode, 0);
    ASSERT_EQ(Run({"--device", reference.Path(), "read-all", "-o", PathOf("want.sl")}).exitCode, 0);

    // "Gain Level" (common 0C) acknowledged but never stored.
    Camsim stuck({"--ignore-writes", "0C"});
    ASSERT_FALSE(stuck.Path().empty());
    const RunResult caught = Run({"--device", stuck.Path(), "write-all", PathOf("want.sl"), "--verify"});
    EXPECT_EQ(caught.exitCode, 80) << caught.err;
    // --verify reports mismatches in diff's format and with diff's exit code 80: wanted 100, read
    // back 0.
    EXPECT_EQ(caught.out, " 8  Gain Level                     100  0\n");
    // Without --verify the ignored write goes unnoticed and the run succeeds.
    EXPECT_EQ(Run({"--device", stuck.Path(), "write-all", PathOf("want.sl")}).exitCode, 0);

    // A file asking for a factory reset: "Factory Set" goes out as 0 and is not
    // compared, everything else reads back as written.
    ASSERT_EQ(Run({"convert", PathOf("want.sl"), PathOf("want.json")}).exitCode, 0);
    std::string json = Slurp(PathOf("want.json"));
    const std::string factory = "\"Factory Set\", \"value\": 0";
    ASSERT_NE(json.find(factory), std::string::npos);
    // Only Factory Set's value is changed, and the result is converted back to .sl for write-all.
    json.replace(json.find(factory), factory.size(), "\"Factory Set\", \"value\": 1");
    WriteText("reset.json", json);
    ASSERT_EQ(Run({"convert", PathOf("reset.json"), PathOf("reset.sl")}).exitCode, 0);
    // A new simulator, so the reads back can only return what this write-all sent.
    Camsim fresh({});
    const RunResult good = Run({"--device", fresh.Path(), "--trace", "write-all", PathOf("reset.sl"), "--verify"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "");
    // 36 writes still go out, but only 35 reads back follow, because Factory Set is not compared.
    EXPECT_EQ(CountOf(good.err, "-> 02 30 31 46 46 30 31"), 36);  // 36 writes, then 35 reads back
    EXPECT_EQ(CountOf(good.err, "-> 02 30 31 46 46 38 31"), 35);

    // Reading back from a camera that stopped answering reports its status code.
    Camsim tired({"--stop-after", "40"});
    // --stop-after 40 lets the 36 writes through, then the reads back fail, so the time-out status
    // 5 is returned.
    EXPECT_EQ(Run({"--device", tired.Path(), "write-all", PathOf("want.sl"), "--verify"}).exitCode, 5);
}

// The listing of the typical machine: a 16550A, an empty 8250 node, an FTDI
// adapter with its by-id link (COM 2 set to that link), a modem-class
// adapter and virtual terminals. Exactly the three real ports are listed.
TEST_F(SltxctlTest, PortsListsTheRealPortsOfAFixtureTreeWithTheirComNumbers) {
    // The fixture builds a fake sysfs tree and device directory that sltxctl reads through
    // SLTX_SYSFS_ROOT and SLTX_DEV_ROOT.
    sltx::test::SysfsFixture tree;
    tree.AddUart("ttyS0", 4);
    tree.AddUart("ttyS1", 0);
    tree.AddUsbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "ftdi_sio");
    tree.AddUsbAcm("ttyACM0", {"Arduino (www.arduino.cc)", "Uno", "85736323838351F0E1E1"});
    for (const char* vt : {"console", "tty0", "tty1"}) tree.AddVirtualTerminal(vt);
    const std::string dev = tree.DevRoot();
    const std::string byId = "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    // SLTX_COM2 names the by-id link under /dev, and the listing shows it as COM2 of ttyUSB0; COM1
    // and COM3 are set empty so the caller's environment cannot add mappings.
    const std::vector<std::string> env = {"SLTX_SYSFS_ROOT=" + tree.SysRoot(), "SLTX_DEV_ROOT=" + dev,
                                          "SLTX_COM2=/dev" + byId, "SLTX_COM1=", "SLTX_COM3="};

    // The fixture's nodes are this user's files: the user may open them.
    struct stat node {};
    // The expected group is read from the fixture node itself, so the check holds whatever group
    // the test user's files get.
    ASSERT_EQ(::stat((dev + "/ttyS0").c_str(), &node), 0);
    const struct group* nodeGroup = ::getgrgid(node.st_gid);
    // When the group has no entry in the group database, the number is expected instead of a name.
    const std::string group = nodeGroup != nullptr ? nodeGroup->gr_name : std::to_string(node.st_gid);
    const RunResult json = Run({"ports", "--json"}, env);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The JSON list is sorted by device path (ttyACM0, ttyS0, ttyUSB0) and compared whole, so an
    // extra port, a changed field or a different order fails.
    EXPECT_EQ(json.out,
              "[\n"
              "  {\"device\": \"" + dev + "/ttyACM0\", \"by_id\": null, \"driver\": \"cdc_acm\", "
              "\"description\": \"Arduino (www.arduino.cc) Uno 85736323838351F0E1E1\", \"usb_id\": \"2341:0043\", "
              "\"serial\": \"85736323838351F0E1E1\", \"com\": null, \"may_open\": true, \"group\": \"" + group + "\"},\n"
              "  {\"device\": \"" + dev + "/ttyS0\", \"by_id\": null, \"driver\": \"serial\", "
              "\"description\": \"16550A UART\", \"usb_id\": null, \"serial\": null, \"com\": 1, \"may_open\": true, "
              "\"group\": \"" + group + "\"},\n"
              "  {\"device\": \"" + dev + "/ttyUSB0\", \"by_id\": \"" + dev + byId + "\", \"driver\": \"ftdi_sio\", "
              "\"description\": \"FTDI FT232R USB UART A50285BI\", \"usb_id\": \"0403:6001\", \"serial\": \"A50285BI\", "
              "\"com\": 2, \"may_open\": true, \"group\": \"" + group + "\"}\n"
              "]\n");
    EXPECT_EQ(json.err, "");

    const RunResult text = Run({"ports"}, env);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // Three lines in the text form, one per real port; ttyS1 and the virtual terminals are left
    // out.
    EXPECT_EQ(CountOf(text.out, "\n"), 3);
    EXPECT_NE(text.out.find(dev + "/ttyUSB0  " + dev + byId +
                            "  ftdi_sio  \"FTDI FT232R USB UART A50285BI\"  0403:6001  A50285BI  COM2  may open: yes\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(dev + "/ttyACM0  -  cdc_acm  \"Arduino (www.arduino.cc) Uno 85736323838351F0E1E1\"  "
                            "2341:0043  85736323838351F0E1E1  -  may open: yes\n"),
              std::string::npos)
        << text.out;

    // --all is no option of ports, so it is a usage error.
    EXPECT_EQ(Run({"ports", "--all"}, env).exitCode, 64);
    // No ports at all is an empty list, not an error.
    const RunResult none = Run({"ports", "--json"}, {"SLTX_SYSFS_ROOT=" + PathOf("nosys"), "SLTX_DEV_ROOT=" + dev});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "[]\n");
}

// A .sl file that holds values outside their range: shown with marks and 65,
// refused by convert and write-all before anything is written or sent,
// accepted with --force.
TEST_F(SettingsTextTest, ValuesOutsideTheirRangeAreMarkedOrRefused) {
    sltx::SlDataFile::Values values{};
    for (int i = 0; i < sltx::reg::kCount; ++i) values[static_cast<size_t>(i)] = GetDefault(i, true);
    // Both values lie outside their ranges (0 to 768 and 0 to 255), yet the .sl image can hold
    // them.
    values[sltx::reg::kGainLevel] = 99999;
    values[sltx::reg::kShutterSpeed] = -5;
    const std::vector<uint8_t> image = sltx::SlDataFile::Encode(values);
    std::ofstream(PathOf("wild.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    // One line per bad register in index order, the same for show, convert and write-all; only the
    // closing line differs.
    const std::string lines = PathOf("wild.sl") + ": register 5 \"Shutter Speed\" holds -5, outside 0 to 255\n" +
                              PathOf("wild.sl") + ": register 8 \"Gain Level\" holds 99999, outside 0 to 768\n";

    const RunResult show = Run({"show", PathOf("wild.sl")});
    EXPECT_EQ(show.exitCode, 65);
    // show still lists all 71 registers and marks the bad ones, but ends with 65.
    EXPECT_EQ(CountOf(show.out, "\n"), 71);
    EXPECT_NE(show.out.find(" 8  Gain Level                     99999  <- outside 0 to 768\n"), std::string::npos);
    EXPECT_EQ(show.err, lines + "Values outside their range are marked; the camera would not take them.\n");

    const RunResult convert = Run({"convert", PathOf("wild.sl"), PathOf("wild.json")});
    EXPECT_EQ(convert.exitCode, 65);
    EXPECT_EQ(convert.err, lines + "Nothing was written; --force converts the values as they are.\n");
    EXPECT_FALSE(fs::exists(PathOf("wild.json")));
    const RunResult forced = Run({"convert", "--force", PathOf("wild.sl"), PathOf("wild.json")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // --force keeps the out-of-range value in the converted file.
    EXPECT_NE(Slurp(PathOf("wild.json")).find("\"value\": 99999}"), std::string::npos);
    // Reading the .json form checks the ranges too, so the forced file is refused by show.
    EXPECT_EQ(Run({"show", PathOf("wild.json")}).exitCode, 65);  // the .json form keeps to the ranges

    // The device does not exist: reaching it would exit 4.
    const RunResult write = Run({"--device", PathOf("absent"), "write-all", PathOf("wild.sl")});
    EXPECT_EQ(write.exitCode, 65);
    EXPECT_EQ(write.err, lines + "Nothing was sent to the camera; --force sends the values as they are.\n");
    EXPECT_EQ(Run({"--device", PathOf("absent"), "write-all", PathOf("wild.json")}).exitCode, 65);
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    // --force lets the same file be sent to a real simulator.
    EXPECT_EQ(Run({"--device", camera.Path(), "write-all", "--force", PathOf("wild.json")}).exitCode, 0);
}

TEST_F(SettingsTextTest, ReadOnlyRegistersAndRegistersByName) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    // --trace is on and stderr is compared whole, so no trace line, and no byte sent, may appear.
    const RunResult readOnly = Run({"--device", camera.Path(), "--trace", "set", "70", "5"});
    EXPECT_EQ(readOnly.exitCode, 64);
    EXPECT_EQ(readOnly.err, "sltxctl: set: register 70 \"Camera Information\" is read-only; --force writes it anyway "
                            "(for engineers)\nTry 'sltxctl --help'.\n");
    // --force before the register number lets the read-only register be written.
    EXPECT_EQ(Run({"--device", camera.Path(), "set", "--force", "70", "5"}).exitCode, 0);

    // Names are matched without regard to case, with "-" standing for a space; both name forms
    // reach register 8.
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "gain-level", "700"}).exitCode, 0);
    EXPECT_EQ(Run({"--device", camera.Path(), "get", "8"}).out, "700\n");
    EXPECT_EQ(Run({"--device", camera.Path(), "get", "GAIN LEVEL"}).out, "700\n");
    const RunResult repeated = Run({"--device", camera.Path(), "get", "Shutter Speed"});
    EXPECT_EQ(repeated.exitCode, 64);
    // A name shared by two registers is refused, and the numbers that share it are listed.
    EXPECT_EQ(repeated.err, "sltxctl: get: the name 'Shutter Speed' belongs to registers 5 and 7; give the number\n"
                            "Try 'sltxctl --help'.\n");
    const RunResult outside = Run({"--device", camera.Path(), "get", "71"});
    // The upper bound is 70, one below the register count of 71.
    EXPECT_EQ(outside.err, "sltxctl: get: register index 71 is outside 0 to 70\nTry 'sltxctl --help'.\n");
}

// write-all takes the .json form, read-all -o writes the form its name asks
// for, and "-" stands for standard input or output.
TEST_F(SettingsTextTest, BothFormsEverywhereAndStandardStreams) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "8", "700"}).exitCode, 0);
    // The .json extension of --output selects the text form.
    const RunResult saved = Run({"--device", camera.Path(), "read-all", "--output=" + PathOf("cam.json")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string json = Slurp(PathOf("cam.json"));
    EXPECT_EQ(json.rfind("{\"format_version\": 1, \"registers\": [\n", 0), 0u) << json.substr(0, 80);
    EXPECT_NE(json.find("{\"index\": 8, \"name\": \"Gain Level\", \"value\": 700}"), std::string::npos);

    // "-" with --format json writes to stdout the same bytes as the .json file.
    const RunResult toOut = Run({"--device", camera.Path(), "read-all", "-o", "-", "--format", "json"});
    EXPECT_EQ(toOut.exitCode, 0) << toOut.err;
    EXPECT_EQ(toOut.out, json);
    const RunResult slOut = Run({"--device", camera.Path(), "read-all", "-o", "-"});
    // Without --format, "-o -" writes the binary .sl image, exactly kFileSize bytes on stdout.
    EXPECT_EQ(slOut.out.size(), sltx::SlDataFile::kFileSize);
    // Kept as a file so later runs can read the image as standard input.
    std::ofstream(PathOf("piped"), std::ios::binary) << slOut.out;

    ASSERT_EQ(Run({"--device", camera.Path(), "set", "8", "5"}).exitCode, 0);
    const RunResult write = Run({"--device", camera.Path(), "write-all", PathOf("cam.json"), "--verify"});
    EXPECT_EQ(write.exitCode, 0) << write.err;
    // write-all of the .json form restores 700 after the set to 5.
    EXPECT_EQ(Run({"--device", camera.Path(), "get", "8"}).out, "700\n");

    // Standard input in either form.
    EXPECT_EQ(Run({"show", "-"}, {}, PathOf("piped")).out, Run({"show", PathOf("cam.json")}).out);
    EXPECT_EQ(Run({"show", "-", "--format=json"}, {}, PathOf("cam.json")).out, Run({"show", PathOf("cam.json")}).out);
    const RunResult converted = Run({"convert", "-", PathOf("from-input.json")}, {}, PathOf("piped"));
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(Slurp(PathOf("from-input.json")), json);
    const RunResult toStdout = Run({"convert", PathOf("cam.json"), "-", "--format", "sl"});
    EXPECT_EQ(toStdout.out, slOut.out);
    EXPECT_EQ(Run({"diff", "-", PathOf("cam.json")}, {}, PathOf("piped")).exitCode, 0);
    // No stdinPath means /dev/null, an empty input, which is refused with 65.
    const RunResult emptyInput = Run({"show", "-"});
    EXPECT_EQ(emptyInput.exitCode, 65);
    EXPECT_EQ(emptyInput.err, "standard input: empty; it holds no register values.\n");

    const struct {
        std::vector<std::string> args;
        std::string message;
    } usage[] = {
        {{"read-all", "-o", "x.txt"},
         "read-all: 'x.txt' is neither a .sl data file nor a .json text form (or name the form with --format)"},
        {{"read-all", "--format", "json"}, "read-all: --format goes with -o"},
        {{"show", "-", "--format", "xml"}, "show: --format takes sl or json, not 'xml'"},
        {{"diff", "-", "-"}, "diff: only one of A and B can be standard input"},
        {{"read-all", "--json=yes"}, "read-all: option --json takes no value"},
    };
    for (const auto& c : usage) {
        // The device does not exist, so each case must be refused as a usage error before any port
        // is opened.
        std::vector<std::string> args = {"--device", PathOf("absent")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 64) << c.message;
        EXPECT_EQ(r.err, "sltxctl: " + c.message + "\nTry 'sltxctl --help'.\n");
    }
}

TEST_F(SettingsTextTest, DiffAndDefectsAsJson) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    // The -o file's .json extension makes a saved file that diff compares against the camera
    // later.
    ASSERT_EQ(Run({"--device", camera.Path(), "read-all", "-o", PathOf("a.json")}).exitCode, 0);
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "8", "100"}).exitCode, 0);
    const RunResult differ = Run({"--device", camera.Path(), "diff", PathOf("a.json"), "camera", "--json"});
    EXPECT_EQ(differ.exitCode, 80);
    EXPECT_EQ(differ.out, "{\"format_version\": 1, \"differences\": [\n"
                          "  {\"index\": 8, \"name\": \"Gain Level\", \"a\": 0, \"b\": 100}\n]}\n");
    const RunResult same = Run({"diff", PathOf("a.json"), PathOf("a.json"), "--json"});
    EXPECT_EQ(same.exitCode, 0);
    // An empty differences array with exit 0 when the two sides match.
    EXPECT_EQ(same.out, "{\"format_version\": 1, \"differences\": []}\n");

    const RunResult defects = Run({"--device", camera.Path(), "defects", "--json"});
    EXPECT_EQ(defects.exitCode, 0) << defects.err;
    // Only the start is checked: version, complete flag, then the defects array.
    EXPECT_EQ(defects.out.rfind("{\"format_version\": 1, \"complete\": true, \"defects\": [", 0), 0u) << defects.out;
}

// A write-all that stops part-way says how far it came.
TEST_F(SettingsTextTest, WriteAllThatStopsPartWaySaysHowManyRegistersWereWritten) {
    sltx::SlDataFile::Values values{};
    for (int i = 0; i < sltx::reg::kCount; ++i) values[static_cast<size_t>(i)] = GetDefault(i, true);
    // All registers at their defaults, so nothing but the camera's silence can stop the write.
    const std::vector<uint8_t> image = sltx::SlDataFile::Encode(values);
    std::ofstream(PathOf("defaults.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    // With --stop-after 10 the run must report exactly 10 of its 36 writes done.
    Camsim tired({"--stop-after", "10"});
    ASSERT_FALSE(tired.Path().empty());
    const RunResult r = Run({"--device", tired.Path(), "write-all", PathOf("defaults.sl")});
    EXPECT_EQ(r.exitCode, 5);
    // The status lines come first, then one line naming how many registers were written and which
    // register failed.
    EXPECT_EQ(r.err, "ERROR - Communication time out detected.\nCheck the connection.\n"
                     "Wrote 10 of 36 registers; register 10 \"Programable Shutter\" failed, the registers after it "
                     "were not written.\n");
}

} // namespace
