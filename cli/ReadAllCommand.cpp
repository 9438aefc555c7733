// read-all [-o FILE.sl] [--json]: every readable register, printed and optionally saved.
#include <cstdio>
#include <string>

#include "camera/Camera.h"
#include "cli/CommandTable.h"
#include "cli/DataFileMessages.h"
#include "cli/JsonText.h"

namespace sltx::cli {
namespace {

bool IsReadable(int index) { return (g_registerTable[static_cast<size_t>(index)].flags & RF_READ) != 0; }

int ReadableRows() {
    int n = 0;
    for (int i = 0; i < reg::kCount; ++i) n += IsReadable(i) ? 1 : 0;
    return n;
}

void PrintText() {
    for (int i = 0; i < reg::kCount; ++i) {
        if (IsReadable(i)) std::printf("%2d  %-30s %d\n", i, GetRegisterName(i).c_str(), g_camera.GetValue(i));
    }
}

void PrintJson() {
    std::printf("{\"registers\": [");
    const char* separator = "\n";
    for (int i = 0; i < reg::kCount; ++i) {
        if (!IsReadable(i)) continue;
        std::printf("%s  {\"index\": %d, \"name\": %s, \"value\": %d}", separator, i,
                    JsonString(GetRegisterName(i)).c_str(), g_camera.GetValue(i));
        separator = ",\n";
    }
    std::printf("\n]}\n");
}

} // namespace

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

    context.StartRowProgress("Reading", ReadableRows());
    const int32_t result = g_camera.ReadAll();
    context.EndRowProgress();
    if (result < 0) {
        g_camera.ShowStatusError();
        if (!output.empty()) std::fprintf(stderr, "Reading stopped; nothing was saved to %s.\n", output.c_str());
        return context.CameraFailure();
    }

    if (json) {
        PrintJson();
    } else {
        PrintText();
    }
    if (output.empty()) return kExitOk;
    const SlDataFile::SaveResult saved = SlDataFile::Save(output, g_camera);
    if (!saved.ok) return ReportSaveFailure(output, saved);
    std::fprintf(stderr, "Saved the register values to %s.\n", output.c_str());
    return kExitOk;
}

} // namespace sltx::cli
