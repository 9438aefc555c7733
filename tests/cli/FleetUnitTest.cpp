// fleet without a process: the inventory parser on good and bad files (each
// bad line named with its reason), and the runner's bound on cameras at once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "cli/FleetInventory.h"
#include "cli/FleetRunner.h"

namespace {

using sltx::cli::FleetInventory;
using sltx::cli::FleetRunner;

// Baud passed to Parse for lines that give none; the second camera below has no baud field and
// must come out with this value.
constexpr int32_t kDefaultBaud = 9600;

TEST(FleetInventory, ReadsNamesDevicesAndBaudRatesAroundCommentsAndBlankLines) {
    // The text mixes a comment line, a blank line, a tab separator, a trailing comment after the
    // baud, a CRLF ending and leading spaces, so each field must come out with none of these
    // attached.
    const FleetInventory::Parsed p = FleetInventory::Parse(
        "# line 1: cameras of cell 4\n"
        "\n"
        "top-1\t/dev/serial/by-id/usb-FTDI_A-if00-port0   115200  # fast line\r\n"
        "   side_2.b rfc2217://10.0.0.7:4001\n"
        "C3 tcp://cell4-pc:3003 9600\n",
        kDefaultBaud);
    // On failure the message shows where and why Parse stopped, rather than a bare false.
    ASSERT_TRUE(p.Ok()) << p.errorLine << ": " << p.error;
    ASSERT_EQ(p.cameras.size(), 3u);
    EXPECT_EQ(p.cameras[0].name, "top-1");
    EXPECT_EQ(p.cameras[0].device, "/dev/serial/by-id/usb-FTDI_A-if00-port0");
    EXPECT_EQ(p.cameras[0].baud, 115200);
    // Line numbers count every line of the text, comments and blanks included: top-1 is the third
    // line and C3 the fifth.
    EXPECT_EQ(p.cameras[0].line, 3);
    EXPECT_EQ(p.cameras[1].name, "side_2.b");
    EXPECT_EQ(p.cameras[1].device, "rfc2217://10.0.0.7:4001");
    EXPECT_EQ(p.cameras[1].baud, kDefaultBaud);
    EXPECT_EQ(p.cameras[2].line, 5);
}

TEST(FleetInventory, NamesTheFirstBadLineAndWhyAndKeepsNoCamera) {
    // One character past kLongestName, so the length check fires just beyond its edge; the
    // expected reason quotes 128.
    const std::string tooLong(FleetInventory::kLongestName + 1, 'n');
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a /dev/ttyUSB0\ncam1\n", 2, "'cam1' has no DEVICE"},
        {"a /dev/ttyUSB0 9600 extra", 1, "too many fields: 'extra'"},
        {"a:b /dev/ttyUSB0", 1, "may hold only letters, digits"},
        {"cam/1 /dev/ttyUSB0", 1, "may hold only letters, digits"},
        {".. /dev/ttyUSB0", 1, "needs a letter or a digit"},
        {tooLong + " /dev/ttyUSB0", 1, "longer than 128 characters"},
        {"a /dev/ttyUSB0 4800", 1, "must be 9600 or 115200, not '4800'"},
        {"a /dev/ttyUSB0 0x2580x", 1, "must be 9600 or 115200"},
        {"a /dev/x\nb /dev/y\n\na /dev/z\n", 4, "the name 'a' is already used on line 1"},
        {"a /dev/x\nb /dev/x\n", 2, "the device '/dev/x' is already used on line 1"},
        {"a rfc2217://host\n", 1, "not a network address"},
        {"a tcp://host:99999\n", 1, "not a network address"},
        {"a /dev/tty\x01USB0\n", 1, "control character"},
        {std::string("a /dev/x\nb /dev/\0y\n", 19), 2, "NUL byte"},
        {"# nothing here\n\n   \n", 0, "lists no camera"},
        {"", 0, "lists no camera"},
    };
    // EXPECT rather than ASSERT lets every failing case report in one run.
    for (const Case& c : cases) {
        const FleetInventory::Parsed p = FleetInventory::Parse(c.text, kDefaultBaud);
        EXPECT_FALSE(p.Ok()) << c.text;
        EXPECT_EQ(p.errorLine, c.line) << c.text;
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.text << " -> " << p.error;
        // A failed parse keeps no camera, even where good lines come before the bad one, as in the
        // repeated-name case.
        EXPECT_TRUE(p.cameras.empty()) << c.text;
    }
}

