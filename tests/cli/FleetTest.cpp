// sltxctl fleet as a user runs it: a separate process against several
// simulated cameras on pseudo-terminals, one of them silent, for each
// command and each exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "camera/SlDataFile.h"
#include "sim/Ser2netProcess.h"
#include "support/TempDir.h"
#include "support/ChildProcess.h"
#include "support/SimulatedCamera.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using sltx::sim::Ser2netProcess;
using sltx::test::SimulatedCamera;

// Exit status when every camera answered but at least one differs from the golden file, as diff
// and apply --verify report it.
constexpr int kExitDiffer = 80;
// Exit status when any camera failed; when one camera differs and another fails, diff still exits
// with this one.
constexpr int kExitCameraFailed = 81;
// The text a timed-out camera's line carries after its name column: the status word padded to nine
// characters, then the error message.
constexpr const char* kTimeoutLine = "failed   ERROR - Communication time out detected. Check the connection.";
// Common-area address of register 10, "Programable Shutter".
constexpr uint8_t kShutterAddress = 0x11;

using RunResult = sltx::test::ProgramRun;

std::string Slurp(const fs::path& path) { return sltx::test::ReadWholeFile(path); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class FleetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.Made());
        dir_ = temp_.Path();
        // The cameras are made in a fixed order (default, the B model and serial, silent, stuck),
        // and A(), B(), Silent(), Stuck() and Inventory's name mapping all depend on that order.
        sltx::sim::SimOptions b;
        b.model = "SL-TXR900NCK";
        b.serial = "7654321";
        sltx::sim::SimOptions silent;
        silent.silent = true;
        sltx::sim::SimOptions stuck;  // takes the shutter's writes without storing them
        stuck.ignoredWrites.set(kShutterAddress);
        for (const auto& options : {sltx::sim::SimOptions{}, b, silent, stuck}) {
            cameras_.push_back(std::make_unique<SimulatedCamera>(options));
            ASSERT_TRUE(cameras_.back()->IsRunning()) << cameras_.back()->Error();
        }
    }

    SimulatedCamera& A() { return *cameras_[0]; }
    SimulatedCamera& B() { return *cameras_[1]; }
    SimulatedCamera& Silent() { return *cameras_[2]; }
    SimulatedCamera& Stuck() { return *cameras_[3]; }

    // An inventory of the named cameras: "a", "b", "silent", "stuck".
    std::string Inventory(const std::vector<std::string>& names) {
        std::string text = "# test cameras\n";
        for (const std::string& name : names) {
            // Any name other than a, b or silent selects index 3, the stuck camera.
            const size_t at = name == "a" ? 0 : name == "b" ? 1 : name == "silent" ? 2 : 3;
            text += name + "  " + cameras_[at]->SlavePath() + "\n";
        }
        // The counter gives each call its own file name, so several inventories in one test never
        // overwrite one another.
        return Write("cameras-" + std::to_string(++inventories_) + ".txt", text);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // sltxctl with time-outs divided by 10: the silent camera costs about half a
    // second, and a loaded machine never misses an answer the others do give.
    RunResult Run(std::vector<std::string> args) {
        // Each call starts a separate sltxctl process and returns its exit code and captured
        // output streams.
        return sltx::test::RunProgram(SLTXCTL_PATH, std::move(args), {"SLTXCTL_TIMEOUT_DIVISOR=10"}, dir_);
    }

    sltx::test::TempDir temp_{"sltx-fleet-test"};
    fs::path dir_;
    std::vector<std::unique_ptr<SimulatedCamera>> cameras_;
    int inventories_ = 0;
};

