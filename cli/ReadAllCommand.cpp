// read-all [-o FILE|-] [--format sl|json] [--json]: every readable register,
// printed and optionally saved (.sl data file or .json text form).
#include <array>
#include <cstdio>
#include <string>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {
namespace {

// -o and --output each take a FILE; --format is accepted only together with one of them.
constexpr std::array kOptions = {AcceptedOption{"--json", false}, AcceptedOption{"-o", true}, AcceptedOption{"--output", true},
                                 AcceptedOption{"--format", true}};

} // namespace

int RunReadAll(CliContext& context, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("read-all", args, kOptions, parsed)) return kExitUsage;
    if (!parsed.operands.empty()) {
        return CliContext::UsageError("read-all: unexpected argument '" + parsed.operands[0] + "'");
    }
    const bool json = parsed.Has("--json");
    // When both -o and --output are given, -o wins; an empty result means no file was asked for.
    const std::string output = parsed.Value("-o").value_or(parsed.Value("--output").value_or(""));
    // "-o=" yields an empty value, which is refused here instead of being read as "no output".
    if ((parsed.Has("-o") || parsed.Has("--output")) && output.empty()) {
        return CliContext::UsageError("read-all: -o needs a FILE");
    }
    SettingsFormat format = SettingsFormat::DataFile;
    if (!output.empty()) {
        std::string error;
        // ChooseFormat picks the form from the extension or from --format; "-" without --format is
        // the .sl data file.
        if (!ChooseFormat(output, parsed.Value("--format"), format, error)) {
            return CliContext::UsageError("read-all: " + error);
        }
    } else if (parsed.Has("--format")) {
        return CliContext::UsageError("read-all: --format goes with -o");
    }
    const bool toStandardOutput = output == kStandardStream;
    // With "-o -" the saved form itself goes to standard output and the listing is skipped, so
    // --json would ask for a second output on the same stream.
    if (toStandardOutput && json) return CliContext::UsageError("read-all: -o - and --json both write standard output");

    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    Settings values{};
    if (const int r = ReadCameraSettings(context, values); r != kExitOk) {
        // SaveSettings has not run yet, so a named output file is still untouched.
        if (!output.empty() && !toStandardOutput) {
            std::fprintf(stderr, "Reading stopped; nothing was saved to %s.\n", output.c_str());
        }
        return r;
    }

    // The listing, as text or JSON, is printed before saving, so it still appears when the save
    // then fails.
    if (!toStandardOutput) {
        const std::string text = json ? SettingsAsJson(values) : SettingsAsText(values);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    if (output.empty()) return kExitOk;
    if (const int r = SaveSettings(output, format, values); r != kExitOk) return r;
    // The confirmation goes to standard error, so standard output holds only the listing.
    if (!toStandardOutput) std::fprintf(stderr, "Saved the register values to %s.\n", output.c_str());
    return kExitOk;
}

} // namespace sltx::cli
