// diff A B [--json]: two register sets, each a .sl file, a .json file, "-"
// (standard input) or the word "camera" (read over the chosen channel).
// Files are read first, so that a bad file ends the command before the
// camera is touched.
#include <array>
#include <cstdio>

#include "camera/RegisterTable.h"
#include "cli/CommandTable.h"
#include "cli/JsonText.h"
#include "cli/SettingsDiff.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {
namespace {

// An operand exactly equal to this word is read from the camera instead of a file.
constexpr std::string_view kCameraOperand = "camera";
constexpr std::array kOptions = {AcceptedOption{"--json", false}, AcceptedOption{"--format", true}};

// One side of the comparison: the operand as written, whether it means the camera, the format
// chosen for a file, and the register values loaded into it.
struct Operand {
    std::string text;
    bool camera = false;
    SettingsFormat format = SettingsFormat::DataFile;
    Settings values{};
};

// {"format_version": 1, "differences": [{"index": 8, "name": "...", "a": 1, "b": 2}, ...]}
std::string DifferencesAsJson(const std::vector<SettingDifference>& differences) {
    std::string out = "{\"" + std::string(kFormatVersionKey) + "\": " + std::to_string(kSettingsFormatVersion) +
                      ", \"differences\": [";
    const char* separator = "\n";
    for (const SettingDifference& d : differences) {
        out += separator;
        out += "  {\"index\": " + std::to_string(d.index) + ", \"name\": " + JsonString(GetRegisterName(d.index)) +
               ", \"a\": " + std::to_string(d.first) + ", \"b\": " + std::to_string(d.second) + "}";
        separator = ",\n";
    }
    return out + (differences.empty() ? "]}\n" : "\n]}\n");
}

} // namespace

int RunDiff(CliContext& context, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("diff", args, kOptions, parsed)) return kExitUsage;
    const std::vector<std::string>& names = parsed.operands;
    if (names.size() != 2 || names[0].empty() || names[1].empty()) {
        return CliContext::UsageError("diff takes A and B, each a .sl file, a .json file or the word camera");
    }
    // Standard input can be read only once, so "diff - -" is refused before anything is loaded.
    if (names[0] == kStandardStream && names[1] == kStandardStream) {
        return CliContext::UsageError("diff: only one of A and B can be standard input");
    }
    Operand operands[2] = {{names[0]}, {names[1]}};
    for (Operand& o : operands) {
        o.camera = o.text == kCameraOperand;
        std::string error;
        // The one --format value applies to both file operands.
        if (!o.camera && !ChooseFormat(o.text, parsed.Value("--format"), o.format, error)) {
            return CliContext::UsageError("diff: '" + o.text +
                                          "' is neither a .sl file, a .json file nor the word camera");
        }
    }
    // Both files load before the camera loop, so a bad file ends the command without opening the
    // channel.
    for (Operand& o : operands) {
        if (o.camera) continue;
        if (const int r = LoadSettings(o.text, o.format, o.values); r != kExitOk) return r;
    }
    for (Operand& o : operands) {
        if (!o.camera) continue;
        if (const int r = ReadCameraSettings(context, o.values); r != kExitOk) return r;
    }
    const std::vector<SettingDifference> differences =
        CompareSettings(operands[0].values, operands[1].values, RowSet().set());
    const std::string lines = parsed.Has("--json") ? DifferencesAsJson(differences) : DifferenceLines(differences);
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    // The text is written first. The exit code then says kExitOk when the sets match and
    // kExitDiffer when they do not.
    return differences.empty() ? kExitOk : kExitDiffer;
}

} // namespace sltx::cli