TEST_F(FleetTest, StatusReportsEachCameraOnItsOwnLineAndASilentOneFailsAlone) {
    const RunResult all = Run({"fleet", Inventory({"a", "b", "silent"}), "status"});
    // The silent camera alone makes the exit 81 even though two cameras answered; names are padded
    // to the longest, 'silent', plus two spaces, so every status word starts at column 9.
    EXPECT_EQ(all.exitCode, kExitCameraFailed) << all.err;
    EXPECT_EQ(all.out,
              "a       ok       model SL-TX900NCK, serial 1234567, version 1.0.2.3\n"
              "b       ok       model SL-TXR900NCK, serial 7654321, version 1.0.2.3\n"
              "silent  " + std::string(kTimeoutLine) + "\n");

    // With --json each camera gives one object; model, serial and version are null for the camera
    // that did not answer, and code 5 goes with the time-out message.
    const RunResult json = Run({"fleet", "--json", Inventory({"b", "silent"}), "status", "-j", "1"});
    EXPECT_EQ(json.exitCode, kExitCameraFailed) << json.err;
    EXPECT_TRUE(Has(json.out, "{\"name\": \"b\", \"device\": \"" + B().SlavePath() +
                                  "\", \"ok\": true, \"code\": 0, \"message\": \"model SL-TXR900NCK, serial 7654321, "
                                  "version 1.0.2.3\", \"model\": \"SL-TXR900NCK\", \"serial\": \"7654321\", "
                                  "\"version\": \"1.0.2.3\"}"))
        << json.out;
    EXPECT_TRUE(Has(json.out, "{\"name\": \"silent\", \"device\": \"" + Silent().SlavePath() +
                                  "\", \"ok\": false, \"code\": 5, \"message\": \"ERROR - Communication time out "
                                  "detected. Check the connection.\", \"model\": null, \"serial\": null, \"version\": null}"))
        << json.out;

    // Without the silent camera every camera answers, so the exit status is 0.
    EXPECT_EQ(Run({"fleet", Inventory({"a", "b"}), "status"}).exitCode, 0);

    // Stray bytes in the information registers cannot break the line or the JSON.
    B().WithSimulator([](sltx::sim::CameraSimulator& sim) {
        sim.Options().model = "SL\nTX\xC3\xA9";
        sim.Reset();
    });
    const RunResult odd = Run({"fleet", Inventory({"b"}), "status", "--json"});
    EXPECT_TRUE(Has(odd.out, "\"model\": \"SL?TX??\"")) << odd.out;
}

