// diff A B: two register sets, each a .sl file, a .json file or the word
// "camera" (read over the chosen channel). Files are read first, so that a
// bad file ends the command before the camera is touched.
#include <cstdio>

#include "cli/CommandTable.h"
#include "cli/SettingsDiff.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {
namespace {

constexpr std::string_view kCameraOperand = "camera";

struct Operand {
    std::string text;
    bool camera = false;
    SettingsFormat format = SettingsFormat::DataFile;
    Settings values{};
};

} // namespace

int RunDiff(CliContext& context, const Arguments& args) {
    if (args.size() != 2 || args[0].empty() || args[1].empty()) {
        return CliContext::UsageError("diff takes A and B, each a .sl file, a .json file or the word camera");
    }
    Operand operands[2] = {{args[0]}, {args[1]}};
    for (Operand& o : operands) {
        o.camera = o.text == kCameraOperand;
        if (!o.camera && !FormatOf(o.text, o.format)) {
            return CliContext::UsageError("diff: '" + o.text + "' is neither a .sl file, a .json file nor the word camera");
        }
    }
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
    const std::string lines = DifferenceLines(differences);
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return differences.empty() ? kExitOk : kExitDiffer;
}

} // namespace sltx::cli
