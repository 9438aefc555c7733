// convert IN OUT: between a .sl data file and its .json text form, by the
// file extensions. Nothing is written unless IN is good throughout.
#include <utility>

#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"
#include "cli/CommandTable.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {

int RunConvert(CliContext&, const Arguments& args) {
    if (args.size() != 2 || args[0].empty() || args[1].empty()) {
        return CliContext::UsageError("convert takes IN and OUT, each a .sl or .json file");
    }
    SettingsFormat from = SettingsFormat::DataFile;
    SettingsFormat to = SettingsFormat::DataFile;
    for (const auto& [path, format] : {std::pair{&args[0], &from}, std::pair{&args[1], &to}}) {
        if (!FormatOf(*path, *format)) {
            return CliContext::UsageError("convert: '" + *path + "' is neither a .sl data file nor a .json text form");
        }
    }
    Settings values{};
    if (const int r = LoadSettings(args[0], from, values); r != kExitOk) return r;
    // The text form has no place for the reserved row: a value there would be lost.
    if (to == SettingsFormat::Json && values[reg::kReserved] != 0) {
        return CliContext::Fail(kExitDataError, args[0] + ": register " + std::to_string(reg::kReserved) + " \"" +
                                                    GetRegisterName(reg::kReserved) + "\" holds " +
                                                    std::to_string(values[reg::kReserved]) +
                                                    ", which the .json form cannot carry; nothing was written.");
    }
    return SaveSettings(args[1], to, values);
}

} // namespace sltx::cli
