// show FILE|- [--format sl|json] [--json]: a data file's values, offline, in
// the forms of read-all; values outside their range are marked and make the
// exit status 65.
#include <array>
#include <cstdio>

#include "cli/CommandTable.h"
#include "cli/SettingRange.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {
namespace {

constexpr std::array kOptions = {AcceptedOption{"--json", false}, AcceptedOption{"--format", true}};

} // namespace

int RunShow(CliContext&, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("show", args, kOptions, parsed)) return kExitUsage;
    if (parsed.operands.size() != 1) return CliContext::UsageError("show needs one FILE.sl (or FILE.json) argument");
    const std::string& path = parsed.operands[0];
    SettingsFormat format = SettingsFormat::DataFile;
    std::string error;
    if (!ChooseFormat(path, parsed.Value("--format"), format, error)) return CliContext::UsageError("show: " + error);
    Settings values{};
    // A .json form holds only values within range; a .sl file may hold any.
    if (const int r = LoadSettings(path, format, values); r != kExitOk) return r;
    const bool json = parsed.Has("--json");
    const std::string text = json ? SettingsAsJson(values) : SettingsAsMarkedText(values);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return CheckRanges(path, values, "Values outside their range are marked; the camera would not take them.");
}

} // namespace sltx::cli
