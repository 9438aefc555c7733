// defects [--detect [--timeout SECONDS]] [--json]: optionally runs the camera's white-spot detection, then prints the
// defect coordinates the camera holds, one "No.n: x = ..., y = ..." line each.
#include "cli/DefectsCommand.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "camera/CameraSession.h"
#include "cli/SettingsText.h"
#include "res/StringTable.h"
#include "camera/DefectDetection.h"
#include "camera/DefectList.h"
#include "camera/ServiceStringIds.h"

namespace sltx::cli {
namespace {

constexpr int kMillisecondsPerSecond = 1000;

constexpr std::array kOptions = {AcceptedOption{"--detect", false}, AcceptedOption{"--timeout", true},
                                 AcceptedOption{"--json", false}};

struct DefectsOptions {
    bool detect = false;
    bool json = false;
    int32_t seconds = kDefaultDetectSeconds;
};

// Fills options from the command line; on false a usage message has already been printed, and
// RunDefects turns that into kExitUsage.
bool ParseDefectsOptions(const Arguments& args, DefectsOptions& options) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("defects", args, kOptions, parsed)) return false;
    if (!parsed.operands.empty()) {
        CliContext::UsageError("defects: unexpected argument '" + parsed.operands[0] + "'");
        return false;
    }
    options.detect = parsed.Has("--detect");
    options.json = parsed.Has("--json");
    // The range of --timeout is checked before its pairing with --detect, so "--timeout 0" without
    // --detect reports the range first.
    if (const std::optional<std::string> timeout = parsed.Value("--timeout")) {
        if (!CliContext::ParseInt(*timeout, options.seconds) || options.seconds < 1 ||
            options.seconds > kMaxDetectSeconds) {
            CliContext::UsageError("--timeout needs whole seconds from 1 to " + std::to_string(kMaxDetectSeconds) +
                                   ", not '" + *timeout + "'");
            return false;
        }
        if (!options.detect) {
            CliContext::UsageError("defects: --timeout only goes with --detect");
            return false;
        }
    }
    return true;
}

// {"format_version": 1, "complete": true, "defects": [{"x": 12, "y": 34}, ...]}
void PrintJson(const defects::DefectTable& table) {
    // complete() says whether the camera's whole table was read; a partial table is still printed
    // with "complete": false, and RunDefects then returns the camera failure.
    std::printf("{\"%s\": %d, \"complete\": %s, \"defects\": [", std::string(kFormatVersionKey).c_str(),
                kSettingsFormatVersion, table.complete() ? "true" : "false");
    // The separator starts empty and becomes ", " after the first point, so no comma leads or
    // trails the array.
    const char* separator = "";
    for (const defects::DefectPoint& p : table.points) {
        std::printf("%s{\"x\": %d, \"y\": %d}", separator, p.x, p.y);
        separator = ", ";
    }
    std::printf("]}\n");
    std::fflush(stdout);
}

// The list text ends its lines with CR LF for the dialog; a terminal wants LF.
void PrintList(const std::string& list) {
    for (char c : list) {
        if (c != '\r') std::putchar(c);
    }
    std::fflush(stdout);
}

int Detect(CliContext& context, int32_t seconds) {
    defects::DetectPolling polling;
    // Integer division turns seconds into a poll count, for example 60 seconds at a 500 ms
    // interval gives 60 * 1000 / 500 = 120 polls; kMaxDetectSeconds keeps the product at most
    // 3,600,000.
    polling.maxPolls = seconds * kMillisecondsPerSecond / polling.intervalMs;
    const defects::DetectRun run = defects::RunDetection(context.Session(), polling);
    // A communication failure is reported before the detection outcome is looked at.
    if (run.result.Failed()) return CliContext::CameraFailure(run.result);
    // Running after the last poll means the time ran out, not that detection failed, so it gets
    // the separate temporary-failure code.
    if (run.outcome == defects::DetectOutcome::Running) {
        return CliContext::Fail(kExitDetectTimeout,
                                FormatString(str::service::kDetectStillRunning, std::to_string(seconds)));
    }
    const std::string message(LoadString(defects::DetectMessageId(run.outcome)));
    // Any ending other than Finished is printed as the camera's message with kExitDetectFailed.
    // Finished prints its message to standard error, so standard output keeps only the list.
    if (run.outcome != defects::DetectOutcome::Finished) return CliContext::Fail(kExitDetectFailed, message);
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitOk;
}

} // namespace

int RunDefects(CliContext& context, const Arguments& args) {
    DefectsOptions options;
    if (!ParseDefectsOptions(args, options)) return kExitUsage;
    // Arguments are fully checked before the channel is opened, so a usage error never reaches the
    // camera.
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    if (options.detect) {
        if (const int r = Detect(context, options.seconds); r != kExitOk) return r;
    }
    // The table is read after any detection, so the list shows what the camera holds at that
    // moment.
    const defects::DefectTable table = defects::ReadDefectTable(context.Session().Connection());
    if (options.json) {
        PrintJson(table);
    } else {
        PrintList(defects::FormatDefectList(table));
    }
    // Whatever part of the table was read is printed before the read failure decides the exit
    // code.
    if (!table.complete()) return CliContext::CameraFailure(table.result);
    return kExitOk;
}

} // namespace sltx::cli