TEST_F(FleetTest, BackupSavesEveryReachedCameraAndNothingForTheSilentOne) {
    const std::string dir = PathOf("backups/line4");
    fs::create_directories(dir);
    // This older silent.sl must survive: a camera that fails gets no file, not even an empty one.
    Write("backups/line4/silent.sl", "the backup of last week");
    const RunResult r = Run({"fleet", Inventory({"silent", "a", "b"}), "backup", dir});
    EXPECT_EQ(r.exitCode, kExitCameraFailed) << r.err;
    EXPECT_TRUE(Has(r.out, "a       ok       saved " + dir + "/a.sl\n")) << r.out;
    // 71 is the number of readable registers in the table, and failing at register 0 means no
    // value was read.
    EXPECT_TRUE(Has(r.out, "silent  " + std::string(kTimeoutLine) + " At register 0 (HD Reset), after 0 of 71.")) << r.out;
    EXPECT_TRUE(Has(r.out, " Nothing was saved.\n")) << r.out;
    EXPECT_EQ(fs::file_size(dir + "/a.sl"), sltx::SlDataFile::kFileSize);
    EXPECT_EQ(fs::file_size(dir + "/b.sl"), sltx::SlDataFile::kFileSize);
    EXPECT_EQ(Slurp(dir + "/silent.sl"), "the backup of last week");

    // --format json chooses the backup file type while --json chooses the report format; the two
    // options are independent.
    const RunResult json = Run({"fleet", Inventory({"a", "b"}), "backup", dir, "--format", "json", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_TRUE(Has(json.out, "\"file\": \"" + dir + "/b.json\"}")) << json.out;
    // b.json holds one object per register; the folder now holds a.sl, b.sl, the old silent.sl,
    // a.json and b.json, which are the five entries counted next.
    EXPECT_TRUE(Has(Slurp(dir + "/b.json"), "{\"index\": 20, \"name\": \"Partial Scan Width\", \"value\": 1088}"));
    // No temporary files are left beside the backups.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);

    // A folder that cannot take the files: nothing is read from any camera.
    A().ClearPayloads();
    // Payloads were cleared just before, so an empty list afterwards proves that a backup target
    // which is an existing file stops the run with 73 before any byte reaches the camera.
    const RunResult blocked = Run({"fleet", Inventory({"a"}), "backup", dir + "/a.sl"});
    EXPECT_EQ(blocked.exitCode, 73) << blocked.err;
    EXPECT_TRUE(Has(blocked.err, "no camera was read")) << blocked.err;
    EXPECT_TRUE(A().Payloads().empty());
    // A folder that is not there yet is made.
    EXPECT_EQ(Run({"fleet", Inventory({"a"}), "backup", PathOf("new/folder")}).exitCode, 0);
    EXPECT_TRUE(fs::exists(PathOf("new/folder/a.sl")));
}

TEST_F(FleetTest, DiffListsTheRegistersEachCameraHasOtherThanTheGoldenFile) {
    const std::string dir = PathOf("golden");
    // Backing up the same camera in both formats gives golden files to diff against, one .sl and
    // one .json.
    ASSERT_EQ(Run({"fleet", Inventory({"a"}), "backup", dir}).exitCode, 0);
    const std::string golden = dir + "/a.sl";
    ASSERT_EQ(Run({"fleet", Inventory({"a"}), "backup", dir, "--format", "json"}).exitCode, 0);
    const std::string goldenJson = dir + "/a.json";

    // With only camera a, the name column is one character plus two spaces.
    EXPECT_EQ(Run({"fleet", Inventory({"a"}), "diff", golden}).out, "a  ok       as the golden file\n");
    EXPECT_EQ(Run({"fleet", Inventory({"a"}), "diff", goldenJson}).exitCode, 0);

    // The shutter is set to 5 on camera a, against the default 4359 stored in the golden files.
    A().SetRegister(sltx::sim::area::kCommon, kShutterAddress, 5);
    const RunResult differ = Run({"fleet", Inventory({"a", "b"}), "diff", goldenJson});
    EXPECT_EQ(differ.exitCode, kExitDiffer) << differ.err;
    EXPECT_TRUE(Has(differ.out, "a  differs  1 register differs: 10 Programable Shutter (golden 4359, camera 5)\n"))
        << differ.out;
    EXPECT_TRUE(Has(differ.out, "b  differs  8 registers differ: 58 Camera Information (golden ")) << differ.out;  // model, serial

    // A differing camera next to a failing one: exit 81 wins over 80, a's object carries code 80
    // and its list of differences, and the silent one has differences null, where a camera in
    // agreement shows an empty list.
    const RunResult json = Run({"fleet", Inventory({"a", "silent"}), "diff", golden, "--json"});
    EXPECT_EQ(json.exitCode, kExitCameraFailed) << json.err;
    EXPECT_TRUE(Has(json.out, "\"code\": 80, \"message\": \"1 register differs: 10 Programable Shutter (golden 4359, "
                              "camera 5)\", \"differences\": [{\"index\": 10, \"name\": \"Programable Shutter\", "
                              "\"golden\": 4359, \"camera\": 5}]}"))
        << json.out;
    EXPECT_TRUE(Has(json.out, "\"ok\": false, \"code\": 5, \"message\": \"ERROR - Communication time out detected. "
                              "Check the connection. At register 0 (HD Reset), after 0 of 71.\"")) << json.out;
    EXPECT_TRUE(Has(json.out, "\"differences\": null}")) << json.out;
}

TEST_F(FleetTest, ApplyWritesTheGoldenFileAndVerifyFindsARegisterThatDidNotTake) {
    const std::string dir = PathOf("golden");
    // The golden file is taken with the shutter at 7, so applying it changes the shutter on the
    // other cameras.
    A().SetRegister(sltx::sim::area::kCommon, kShutterAddress, 7);
    ASSERT_EQ(Run({"fleet", Inventory({"a"}), "backup", dir}).exitCode, 0);
    const std::string golden = dir + "/a.sl";

    // Without --verify nothing is read back, so the stuck camera reports 36 written like b
    // although it kept its old shutter; 36 is the number of write-all rows.
    const RunResult applied = Run({"fleet", Inventory({"b", "stuck"}), "apply", golden});
    EXPECT_EQ(applied.exitCode, 0) << applied.err;
    EXPECT_EQ(applied.out, "b      ok       36 registers written\nstuck  ok       36 registers written\n");
    EXPECT_EQ(B().Register(sltx::sim::area::kCommon, kShutterAddress), 7u);

    // With --verify, b reports 35 verified and no differences, while stuck verifies one fewer and
    // lists register 10 still at its 4359 default; a difference with no failed camera exits 80.
    const RunResult verified = Run({"fleet", Inventory({"b", "stuck"}), "apply", golden, "--verify", "--json"});
    EXPECT_EQ(verified.exitCode, kExitDiffer) << verified.err;
    EXPECT_TRUE(Has(verified.out, "\"name\": \"b\", \"device\": \"" + B().SlavePath() +
                                      "\", \"ok\": true, \"code\": 0, \"message\": \"36 registers written, 35 verified\", "
                                      "\"written\": 36, \"verified\": 35, \"differences\": []}"))
        << verified.out;
    EXPECT_TRUE(Has(verified.out, "\"written\": 36, \"verified\": 34, \"differences\": [{\"index\": 10, \"name\": "
                                  "\"Programable Shutter\", \"golden\": 7, \"camera\": 4359}]}"))
        << verified.out;

    // The silent camera fails alone: b is still written, and the exit is 81.
    const RunResult withSilent = Run({"fleet", Inventory({"b", "silent"}), "apply", golden});
    EXPECT_EQ(withSilent.exitCode, kExitCameraFailed) << withSilent.err;
    EXPECT_TRUE(Has(withSilent.out, "b       ok       36 registers written\n")) << withSilent.out;
    EXPECT_TRUE(Has(withSilent.out, "silent  " + std::string(kTimeoutLine))) << withSilent.out;
}

// Cameras on two other PCs, each port shared by its own ser2net, next to a
// local one in one inventory; a PC that is not there fails only its camera.
TEST_F(FleetTest, CamerasBehindSer2netAndALocalPortInOneInventory) {
    // Each Ser2netProcess shares one simulated camera's port over the network; pc1 is listed by
    // its RFC 2217 name with a baud rate of 115200, and pc2 by its raw name.
    Ser2netProcess pc1(B().SlavePath());
    Ser2netProcess pc2(Stuck().SlavePath());
    ASSERT_TRUE(pc1.IsRunning()) << pc1.Error();
    ASSERT_TRUE(pc2.IsRunning()) << pc2.Error();
    // A port from FreePort with no ser2net started on it, so opening this camera fails.
    const std::string nobody = "rfc2217://127.0.0.1:" + std::to_string(Ser2netProcess::FreePort());
    const std::string inventory = Write("line.txt", "local  " + A().SlavePath() + "\n" +
                                                        "pc1    " + pc1.Rfc2217Name() + "  115200\n" +
                                                        "pc2    " + pc2.RawName() + "\n" +
                                                        "gone   " + nobody + "\n");
    const RunResult r = Run({"fleet", inventory, "backup", PathOf("line")});
    EXPECT_EQ(r.exitCode, kExitCameraFailed) << r.err;
    for (const std::string name : {"local", "pc1", "pc2"}) {
        // The longest name is 'local', five characters, so each name is padded to five and
        // followed by two spaces before the status.
        EXPECT_TRUE(Has(r.out, name + std::string(5 - name.size(), ' ') + "  ok       saved ")) << r.out;
        EXPECT_EQ(fs::file_size(PathOf("line/" + name + ".sl")), sltx::SlDataFile::kFileSize);
    }
    EXPECT_TRUE(Has(r.out, "gone   failed   ERROR - Can not open communciation port.")) << r.out;
    // The unreachable camera gets no backup file.
    EXPECT_FALSE(fs::exists(PathOf("line/gone.sl")));
}

TEST_F(FleetTest, BadCommandLinesAndFilesStopBeforeAnyCameraIsTouched) {
    const std::string good = Inventory({"a"});
    const std::string bad = Write("bad.txt", "a " + A().SlavePath() + "\n\nb:1 /dev/null\n");
    // A golden file that is not a data file is rejected with 65 and its name in the message.
    const std::string golden = Write("golden.sl", "not a data file");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // Each case must fail with its exit code and message before anything reaches stdout: 64 for
    // command-line mistakes, 65 for files with bad content, and 66 for files that cannot be read.
    const std::vector<Case> cases = {
        {{"fleet", bad, "status"}, 65, bad + ":3: the name 'b:1' may hold only letters"},
        {{"fleet", PathOf("missing.txt"), "status"}, 66, "cannot read the file"},
        {{"fleet", good, "diff", golden}, 65, "golden.sl"},
        {{"fleet", good, "apply", PathOf("missing.sl")}, 66, "cannot read the file"},
        {{"fleet", good}, 64, "fleet takes INVENTORY"},
        {{"fleet", good, "reboot"}, 64, "unknown command 'reboot'"},
        {{"fleet", good, "backup"}, 64, "fleet takes INVENTORY"},
        {{"fleet", good, "status", "extra"}, 64, "fleet takes INVENTORY"},
        {{"fleet", good, "status", "-j", "0"}, 64, "-j takes 1 to 64"},
        {{"fleet", good, "status", "-j", "65"}, 64, "-j takes 1 to 64"},
        {{"fleet", good, "status", "-j"}, 64, "-j needs a value"},
        {{"fleet", good, "diff", golden, "--verify"}, 64, "--verify goes with apply only"},
        {{"fleet", good, "backup", PathOf("d"), "--format", "xml"}, 64, "--format must be sl or json"},
        {{"fleet", good, "apply", PathOf("golden.txt")}, 64, "neither a .sl nor a .json file"},
        {{"fleet", good, "status", "--fast"}, 64, "unknown option '--fast'"},
        {{"--trace", "fleet", good, "status"}, 64, "--trace shows one camera's bytes"},
        {{"--device", PathOf("x"), "fleet", good, "status"}, 64, "leave out --port, --device"},
        {{"--port", "1", "fleet", good, "status"}, 64, "leave out --port, --device"},
    };
    for (const Case& c : cases) {
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.err;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Camera a is in every good inventory, yet across all cases it received no bytes.
    EXPECT_TRUE(A().Payloads().empty());
}

} // namespace
