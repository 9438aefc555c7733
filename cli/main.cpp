// sltxctl: reads and writes the camera's registers, data files and raw
// messages from the command line.
//
//   sltxctl [--port N | --device NAME | --camera-link LIB] [--baud 9600|115200] [--trace] COMMAND ...
//   TLS options for rfc2217+tls:// and tcp+tls:// names: --tls-ca, --tls-cert, --tls-key, --tls-insecure
//
// Exit status (HelpText.cpp lists every code): 0 on success; the camera status
// code (1 to 27) after a camera failure, with its "ERROR - ..." message on
// stderr; 64 for a usage error (nothing is sent); 65 for a data file that is
// not this program's, is incomplete or empty, or holds a value outside its
// register's range (or a bad fleet inventory line); 66 for a data file that
// cannot be read; 73 for one that cannot be written; 69 when a defect
// detection ends in overflow or error; 75 when it is still running after
// --timeout; 80 when diff finds differences or write-all --verify reads back
// other values than it wrote (fleet: some camera differs, every camera was
// reached); 81 when fleet could not complete its command on some camera.
//
// Tests set SLTXCTL_TIMEOUT_DIVISOR=N to divide every protocol time-out by N.

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "cli/CommandTable.h"
#include "cli/DeviceNameCheck.h"
#include "cli/HelpText.h"
#include "cli/OptionParser.h"
#include "comm/CameraConnection.h"
#include "cli/TlsOptions.h"

namespace {

using sltx::cli::CliContext;
using sltx::cli::GlobalOptions;
using sltx::cli::OptionParser;

constexpr int32_t kBaudLow = 9600;
constexpr int32_t kBaudHigh = 115200;
constexpr int kGoOn = -1;

// Parses the global options up to the command; kGoOn to go on, else the exit code.
int ParseGlobalOptions(const std::vector<std::string>& args, size_t& next, GlobalOptions& options) {
    bool channelGiven = false;
    while (next < args.size() && args[next].size() > 1 && args[next][0] == '-') {
        std::string option = args[next++];
        if (option == "--") break;
        if (option == "--help" || option == "-h") {
            std::fputs(sltx::cli::UsageText().c_str(), stdout);
            return sltx::cli::kExitOk;
        }
        if (option == "--version") {
            std::fputs(sltx::cli::VersionText().c_str(), stdout);
            return sltx::cli::kExitOk;
        }
        std::string value;
        const bool assigned = OptionParser::SplitAssignment(option, option, value);
        if (option == "--trace") {
            if (assigned) return CliContext::UsageError("option --trace takes no value");
            options.trace = true;
            continue;
        }
        // "--tls-ca=FILE" hands its value over as if it were the next argument.
        const std::vector<std::string> assignedValue = {value};
        size_t assignedNext = 0;
        const int tls = assigned ? sltx::cli::TakeTlsOption(option, assignedValue, assignedNext, options.channelOptions)
                                 : sltx::cli::TakeTlsOption(option, args, next, options.channelOptions);
        if (tls != sltx::cli::kNotTlsOption) {
            if (tls >= 0) return tls;
            if (assigned && assignedNext == 0) return CliContext::UsageError("option " + option + " takes no value");
            continue;
        }
        if (option != "--port" && option != "--device" && option != "--camera-link" && option != "--baud") {
            return CliContext::UsageError("unknown option '" + option + "'");
        }
        if (!assigned) {
            if (next >= args.size()) return CliContext::UsageError(option + " needs a value");
            value = args[next++];
        }
        if (option == "--baud") {
            if (!CliContext::ParseInt(value, options.baud) || (options.baud != kBaudLow && options.baud != kBaudHigh)) {
                return CliContext::UsageError("--baud must be 9600 or 115200, not '" + value + "'");
            }
            continue;
        }
        if (channelGiven) {
            return CliContext::UsageError("give only one of --port, --device and --camera-link (" + option + ")");
        }
        channelGiven = true;
        if (option == "--port") {
            options.channel = sltx::cli::ChannelKind::Port;
            if (!CliContext::ParseInt(value, options.port)) {
                return CliContext::UsageError("--port needs a port number, not '" + value + "'");
            }
            if (options.port < 1 || options.port > sltx::line::kHighestPort) {
                return CliContext::UsageError("--port " + value + " is outside 1 to " +
                                              std::to_string(sltx::line::kHighestPort));
            }
        } else if (option == "--device") {
            if (value.empty()) return CliContext::UsageError("--device needs a path");
            std::string error;
            if (!sltx::cli::CheckDeviceName(value, error)) return CliContext::UsageError(error);
            options.channel = sltx::cli::ChannelKind::Device;
            options.device = value;
        } else {
            if (value.empty()) return CliContext::UsageError("--camera-link needs a library path");
            options.channel = sltx::cli::ChannelKind::CameraLink;
            options.library = value;
        }
    }
    return kGoOn;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    size_t next = 0;
    GlobalOptions options;
    if (const int r = ParseGlobalOptions(args, next, options); r != kGoOn) return r;
    if (next >= args.size()) return CliContext::UsageError("no command given");

    const sltx::cli::CommandEntry* command = sltx::cli::FindCommand(args[next]);
    if (command == nullptr) return CliContext::UsageError("unknown command '" + args[next] + "'");
    const sltx::cli::Arguments commandArgs(args.begin() + static_cast<long>(next) + 1, args.end());
    // Help is printed before anything is checked or opened.
    if (OptionParser::AsksForHelp(commandArgs)) {
        std::fputs(sltx::cli::CommandHelpText(*command).c_str(), stdout);
        return sltx::cli::kExitOk;
    }

    CliContext context(options);
    return command->run(context, commandArgs);
}
