/*
 * Builds sltxctl's help texts: the general usage with channel and TLS options, one wrapped line
 * per command from the command table, and the exit-status table. The camera codes in that table
 * take their meaning from each status message. RunHelp prints either the general usage or one
 * command's help to stdout.
 */
#include "cli/HelpText.h"

#include <cstdio>

#include "cli/DefectsCommand.h"
#include "cli/TlsOptions.h"
#include "comm/CommStatus.h"

#ifndef SLTX_VERSION
// Used when the build defines no SLTX_VERSION.
#define SLTX_VERSION "unknown"
#endif

namespace sltx::cli {
namespace {

constexpr size_t kHelpIndent = 2;
constexpr size_t kHelpSummaryColumn = 33;
constexpr size_t kHelpWidth = 100;
constexpr std::string_view kErrorPrefix = "ERROR - ";

// "  call   summary", the summary wrapped at word boundaries into its column.
std::string CommandLine(const std::string& call, std::string_view summary) {
    std::string out = std::string(kHelpIndent, ' ') + call;
    // A call that leaves no blank before the summary column puts its summary on the next line.
    if (out.size() + 1 > kHelpSummaryColumn) out += "\n";
    // column counts the characters after the last newline.
    size_t column = out.size() - (out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
    bool lineHasWords = false;
    while (!summary.empty()) {
        const size_t blank = summary.find(' ');
        const std::string_view word = summary.substr(0, blank);
        summary = blank == std::string_view::npos ? std::string_view() : summary.substr(blank + 1);
        // A word that would pass kHelpWidth moves to a new line. A first word is always placed,
        // even when it is longer than the space left.
        if (lineHasWords && column + 1 + word.size() > kHelpWidth) {
            out += "\n";
            column = 0;
            lineHasWords = false;
        }
        if (!lineHasWords) {
            // Each summary line is padded to column 33. For example, "  status" (8 characters)
            // gets 25 spaces.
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

std::string Call(const CommandEntry& c) {
    return std::string(c.name) + (c.synopsis.empty() ? "" : " ") + std::string(c.synopsis);
}

std::string CodeLine(int code, const std::string& meaning) {
    char number[8];
    // "%4d  " right-aligns the code in four places, so 7 gives "   7  ".
    std::snprintf(number, sizeof number, "%4d  ", code);
    return number + meaning + "\n";
}

} // namespace

std::string UsageText() {
    std::string out =
        "Usage: sltxctl [--port N | --device NAME | --camera-link LIB] [--baud 9600|115200] [--trace] COMMAND\n"
        "       sltxctl help [COMMAND] | COMMAND --help | --version\n"
        "\n"
        "Channel (one of; without any, the variable SLTX_DEVICE names the device, else the COM port the\n"
        "desktop program last opened when its Ports settings name a device for it; else nothing is opened):\n"
        "  --port N           COM port N (1 to 10): device from SLTX_COM<N>, else the desktop program's\n"
        "                     Ports settings, else /dev/ttyS<N-1>\n"
        "  --device NAME      a serial device by path, e.g. /dev/ttyUSB0 or a simulator's /dev/pts/N,\n"
        "                     or a port shared by ser2net: rfc2217://HOST:PORT or tcp://HOST:PORT\n"
        "  --camera-link LIB  a frame grabber's Camera Link serial library (.so)\n"
        "  --baud B           9600 (default) or 115200\n"
        "  --trace            print every byte sent (->) and received (<-) with its time on stderr\n"
        "Options take their value as '--opt VALUE' or '--opt=VALUE'; '--' ends the options.\n"
        "\n";
    out += TlsOptionsHelp();
    out += "\nCommands:\n";
    for (const CommandEntry& c : Commands()) out += CommandLine(Call(c), c.summary);
    return out + "\n" + ExitStatusText();
}

std::string CommandHelpText(const CommandEntry& c) {
    std::string out = "Usage: sltxctl [CHANNEL] " + Call(c) + "\n\n" + std::string(c.summary) + ".\n";
    if (!c.details.empty()) out += "\n" + std::string(c.details);
    return out + "\nChannel options and exit status: sltxctl --help\n";
}

std::string ExitStatusText() {
    std::string out = "Exit status:\n" + CodeLine(kExitOk, "success");
    // 1 to 27: the camera status code; its message is the first line shown on stderr.
    for (int code = status::kSoftwareError; code <= status::kHighest; ++code) {
        std::string message = StatusMessageFor(code);
        // The "ERROR - " prefix is removed and only the message's first line is kept.
        if (message.rfind(kErrorPrefix, 0) == 0) message.erase(0, kErrorPrefix.size());
        if (const size_t newline = message.find('\n'); newline != std::string::npos) message.resize(newline);
        out += CodeLine(code, message);
    }
    out += CodeLine(kExitUsage, "usage error: a bad command line or device name, or no port named; nothing was sent");
    out += CodeLine(kExitDataError,
                    "data file not of this program, incomplete or empty, a value outside its register's range, "
                    "or a bad fleet inventory line");
    out += CodeLine(kExitNoInput, "data file cannot be read");
    out += CodeLine(kExitDetectFailed, "defect detection ended in overflow or error");
    out += CodeLine(kExitCantCreate, "data file cannot be written");
    out += CodeLine(kExitDetectTimeout, "defect detection still running after --timeout");
    out += CodeLine(kExitDiffer, "diff found differences, or write-all --verify found registers that differ "
                                 "(fleet: some camera differs, every camera was reached)");
    out += CodeLine(kExitCameraFailed,
                    "fleet: some camera failed (not reached, an exchange failed, or its file not saved)");
    return out;
}

std::string VersionText() { return std::string("sltxctl ") + SLTX_VERSION + "\n"; }

int RunHelp(CliContext&, const Arguments& args) {
    if (args.empty()) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitOk;
    }
    // help takes no argument or exactly one, and any more is a usage error.
    if (args.size() > 1) return CliContext::UsageError("help takes one COMMAND");
    const CommandEntry* command = FindCommand(args[0]);
    if (command == nullptr) return CliContext::UsageError("help: unknown command '" + args[0] + "'");
    std::fputs(CommandHelpText(*command).c_str(), stdout);
    return kExitOk;
}

} // namespace sltx::cli
