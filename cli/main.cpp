// sltxctl: reads and writes the camera's registers, data files and raw
// messages from the command line.
//
//   sltxctl [--port N | --device PATH | --camera-link LIB] [--baud 9600|115200] [--trace] COMMAND ...
//   TLS options for rfc2217+tls:// and tcp+tls:// names: --tls-ca, --tls-cert, --tls-key, --tls-insecure
//
// Exit status: 0 on success; the camera status code (1 to 27) after a camera
// failure, with its "ERROR - ..." message on stderr; 64 for a usage error
// (nothing is sent); 65 for a data file that is not this program's, is
// incomplete or empty; 66 for a data file that cannot be read; 73 for one
// that cannot be written; 69 when a defect detection ends in overflow or
// error; 75 when it is still running after --timeout; 80 when diff finds
// differences or write-all --verify reads back other values than it wrote
// (fleet: some camera differs, every camera was reached); 81 when fleet could
// not complete its command on some camera.
//
// Tests set SLTXCTL_TIMEOUT_DIVISOR=N to divide every protocol time-out by N.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliContext.h"
#include "cli/CommandTable.h"
#include "cli/TlsOptions.h"

namespace {

using sltx::cli::CliContext;
using sltx::cli::GlobalOptions;

constexpr int32_t kBaudLow = 9600;
constexpr int32_t kBaudHigh = 115200;

constexpr size_t kHelpIndent = 2;
constexpr size_t kHelpSummaryColumn = 33;
constexpr size_t kHelpWidth = 100;

// "  call   summary", the summary wrapped at word boundaries into its column.
std::string CommandHelp(const std::string& call, std::string_view summary) {
    std::string out = std::string(kHelpIndent, ' ') + call;
    if (out.size() + 1 > kHelpSummaryColumn) out += "\n";
    size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    bool lineHasWords = false;
    while (!summary.empty()) {
        const size_t blank = summary.find(' ');
        const std::string_view word = summary.substr(0, blank);
        summary = blank == std::string_view::npos ? std::string_view() : summary.substr(blank + 1);
        if (lineHasWords && column + 1 + word.size() > kHelpWidth) {
            out += "\n";
            column = 0;
            lineHasWords = false;
        }
        if (!lineHasWords) {
            out.append(kHelpSummaryColumn - column, ' ');
            column = kHelpSummaryColumn;
        } else {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineHasWords = true;
    }
    return out + "\n";
}

void PrintUsage() {
    std::printf(
        "Usage: sltxctl [--port N | --device PATH | --camera-link LIB] [--baud 9600|115200] [--trace] COMMAND\n"
        "\n"
        "Channel (one of):\n"
        "  --port N           COM port N (1 to 10; device from SLTX_COM<N>, else /dev/ttyS<N-1>); default 1\n"
        "  --device PATH      a serial device by path, e.g. /dev/ttyUSB0 or a simulator's /dev/pts/N,\n"
        "                     or a port shared by ser2net: rfc2217://HOST:PORT or tcp://HOST:PORT\n"
        "  --camera-link LIB  a frame grabber's Camera Link serial library (.so)\n"
        "  --baud B           9600 (default) or 115200\n"
        "  --trace            print every byte sent (->) and received (<-) with its time on stderr\n"
        "\n");
    std::printf("%s\nCommands:\n", sltx::cli::TlsOptionsHelp());
    for (const sltx::cli::CommandEntry& c : sltx::cli::Commands()) {
        const std::string call = std::string(c.name) + (c.synopsis.empty() ? "" : " ") + std::string(c.synopsis);
        std::printf("%s", CommandHelp(call, c.summary).c_str());
    }
    std::printf(
        "\n"
        "Exit status: 0 success; 1-27 the camera status code (message on stderr); 64 usage error;\n"
        "65 data file not of this program, incomplete or empty, or a bad fleet inventory line;\n"
        "66 data file unreadable; 73 cannot save;\n"
        "69 detection ended in overflow or error; 75 detection still running after --timeout;\n"
        "80 diff found differences, or write-all --verify found registers that differ (fleet: some camera\n"
        "differs, all were reached); 81 fleet: some camera failed (not reached, an exchange failed, not saved).\n");
}

// Parses the global options; returns -1 to go on, else the exit code.
int ParseGlobalOptions(const std::vector<std::string>& args, size_t& next, GlobalOptions& options) {
    bool channelGiven = false;
    auto channel = [&](const std::string& option) {
        if (channelGiven) return CliContext::UsageError("give only one of --port, --device and --camera-link (" + option + ")");
        channelGiven = true;
        return -1;
    };
    while (next < args.size() && args[next].size() > 1 && args[next][0] == '-') {
        const std::string option = args[next++];
        if (option == "--help" || option == "-h") {
            PrintUsage();
            return sltx::cli::kExitOk;
        }
        if (option == "--trace") {
            options.trace = true;
            continue;
        }
        if (const int r = sltx::cli::TakeTlsOption(option, args, next, options.channelOptions);
            r != sltx::cli::kNotTlsOption) {
            if (r >= 0) return r;
            continue;
        }
        if (option != "--port" && option != "--device" && option != "--camera-link" && option != "--baud") {
            return CliContext::UsageError("unknown option '" + option + "'");
        }
        if (next >= args.size()) return CliContext::UsageError(option + " needs a value");
        const std::string value = args[next++];
        if (option == "--baud") {
            if (!CliContext::ParseInt(value, options.baud) || (options.baud != kBaudLow && options.baud != kBaudHigh)) {
                return CliContext::UsageError("--baud must be 9600 or 115200, not '" + value + "'");
            }
            continue;
        }
        if (const int r = channel(option); r >= 0) return r;
        if (option == "--port") {
            options.channel = sltx::cli::ChannelKind::Port;
            if (!CliContext::ParseInt(value, options.port)) {
                return CliContext::UsageError("--port needs a port number, not '" + value + "'");
            }
        } else if (option == "--device") {
            if (value.empty()) return CliContext::UsageError("--device needs a path");
            options.channel = sltx::cli::ChannelKind::Device;
            options.device = value;
        } else {
            if (value.empty()) return CliContext::UsageError("--camera-link needs a library path");
            options.channel = sltx::cli::ChannelKind::CameraLink;
            options.library = value;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    size_t next = 0;
    GlobalOptions options;
    if (const int r = ParseGlobalOptions(args, next, options); r >= 0) return r;
    if (next >= args.size()) return CliContext::UsageError("no command given");

    const sltx::cli::CommandEntry* command = sltx::cli::FindCommand(args[next]);
    if (command == nullptr) return CliContext::UsageError("unknown command '" + args[next] + "'");
    const sltx::cli::Arguments commandArgs(args.begin() + static_cast<long>(next) + 1, args.end());

    CliContext context(options);
    return command->run(context, commandArgs);
}
