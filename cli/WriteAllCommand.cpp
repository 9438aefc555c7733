// write-all FILE.sl: loads a data file and writes it to the camera, as the
// desktop program does after opening a file.
#include <cstdio>

#include "camera/Camera.h"
#include "cli/CommandTable.h"
#include "cli/DataFileMessages.h"

namespace sltx::cli {
namespace {

int WriteAllRows() {
    int n = 0;
    for (const RegisterEntry& e : g_registerTable) n += (e.flags & RF_WRITE_ALL) ? 1 : 0;
    return n;
}

} // namespace

int RunWriteAll(CliContext& context, const Arguments& args) {
    if (args.size() != 1 || args[0].empty()) return CliContext::UsageError("write-all takes exactly one FILE.sl argument");
    const std::string& path = args[0];

    // The whole file is checked before any value is stored or the camera is touched.
    const SlDataFile::LoadResult loaded = SlDataFile::Load(path, g_camera);
    if (loaded.status != SlDataFile::LoadStatus::Ok) return ReportLoadFailure(path, loaded);
    if (const int r = context.OpenChannel(); r != kExitOk) return r;

    context.StartRowProgress("Writing", WriteAllRows());
    const int32_t result = g_camera.WriteAll();
    context.EndRowProgress();
    if (result < 0) {
        g_camera.ShowStatusError();
        return context.CameraFailure();
    }
    return kExitOk;
}

} // namespace sltx::cli
