// show FILE [--json]: a data file's values, offline, in the forms of read-all.
#include <cstdio>

#include "cli/CommandTable.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {

int RunShow(CliContext&, const Arguments& args) {
    std::string path;
    bool json = false;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (path.empty() && !arg.empty() && arg[0] != '-') {
            path = arg;
        } else {
            return CliContext::UsageError("show: unexpected argument '" + arg + "'");
        }
    }
    if (path.empty()) return CliContext::UsageError("show needs a FILE.sl (or FILE.json) argument");
    SettingsFormat format = SettingsFormat::DataFile;
    if (!FormatOf(path, format)) {
        return CliContext::UsageError("show: '" + path + "' is neither a .sl data file nor a .json text form");
    }
    Settings values{};
    if (const int r = LoadSettings(path, format, values); r != kExitOk) return r;
    const std::string text = json ? SettingsAsJson(values) : SettingsAsText(values);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
}

} // namespace sltx::cli
