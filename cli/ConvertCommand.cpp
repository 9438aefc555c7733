// convert IN OUT: between a .sl data file and its .json text form, by the
// file extensions (or --format for "-" and other names). Nothing is written
// unless IN is good throughout, its values within range included (--force
// converts them as they are).
#include <array>
#include <utility>

#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"
#include "cli/CommandTable.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {
namespace {

constexpr std::array kOptions = {AcceptedOption{"--format", true}, AcceptedOption{"--force", false}};

} // namespace

int RunConvert(CliContext&, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("convert", args, kOptions, parsed)) return kExitUsage;
    const std::vector<std::string>& files = parsed.operands;
    if (files.size() != 2 || files[0].empty() || files[1].empty()) {
        return CliContext::UsageError("convert takes IN and OUT, each a .sl or .json file");
    }
    SettingsFormat from = SettingsFormat::DataFile;
    SettingsFormat to = SettingsFormat::DataFile;
    for (const auto& [path, format] : {std::pair{&files[0], &from}, std::pair{&files[1], &to}}) {
        std::string error;
        if (!ChooseFormat(*path, parsed.Value("--format"), *format, error)) {
            return CliContext::UsageError("convert: " + error);
        }
    }
    const bool force = parsed.Has("--force");
    Settings values{};
    if (const int r = LoadSettings(files[0], from, values, force); r != kExitOk) return r;
    // The text form has no place for the reserved row: a value there would be lost.
    if (to == SettingsFormat::Json && values[reg::kReserved] != 0) {
        return CliContext::Fail(kExitDataError, files[0] + ": register " + std::to_string(reg::kReserved) + " \"" +
                                                    GetRegisterName(reg::kReserved) + "\" holds " +
                                                    std::to_string(values[reg::kReserved]) +
                                                    ", which the .json form cannot carry; nothing was written.");
    }
    if (!force) {
        if (const int r = CheckRanges(files[0], values,
                                      "Nothing was written; --force converts the values as they are.");
            r != kExitOk) {
            return r;
        }
    }
    return SaveSettings(files[1], to, values);
}

} // namespace sltx::cli
