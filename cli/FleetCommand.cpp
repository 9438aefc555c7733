// fleet INVENTORY COMMAND: status, backup, diff or apply on every camera of an
// inventory at once, each on its own session and thread. Arguments, the
// inventory, the golden file and the backup folder are all checked before
// any camera is touched.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/CommandTable.h"
#include "cli/FleetInventory.h"
#include "cli/FleetJob.h"
#include "cli/FleetProgress.h"
#include "cli/FleetReport.h"
#include "cli/FleetRunner.h"

namespace sltx::cli {
namespace {

// One fleet subcommand: its word, the FleetCommand it selects, and whether a third operand follows
// it.
struct CommandName {
    std::string_view name;
    FleetCommand command;
    bool takesOperand;  // DIR or GOLDEN
};

constexpr std::array kFleetCommands = {
    CommandName{"status", FleetCommand::Status, false},
    CommandName{"backup", FleetCommand::Backup, true},
    CommandName{"diff", FleetCommand::Diff, true},
    CommandName{"apply", FleetCommand::Apply, true},
};

constexpr std::string_view kSynopsis =
    "fleet takes INVENTORY and one of: status, backup DIR [--format sl|json], diff GOLDEN, apply GOLDEN [--verify]; "
    "options -j N and --json";

// Options as ParseArguments found them. parallel defaults to the most cameras FleetRunner allows
// at once, and format stays empty unless --format is given.
struct FleetArguments {
    std::vector<std::string> operands;
    size_t parallel = FleetRunner::kMostParallel;
    bool json = false;
    bool verify = false;
    std::string format;
};

// -1 to go on, else the exit code of a usage error.
int ParseArguments(const Arguments& args, FleetArguments& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            out.json = true;
        } else if (arg == "--verify") {
            out.verify = true;
        } else if (arg == "-j" || arg == "--format") {
            if (i + 1 >= args.size()) return CliContext::UsageError("fleet: " + arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--format") {
                // Only the value is checked here; whether --format suits the subcommand is checked
                // in RunFleet.
                if (value != "sl" && value != "json") {
                    return CliContext::UsageError("fleet: --format must be sl or json, not '" + value + "'");
                }
                out.format = value;
                continue;
            }
            int32_t n = 0;
            // -j accepts 1 up to kMostParallel; "-j 0" or "-j many" is a usage error.
            if (!CliContext::ParseInt(value, n) || n < 1 || n > static_cast<int32_t>(FleetRunner::kMostParallel)) {
                return CliContext::UsageError("fleet: -j takes 1 to " + std::to_string(FleetRunner::kMostParallel) +
                                              " cameras at once, not '" + value + "'");
            }
            out.parallel = static_cast<size_t>(n);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return CliContext::UsageError("fleet: unknown option '" + arg + "'");
        } else {
            out.operands.push_back(arg);
        }
    }
    // The caller treats any value of 0 or more as an exit code, so -1 means parsing went through.
    return -1;
}

// -1 to go on, else the exit code after the message.
int CheckBackupFolder(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Creates the folder when it is missing. The first error from creation, the directory test or
    // the access test is kept, and each later step runs only while no error is set.
    if (!fs::exists(dir, error)) fs::create_directories(dir, error);
    if (!error && !fs::is_directory(dir, error)) error = std::make_error_code(std::errc::not_a_directory);
    // Write and search permission are both needed, since the backups are created as files inside
    // the folder.
    if (!error && ::access(dir.c_str(), W_OK | X_OK) != 0) error = std::error_code(errno, std::generic_category());
    if (!error) return -1;
    return CliContext::Fail(kExitCantCreate, dir + ": cannot save backups there: " + error.message() +
                                                 "; no camera was read.");
}

} // namespace

int RunFleet(CliContext& context, const Arguments& args) {
    FleetArguments parsed;
    if (const int r = ParseArguments(args, parsed); r >= 0) return r;
    if (context.Options().trace) {
        // The bytes of many cameras at once would interleave beyond reading.
        return CliContext::UsageError("fleet: --trace shows one camera's bytes; use it with a one-camera command");
    }
    if (context.Options().channel != ChannelKind::None) {
        // Every camera's port comes from the inventory; one port for all of them would be a mistake.
        return CliContext::UsageError("fleet: the inventory names each camera's port; leave out --port, --device "
                                      "and --camera-link");
    }
    // operands[0] is the inventory and operands[1] the subcommand; the count check below then
    // makes status take exactly two operands and the others three.
    if (parsed.operands.size() < 2) return CliContext::UsageError(std::string(kSynopsis));
    const auto named = std::find_if(kFleetCommands.begin(), kFleetCommands.end(),
                                    [&](const CommandName& c) { return c.name == parsed.operands[1]; });
    if (named == kFleetCommands.end()) {
        return CliContext::UsageError("fleet: unknown command '" + parsed.operands[1] + "'; " + std::string(kSynopsis));
    }
    const size_t operandCount = named->takesOperand ? 3 : 2;
    if (parsed.operands.size() != operandCount || (named->takesOperand && parsed.operands[2].empty())) {
        return CliContext::UsageError(std::string(kSynopsis));
    }
    if (!parsed.format.empty() && named->command != FleetCommand::Backup) {
        return CliContext::UsageError("fleet: --format goes with backup only");
    }
    if (parsed.verify && named->command != FleetCommand::Apply) {
        return CliContext::UsageError("fleet: --verify goes with apply only");
    }

    FleetRequest request;
    request.command = named->command;
    request.verify = parsed.verify;
    // Without --format, backups are written as .sl data files.
    request.format = parsed.format == "json" ? SettingsFormat::Json : SettingsFormat::DataFile;
    std::vector<FleetCamera> cameras;
    // The inventory, the backup folder and the golden file are all checked here, before
    // FleetRunner starts, so a bad input ends the command with no camera opened.
    if (const int r = FleetInventory::Load(parsed.operands[0], context.Options().baud, cameras); r != kExitOk) return r;
    if (request.command == FleetCommand::Backup) {
        request.directory = parsed.operands[2];
        if (const int r = CheckBackupFolder(request.directory); r >= 0) return r;
    }
    if (request.command == FleetCommand::Diff || request.command == FleetCommand::Apply) {
        const std::string& golden = parsed.operands[2];
        SettingsFormat format = SettingsFormat::DataFile;
        // The golden file's format comes from its name alone; fleet's --format applies only to
        // backup.
        if (!FormatOf(golden, format)) {
            return CliContext::UsageError("fleet: the golden file '" + golden + "' is neither a .sl nor a .json file");
        }
        // The golden set is loaded once and reaches every job through request.
        if (const int r = LoadSettings(golden, format, request.golden); r != kExitOk) return r;
    }

    // outcomes is sized before the run, so each job writes only its own slot i and the vector is
    // never resized while jobs run.
    std::vector<FleetOutcome> outcomes(cameras.size());
    {
        FleetProgress progress(std::string(named->name), cameras.size());
        FleetRunner::Run(cameras.size(), parsed.parallel, [&](size_t i) {
            outcomes[i] = RunFleetJob(cameras[i], request, progress.ForCamera());
            progress.CameraDone();
        });
    }
    const FleetReport report(cameras, outcomes, request.command);
    const std::string text = parsed.json ? report.Json() : report.Lines();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    // The exit code comes from the report over all outcomes, after its text is on standard output.
    return report.ExitCode();
}

} // namespace sltx::cli
