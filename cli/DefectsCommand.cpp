// defects: optionally runs the camera's white-spot detection, then prints the
// defect coordinates the camera holds, one "No.n: x = ..., y = ..." line each.
#include "cli/DefectsCommand.h"

#include <cstdio>
#include <string>

#include "camera/CameraSession.h"
#include "res/StringTable.h"
#include "camera/DefectDetection.h"
#include "camera/DefectList.h"
#include "camera/ServiceStringIds.h"

namespace sltx::cli {
namespace {

constexpr int kMillisecondsPerSecond = 1000;

struct DefectsOptions {
    bool detect = false;
    int32_t seconds = kDefaultDetectSeconds;
};

bool ParseDefectsOptions(const Arguments& args, DefectsOptions& options) {
    bool timeoutGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--detect") {
            options.detect = true;
        } else if (args[i] == "--timeout") {
            if (i + 1 >= args.size()) {
                CliContext::UsageError("--timeout needs a number of seconds");
                return false;
            }
            if (!CliContext::ParseInt(args[++i], options.seconds) || options.seconds < 1 ||
                options.seconds > kMaxDetectSeconds) {
                CliContext::UsageError("--timeout needs whole seconds from 1 to " + std::to_string(kMaxDetectSeconds) +
                                       ", not '" + args[i] + "'");
                return false;
            }
            timeoutGiven = true;
        } else {
            CliContext::UsageError("defects: unknown argument '" + args[i] + "'");
            return false;
        }
    }
    if (timeoutGiven && !options.detect) {
        CliContext::UsageError("defects: --timeout only goes with --detect");
        return false;
    }
    return true;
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
    polling.maxPolls = seconds * kMillisecondsPerSecond / polling.intervalMs;
    const defects::DetectRun run = defects::RunDetection(context.Session(), polling);
    if (run.result.Failed()) return CliContext::CameraFailure(run.result);
    if (run.outcome == defects::DetectOutcome::Running) {
        return CliContext::Fail(kExitDetectTimeout,
                                FormatString(str::service::kDetectStillRunning, std::to_string(seconds)));
    }
    const std::string message(LoadString(defects::DetectMessageId(run.outcome)));
    if (run.outcome != defects::DetectOutcome::Finished) return CliContext::Fail(kExitDetectFailed, message);
    std::fprintf(stderr, "%s\n", message.c_str());
    return kExitOk;
}

} // namespace

int RunDefects(CliContext& context, const Arguments& args) {
    DefectsOptions options;
    if (!ParseDefectsOptions(args, options)) return kExitUsage;
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    if (options.detect) {
        if (const int r = Detect(context, options.seconds); r != kExitOk) return r;
    }
    const defects::DefectTable table = defects::ReadDefectTable(context.Session().Connection());
    PrintList(defects::FormatDefectList(table));
    if (!table.complete()) return CliContext::CameraFailure(table.result);
    return kExitOk;
}

} // namespace sltx::cli