TEST(FleetInventory, RefusesTwoNamesOfOnePort) {
    // mkdtemp creates the directory and rewrites the six X's in place, so tmpl then holds the real
    // path.
    char tmpl[] = "/tmp/sltx-fleet-inventory-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    std::ofstream(dir / "ttyUSB0") << "";
    std::filesystem::create_directory(dir / "by-id");
    // The second line's device is another spelling of the first file, so only resolving links can
    // show the clash.
    std::filesystem::create_symlink(dir / "ttyUSB0", dir / "by-id" / "usb-FTDI_A-if00-port0");
    const FleetInventory::Parsed p = FleetInventory::Parse(
        "top " + (dir / "ttyUSB0").string() + "\nside " + (dir / "by-id/usb-FTDI_A-if00-port0").string() + "\n",
        kDefaultBaud);
    // Removed before the checks so a failing expectation leaves nothing behind; p already holds
    // the result and dir is used only as text from here on.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(p.errorLine, 2);
    EXPECT_NE(p.error.find("is the port of '" + (dir / "ttyUSB0").string() + "' on line 1"), std::string::npos)
        << p.error;
}

// Every job waits until `expected` jobs are in flight together (or a time
// limit passes); the highest number seen in flight is returned.
size_t MostInFlight(size_t count, size_t parallel, size_t expected, std::vector<int>& calls) {
    // One lock guards calls, inFlight and most together, since every job reads and writes all
    // three.
    std::mutex lock;
    std::condition_variable changed;
    size_t inFlight = 0;
    size_t most = 0;
    calls.assign(count, 0);
    FleetRunner::Run(count, parallel, [&](size_t i) {
        std::unique_lock guard(lock);
        // Counted per index so the caller can check that each camera ran exactly once.
        ++calls[i];
        // The peak is taken on entry; notify_all wakes jobs waiting for it to reach expected.
        most = std::max(most, ++inFlight);
        changed.notify_all();
        // wait_for drops the lock while waiting so other jobs can enter. Once most reaches
        // expected every waiter goes on; if Run never allows that many at once, each job waits the
        // full five seconds and the lower peak fails the test instead of hanging it. With 7
        // cameras, parallel 3 and expected 3, the third entrant sets most to 3, all three leave,
        // and the last four pass straight through.
        changed.wait_for(guard, std::chrono::seconds(5), [&] { return most >= expected; });
        // Decremented only after the wait, so a job counts as in flight for its whole wait.
        --inFlight;
    });
    return most;
}

// The cases cover a bound equal to the count, more cameras than the bound, one at a time, fewer
// cameras than kMostParallel, and more cameras than kMostParallel.
TEST(FleetRunner, RunsEveryCameraOnceWithAtMostParallelAtOnce) {
    struct Case {
        size_t count;
        size_t parallel;
        size_t expected;
    };
    for (const Case c : {Case{12, 12, 12}, Case{7, 3, 3}, Case{5, 1, 1}, Case{3, FleetRunner::kMostParallel, 3},
                         Case{FleetRunner::kMostParallel + 6, FleetRunner::kMostParallel, FleetRunner::kMostParallel}}) {
        std::vector<int> calls;
        EXPECT_EQ(MostInFlight(c.count, c.parallel, c.expected, calls), c.expected) << c.count << " / " << c.parallel;
        // Counting entries equal to 1 against count shows both that every camera ran and that none
        // ran twice.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), static_cast<long>(c.count));
    }
}

} // namespace
