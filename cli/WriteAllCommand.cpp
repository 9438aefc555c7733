// write-all FILE.sl [--verify]: loads a data file and writes it to the camera,
// as the desktop program does after opening a file; --verify then reads every
// written register back and lists those the camera does not hold as written.
#include <cstdio>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"
#include "cli/DataFileMessages.h"
#include "cli/SettingsDiff.h"

namespace sltx::cli {
namespace {

bool IsWritten(int index) { return (g_registerTable[static_cast<size_t>(index)].flags & RF_WRITE_ALL) != 0; }

// The rows --verify reads back: every written one except "Factory Set", which
// goes out as 0 and which the camera clears by itself after a reset.
RowSet VerifiedRows() {
    RowSet rows;
    for (int i = 0; i < reg::kCount; ++i) rows.set(static_cast<size_t>(i), IsWritten(i) && i != reg::kFactorySet);
    return rows;
}

// Reads the verified rows back; kExitOk, kExitDiffer with the differing rows
// listed, or the status code of a failed read.
int Verify(CliContext& context, const Settings& written) {
    const RowSet rows = VerifiedRows();
    Settings readBack = written;
    for (int i = 0; i < reg::kCount; ++i) {
        if (!rows.test(static_cast<size_t>(i))) continue;
        if (const Result<bool> read = context.Session().ReadRegister(i); read.Failed()) {
            return CliContext::CameraFailure(read.status);
        }
        readBack[static_cast<size_t>(i)] = context.Session().Values().GetValue(i);
    }
    const std::vector<SettingDifference> differences = CompareSettings(written, readBack, rows);
    if (differences.empty()) return kExitOk;
    const std::string lines = DifferenceLines(differences);
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    std::fprintf(stderr, "%zu register(s) read back with other values than written (file, camera).\n",
                 differences.size());
    return kExitDiffer;
}

} // namespace

int RunWriteAll(CliContext& context, const Arguments& args) {
    std::string path;
    bool verify = false;
    for (const std::string& arg : args) {
        if (arg == "--verify") {
            verify = true;
        } else if (path.empty() && !arg.empty() && arg[0] != '-') {
            path = arg;
        } else {
            return CliContext::UsageError("write-all takes one FILE.sl argument and --verify");
        }
    }
    if (path.empty()) return CliContext::UsageError("write-all takes exactly one FILE.sl argument");

    // The whole file is checked before any value is stored or the camera is touched.
    RegisterValues& values = context.Session().Values();
    const SlDataFile::LoadResult loaded = SlDataFile::Load(path, values);
    if (loaded.status != SlDataFile::LoadStatus::Ok) return ReportLoadFailure(path, loaded);
    Settings written{};
    for (int i = 0; i < reg::kCount; ++i) written[static_cast<size_t>(i)] = values.GetValue(i);
    if (const int r = context.OpenChannel(); r != kExitOk) return r;

    const RegisterRunResult run = context.Session().WriteAll(context.RowProgress("Writing"));
    context.EndRowProgress();
    if (!run.Ok()) return CliContext::CameraFailure(run.status);
    return verify ? Verify(context, written) : kExitOk;
}

} // namespace sltx::cli
