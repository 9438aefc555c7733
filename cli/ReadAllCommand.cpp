// read-all [-o FILE.sl] [--json]: every readable register, printed and optionally saved.
#include <cstdio>
#include <string>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"
#include "cli/DataFileMessages.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {

int RunReadAll(CliContext& context, const Arguments& args) {
    std::string output;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "-o") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return CliContext::UsageError("read-all: -o needs a FILE");
            output = args[++i];
        } else {
            return CliContext::UsageError("read-all: unexpected argument '" + args[i] + "'");
        }
    }
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    Settings values{};
    if (const int r = ReadCameraSettings(context, values); r != kExitOk) {
        if (!output.empty()) {
            std::fprintf(stderr, "Reading stopped; nothing was saved to %s.\n", output.c_str());
        }
        return r;
    }

    const std::string text = json ? SettingsAsJson(values) : SettingsAsText(values);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (output.empty()) return kExitOk;
    const SlDataFile::SaveResult saved = SlDataFile::Save(output, context.Session().Values());
    if (!saved.ok) return ReportSaveFailure(output, saved);
    std::fprintf(stderr, "Saved the register values to %s.\n", output.c_str());
    return kExitOk;
}

} // namespace sltx::cli
