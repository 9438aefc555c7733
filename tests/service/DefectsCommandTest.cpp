// sltxctl defects against the simulated camera: the list on stdout, the
// detection outcomes as messages and exit codes, usage errors before the line.

#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/CliContext.h"
#include "cli/DefectsCommand.h"
#include "comm/CommStatus.h"
#include "support/SimulatedCamera.h"

namespace sltx::test {
namespace {

using cli::Arguments;

// What one run of the defects command gave: its exit code and all it wrote to stdout and stderr.
struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
};

class DefectsCommand : public ::testing::Test {
protected:
    // Sets the variable named by kTimeoutDivisorVariable to 10 for each test; TearDown removes it
    // so no later test inherits it.
    void SetUp() override { ::setenv(cli::kTimeoutDivisorVariable, "10", 1); }
    void TearDown() override { ::unsetenv(cli::kTimeoutDivisorVariable); }

    // Each call starts a fresh simulator that replaces the one from an earlier call, so Payloads()
    // and Stats() after a run cover that run only.
    Outcome Run(const sim::SimOptions& options, const Arguments& args) {
        sim = std::make_unique<SimulatedCamera>(options);
        EXPECT_TRUE(sim->IsRunning()) << sim->Error();
        cli::GlobalOptions global;
        global.channel = cli::ChannelKind::Device;
        global.device = sim->SlavePath();
        Outcome o{};
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        {
            // The context lives only in this block, so whatever its destruction does still happens
            // while output is captured.
            cli::CliContext context(global);
            o.exitCode = cli::RunDefects(context, args);
        }
        o.out = ::testing::internal::GetCapturedStdout();
        o.err = ::testing::internal::GetCapturedStderr();
        return o;
    }
    std::unique_ptr<SimulatedCamera> sim;
};

// The simulator's first three defects, one line each, as the command prints them.
const char* const kThreeDefects =
    "No. 1: x =   41,  y =   13\n"
    "No. 2: x =  214,  y =  110\n"
    "No. 3: x =  387,  y =  207\n";

TEST_F(DefectsCommand, ListsTheTableAndAfterADetection) {
    sim::SimOptions o;
    o.defects = 3;
    Outcome r = Run(o, {});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kThreeDefects);
    // Seven frames: x and y of each of the three defects, then the x read that finds the end mark.
    EXPECT_EQ(sim->Payloads().size(), 7u);

    // Two status reads still say running before the result comes; the same options are reused, so
    // the list again holds three defects.
    o.detectPolls = 2;
    r = Run(o, {"--detect"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kThreeDefects);
    EXPECT_EQ(r.err, "Detect is finished.\n");
    // The first frame is the detection start; the list is read only after the detection finishes.
    EXPECT_EQ(sim->Payloads().front(), "01FF014D010000");
}

TEST_F(DefectsCommand, DetectionOutcomesBecomeExitCodes) {
    struct Case {
        uint32_t result;
        int polls;
        const char* timeout;
        int exitCode;
        const char* message;
    };
    // Overflow and error end the run after one poll with kExitDetectFailed; the finished case
    // needs 1000 polls, so a one-second timeout expires first and gives kExitDetectTimeout.
    const Case cases[] = {
        {sim::kDetectOverflow, 1, nullptr, cli::kExitDetectFailed, "Number of detect is over.\n"},
        {sim::kDetectError, 1, nullptr, cli::kExitDetectFailed, "Detect error\n"},
        {sim::kDetectFinished, 1000, "1", cli::kExitDetectTimeout, "Detect did not finish within 1 seconds.\n"},
    };
    for (const Case& c : cases) {
        sim::SimOptions o;
        o.detectResult = c.result;
        o.detectPolls = c.polls;
        Arguments args = {"--detect"};
        // --timeout is only accepted together with --detect, as the usage cases below require.
        if (c.timeout) args.insert(args.end(), {"--timeout", c.timeout});
        const Outcome r = Run(o, args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");   // the list is not read
    }
}

TEST_F(DefectsCommand, FailedReadPrintsWhatCameAndExitsWithTheStatus) {
    sim::SimOptions o;
    o.defects = 4;
    // The simulator answers three frames and then goes silent, so entry 2's y read times out and
    // only entry 1 is printed, followed by the incomplete-list note.
    o.stopAfter = 3;   // x0, y0, x1
    const Outcome r = Run(o, {});
    // The exit code is the communication status itself, not a command-specific code.
    EXPECT_EQ(r.exitCode, status::kTimeout);
    EXPECT_EQ(r.out, "No. 1: x =   41,  y =   13\n(List incomplete: entry No.2 could not be read.)\n");
    EXPECT_NE(r.err.find("ERROR - Communication time out detected."), std::string::npos);
}

TEST_F(DefectsCommand, UsageErrorsSendNothing) {
    // A misspelt option, --timeout without --detect, --timeout without a value, a zero timeout and
    // a non-numeric one; each must fail with kExitUsage.
    for (const Arguments& args : {Arguments{"--detekt"}, Arguments{"--timeout", "5"}, Arguments{"--detect", "--timeout"},
                                  Arguments{"--detect", "--timeout", "0"}, Arguments{"--detect", "--timeout", "x"}}) {
        const Outcome r = Run({}, args);
        EXPECT_EQ(r.exitCode, cli::kExitUsage) << args.back();
        EXPECT_TRUE(sim->Payloads().empty());
        // No enquiry at all shows the arguments were rejected before any exchange began on the
        // line.
        EXPECT_EQ(sim->Stats().enquiries, 0);
    }
}

} // namespace
} // namespace sltx::test
