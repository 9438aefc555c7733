// sltxctl as a user runs it: a separate process against sltx-camsim on a
// pseudo-terminal, with its exit status, standard output and error checked.
#include <gtest/gtest.h>

#include <fcntl.h>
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

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// sltx-camsim in its own process; the first line of its output is the device path.
class Camsim : public sltx::sim::CamsimProcess {
public:
    explicit Camsim(const std::vector<std::string>& options) : CamsimProcess(SLTX_CAMSIM_PATH, options) {}
};

class SltxctlTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sltxctl-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs sltxctl with time-outs divided by 100, so a silent camera costs milliseconds.
    RunResult Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        args.insert(args.begin(), SLTXCTL_PATH);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        env.emplace_back("SLTXCTL_TIMEOUT_DIVISOR=100");
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        const fs::path outPath = dir_ / "stdout";
        const fs::path errPath = dir_ / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        RunResult r;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = Slurp(outPath);
        r.err = Slurp(errPath);
        return r;
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(SltxctlTest, ReadAllSavesAFileThatWriteAllPutsBack) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    const std::string file = PathOf("a.sl");

    const RunResult read = Run({"--device", camera.Path(), "read-all", "-o", file});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(CountOf(read.out, "\n"), 71);
    EXPECT_NE(read.out.find("10  Programable Shutter"), std::string::npos) << read.out;
    EXPECT_EQ(fs::file_size(file), sltx::SlDataFile::kFileSize);

    // Change the camera, then restore it from the file: 36 register writes.
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "5", "9"}).exitCode, 0);
    ASSERT_EQ(Run({"--device", camera.Path(), "get", "5"}).out, "9\n");
    const RunResult write = Run({"--device", camera.Path(), "--trace", "write-all", file});
    ASSERT_EQ(write.exitCode, 0) << write.err;
    EXPECT_EQ(CountOf(write.err, "-> 02 30 31 46 46 30 31"), 36);  // STX "01FF01": common-area writes
    EXPECT_EQ(Run({"--device", camera.Path(), "get", "5"}).out, "0\n");

    const RunResult json = Run({"--device", camera.Path(), "read-all", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(CountOf(json.out, "\"index\":"), 71);
    EXPECT_NE(json.out.find("{\"index\": 20, \"name\": \"Partial Scan Width\", \"value\": 1088}"), std::string::npos);
}

TEST_F(SltxctlTest, CameraThatStopsAnsweringSavesNothing) {
    Camsim camera({"--stop-after", "20"});
    ASSERT_FALSE(camera.Path().empty());
    const std::string file = PathOf("b.sl");
    const RunResult r = Run({"--device", camera.Path(), "read-all", "-o", file});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(r.err.find("ERROR - Communication time out detected."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was saved"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Saved"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

TEST_F(SltxctlTest, InfoQueryAndSend) {
    Camsim camera({"--model", "SL-TXR900NCK", "--serial", "12345678"});
    ASSERT_FALSE(camera.Path().empty());
    const RunResult info = Run({"--device", camera.Path(), "info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Model:         SL-TXR900NCK\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Serial number: 12345678\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Version:       1.0.2.3\n"), std::string::npos) << info.out;

    EXPECT_EQ(Run({"--device", camera.Path(), "send", "01FF01080A0000"}).exitCode, 0);
    const RunResult query = Run({"--device", camera.Path(), "query", "01FF8108000000"});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.out, "0A0000\n");
    const RunResult tooLong = Run({"--device", camera.Path(), "send", "01234567890123456789012"});
    EXPECT_EQ(tooLong.exitCode, 26);
}

TEST_F(SltxctlTest, ChannelFailuresExitWithTheStatusCode) {
    Camsim silent({"--silent"});
    const RunResult timeout = Run({"--device", silent.Path(), "get", "5"});
    EXPECT_EQ(timeout.exitCode, 5);
    EXPECT_EQ(timeout.err, "ERROR - Communication time out detected.\nCheck the connection.\n");
    const RunResult missing = Run({"--device", PathOf("no-such-device"), "info"});
    EXPECT_EQ(missing.exitCode, 4);
    EXPECT_NE(missing.err.find("ERROR - "), std::string::npos);
}

// The other two channels: a COM port number mapped to the simulator's device,
// and the Camera Link serial library flavour of the simulator.
TEST_F(SltxctlTest, PortNumberAndCameraLinkChannels) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    const RunResult port = Run({"--port", "3", "--baud", "115200", "get", "20"}, {"SLTX_COM3=" + camera.Path()});
    EXPECT_EQ(port.exitCode, 0) << port.err;
    EXPECT_EQ(port.out, "1088\n");
    const RunResult badPort = Run({"--port", "11", "info"});
    EXPECT_EQ(badPort.exitCode, 2) << badPort.err;
#ifdef SLTX_CLSERSIM_LIBRARY
    const RunResult link = Run({"--camera-link", SLTX_CLSERSIM_LIBRARY, "info"}, {"SLTX_CAMSIM=--model SL-TX700NCK"});
    EXPECT_EQ(link.exitCode, 0) << link.err;
    EXPECT_NE(link.out.find("Model:         SL-TX700NCK\n"), std::string::npos) << link.out;
    const RunResult silent = Run({"--camera-link", SLTX_CLSERSIM_LIBRARY, "read-all"}, {"SLTX_CAMSIM=--stop-after 3"});
    EXPECT_EQ(silent.exitCode, 5) << silent.err;
#endif
}

// Bad command lines end before the channel opens: the device named does not
// exist, so reaching the camera would exit with 4 instead of 64.
TEST_F(SltxctlTest, UsageErrorsExit64WithoutTouchingTheCamera) {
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
    for (std::vector<std::string> args : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        if (args.empty() || args[0].rfind("--", 0) != 0) args.insert(args.begin(), {"--device", PathOf("absent")});
        const RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 64) << joined << "\n" << r.err;
        EXPECT_NE(r.err.find("sltxctl: "), std::string::npos) << joined;
    }
    const RunResult range = Run({"--device", PathOf("absent"), "set", "8", "769"});
    EXPECT_NE(range.err.find("0 to 768"), std::string::npos) << range.err;
}

TEST_F(SltxctlTest, WriteAllRefusesFilesThatAreNotCompleteDataFiles) {
    const std::vector<uint8_t> good = sltx::SlDataFile::Encode(sltx::SlDataFile::Values{});
    std::vector<uint8_t> lower = good;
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
        const RunResult r = Run({"--device", PathOf("absent"), "write-all", path});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    }
    EXPECT_EQ(Run({"--device", PathOf("absent"), "write-all", PathOf("missing.sl")}).exitCode, 66);
}

// Settings as text. The camera's values are moved off their defaults first, so
// that a file of defaults cannot pass for the camera's.
class SettingsTextTest : public SltxctlTest {
protected:
    void WriteText(const std::string& name, const std::string& text) { std::ofstream(PathOf(name)) << text; }
    // The read-all --json document with one piece of text replaced.
    std::string JsonWith(const std::string& from, const std::string& to) {
        std::string json = Slurp(PathOf("good.json"));
        const size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) json.replace(at, from.size(), to);
        return json;
    }
};

TEST_F(SettingsTextTest, ShowAndConvertUseTheReadAllFormsAndRoundTripByteForByte) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "8", "700"}).exitCode, 0);
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "20", "512"}).exitCode, 0);
    const RunResult text = Run({"--device", camera.Path(), "read-all", "-o", PathOf("good.sl")});
    const RunResult json = Run({"--device", camera.Path(), "read-all", "--json"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    ASSERT_EQ(json.exitCode, 0) << json.err;

    const RunResult shown = Run({"show", PathOf("good.sl")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, text.out);
    EXPECT_EQ(Run({"show", PathOf("good.sl"), "--json"}).out, json.out);

    ASSERT_EQ(Run({"convert", PathOf("good.sl"), PathOf("good.json")}).exitCode, 0);
    EXPECT_EQ(Slurp(PathOf("good.json")), json.out);
    const RunResult back = Run({"convert", PathOf("good.json"), PathOf("back.SL")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(Slurp(PathOf("back.SL")), Slurp(PathOf("good.sl")));
    EXPECT_EQ(Run({"show", PathOf("good.json")}).out, text.out);
}

TEST_F(SettingsTextTest, BadInputIsRefusedWithItsReasonAndWritesNothing) {
    ASSERT_EQ(Run({"convert", PathOf("absent.json"), PathOf("x.sl")}).exitCode, 66);
    sltx::SlDataFile::Values defaults{};
    for (int i = 0; i < sltx::reg::kCount; ++i) defaults[static_cast<size_t>(i)] = GetDefault(i, true);
    std::vector<uint8_t> image = sltx::SlDataFile::Encode(defaults);
    std::ofstream(PathOf("defaults.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    ASSERT_EQ(Run({"convert", PathOf("defaults.sl"), PathOf("good.json")}).exitCode, 0);
    std::ofstream(PathOf("truncated.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 100);
    image[1] = 's';
    std::ofstream(PathOf("foreign.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    image[1] = 'S';
    image[sltx::SlDataFile::kFileSize - 4] = 1;  // the reserved row, which the text form has no place for
    std::ofstream(PathOf("reserved.sl"), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), 312);
    const std::string gain = "{\"index\": 8, \"name\": \"Gain Level\", \"value\": 0}";
    WriteText("missing.json", JsonWith(gain + ",\n", ""));
    WriteText("duplicate.json", JsonWith("\"index\": 9,", "\"index\": 8,"));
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
        EXPECT_FALSE(fs::exists(PathOf(c.out))) << c.in;
        if (std::string(c.in) == "reserved.sl") continue;  // a good data file; only its text form cannot be
        const RunResult show = Run({"show", PathOf(c.in)});
        EXPECT_EQ(show.exitCode, c.exitCode) << c.in;
        EXPECT_TRUE(show.out.empty()) << c.in;
    }
    // Only the inputs and the program's own stdout and stderr captures are left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 12);
}

TEST_F(SettingsTextTest, DiffListsEachDifferingRegisterAndExits80) {
    Camsim camera({});
    ASSERT_FALSE(camera.Path().empty());
    ASSERT_EQ(Run({"--device", camera.Path(), "read-all", "-o", PathOf("a.sl")}).exitCode, 0);
    ASSERT_EQ(Run({"convert", PathOf("a.sl"), PathOf("a.json")}).exitCode, 0);
    const RunResult same = Run({"diff", PathOf("a.sl"), PathOf("a.json")});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "");

    ASSERT_EQ(Run({"--device", camera.Path(), "set", "8", "100"}).exitCode, 0);
    ASSERT_EQ(Run({"--device", camera.Path(), "set", "5", "9"}).exitCode, 0);
    const RunResult vsCamera = Run({"--device", camera.Path(), "diff", PathOf("a.json"), "camera"});
    EXPECT_EQ(vsCamera.exitCode, 80) << vsCamera.err;
    EXPECT_EQ(vsCamera.out, " 5  Shutter Speed                  0  9\n"
                            " 8  Gain Level                     0  100\n");
    ASSERT_EQ(Run({"--device", camera.Path(), "read-all", "-o", PathOf("b.sl")}).exitCode, 0);
    EXPECT_EQ(Run({"--device", camera.Path(), "diff", "camera", PathOf("b.sl")}).exitCode, 0);
    const RunResult files = Run({"diff", PathOf("b.sl"), PathOf("a.sl")});
    EXPECT_EQ(files.exitCode, 80);
    EXPECT_EQ(files.out, " 5  Shutter Speed                  9  0\n"
                         " 8  Gain Level                     100  0\n");

    // A camera that does not answer keeps its status code; a bad file ends the
    // command before the camera is reached.
    Camsim silent({"--silent"});
    EXPECT_EQ(Run({"--device", silent.Path(), "diff", PathOf("a.sl"), "camera"}).exitCode, 5);
    EXPECT_EQ(Run({"--device", silent.Path(), "diff", "camera", PathOf("absent.sl")}).exitCode, 66);
}

TEST_F(SettingsTextTest, WriteAllVerifyCatchesAWriteTheCameraIgnored) {
    Camsim reference({});
    ASSERT_FALSE(reference.Path().empty());
    ASSERT_EQ(Run({"--device", reference.Path(), "set", "8", "100"}).exitCode, 0);
    ASSERT_EQ(Run({"--device", reference.Path(), "read-all", "-o", PathOf("want.sl")}).exitCode, 0);

    // "Gain Level" (common 0C) acknowledged but never stored.
    Camsim stuck({"--ignore-writes", "0C"});
    ASSERT_FALSE(stuck.Path().empty());
    const RunResult caught = Run({"--device", stuck.Path(), "write-all", PathOf("want.sl"), "--verify"});
    EXPECT_EQ(caught.exitCode, 80) << caught.err;
    EXPECT_EQ(caught.out, " 8  Gain Level                     100  0\n");
    EXPECT_EQ(Run({"--device", stuck.Path(), "write-all", PathOf("want.sl")}).exitCode, 0);

    // A file asking for a factory reset: "Factory Set" goes out as 0 and is not
    // compared, everything else reads back as written.
    ASSERT_EQ(Run({"convert", PathOf("want.sl"), PathOf("want.json")}).exitCode, 0);
    std::string json = Slurp(PathOf("want.json"));
    const std::string factory = "\"Factory Set\", \"value\": 0";
    ASSERT_NE(json.find(factory), std::string::npos);
    json.replace(json.find(factory), factory.size(), "\"Factory Set\", \"value\": 1");
    WriteText("reset.json", json);
    ASSERT_EQ(Run({"convert", PathOf("reset.json"), PathOf("reset.sl")}).exitCode, 0);
    Camsim fresh({});
    const RunResult good = Run({"--device", fresh.Path(), "--trace", "write-all", PathOf("reset.sl"), "--verify"});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "");
    EXPECT_EQ(CountOf(good.err, "-> 02 30 31 46 46 30 31"), 36);  // 36 writes, then 35 reads back
    EXPECT_EQ(CountOf(good.err, "-> 02 30 31 46 46 38 31"), 35);

    // Reading back from a camera that stopped answering reports its status code.
    Camsim tired({"--stop-after", "40"});
    EXPECT_EQ(Run({"--device", tired.Path(), "write-all", PathOf("want.sl"), "--verify"}).exitCode, 5);
}

// The listing of the typical machine: a 16550A, an empty 8250 node, an FTDI
// adapter with its by-id link (COM 2 set to that link), a modem-class
// adapter and virtual terminals. Exactly the three real ports are listed.
TEST_F(SltxctlTest, PortsListsTheRealPortsOfAFixtureTreeWithTheirComNumbers) {
    sltx::test::SysfsFixture tree;
    tree.AddUart("ttyS0", 4);
    tree.AddUart("ttyS1", 0);
    tree.AddUsbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "ftdi_sio");
    tree.AddUsbAcm("ttyACM0", {"Arduino (www.arduino.cc)", "Uno", "85736323838351F0E1E1"});
    for (const char* vt : {"console", "tty0", "tty1"}) tree.AddVirtualTerminal(vt);
    const std::string dev = tree.DevRoot();
    const std::string byId = "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    const std::vector<std::string> env = {"SLTX_SYSFS_ROOT=" + tree.SysRoot(), "SLTX_DEV_ROOT=" + dev,
                                          "SLTX_COM2=/dev" + byId, "SLTX_COM1=", "SLTX_COM3="};

    const RunResult json = Run({"ports", "--json"}, env);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out,
              "[\n"
              "  {\"device\": \"" + dev + "/ttyACM0\", \"by_id\": null, \"driver\": \"cdc_acm\", "
              "\"description\": \"Arduino (www.arduino.cc) Uno 85736323838351F0E1E1\", \"com\": null},\n"
              "  {\"device\": \"" + dev + "/ttyS0\", \"by_id\": null, \"driver\": \"serial\", "
              "\"description\": \"16550A UART\", \"com\": 1},\n"
              "  {\"device\": \"" + dev + "/ttyUSB0\", \"by_id\": \"" + dev + byId + "\", \"driver\": \"ftdi_sio\", "
              "\"description\": \"FTDI FT232R USB UART A50285BI\", \"com\": 2}\n"
              "]\n");
    EXPECT_EQ(json.err, "");

    const RunResult text = Run({"ports"}, env);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(CountOf(text.out, "\n"), 3);
    EXPECT_NE(text.out.find(dev + "/ttyUSB0  " + dev + byId + "  ftdi_sio  \"FTDI FT232R USB UART A50285BI\"  COM2\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(dev + "/ttyACM0  -  cdc_acm  \"Arduino (www.arduino.cc) Uno 85736323838351F0E1E1\"  -\n"),
              std::string::npos)
        << text.out;

    EXPECT_EQ(Run({"ports", "--all"}, env).exitCode, 64);
    // No ports at all is an empty list, not an error.
    const RunResult none = Run({"ports", "--json"}, {"SLTX_SYSFS_ROOT=" + PathOf("nosys"), "SLTX_DEV_ROOT=" + dev});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "[]\n");
}

} // namespace
