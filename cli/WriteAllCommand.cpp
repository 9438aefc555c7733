// write-all FILE|- [--format sl|json] [--verify] [--force]: loads a data file
// (.sl or its .json form) and writes it to the camera, as the desktop program
// does after opening a file; --verify then reads every written register back
// and lists those the camera does not hold as written.
#include <array>
#include <cstdio>

#include "camera/CameraSession.h"
#include "cli/CommandTable.h"
#include "cli/DataFileMessages.h"
#include "cli/SettingsDiff.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {
namespace {

constexpr std::array kOptions = {AcceptedOption{"--verify", false}, AcceptedOption{"--force", false},
                                 AcceptedOption{"--format", true}};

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

// After a write that stopped: how far it came.
void ReportPartialWrite(const RegisterRunResult& run) {
    if (run.failedIndex < 0) return;
    std::fprintf(stderr, "Wrote %d of %d registers; register %d \"%s\" failed, the registers after it were not written.\n",
                 run.completed, run.total, run.failedIndex, GetRegisterName(run.failedIndex).c_str());
}

} // namespace

int RunWriteAll(CliContext& context, const Arguments& args) {
    ParsedOptions parsed;
    if (!CliContext::ParseArgs("write-all", args, kOptions, parsed)) return kExitUsage;
    if (parsed.operands.size() != 1 || parsed.operands[0].empty()) {
        return CliContext::UsageError("write-all takes exactly one FILE (.sl or .json) argument");
    }
    const std::string& path = parsed.operands[0];
    SettingsFormat format = SettingsFormat::DataFile;
    std::string error;
    if (!ChooseFormat(path, parsed.Value("--format"), format, error)) return CliContext::UsageError("write-all: " + error);
    const bool force = parsed.Has("--force");

    // The whole file is checked before any value is stored or the camera is touched.
    Settings written{};
    if (const int r = LoadSettings(path, format, written, force); r != kExitOk) return r;
    if (!force) {
        if (const int r = CheckRanges(path, written,
                                      "Nothing was sent to the camera; --force sends the values as they are.");
            r != kExitOk) {
            return r;
        }
    }
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    RegisterValues& values = context.Session().Values();
    for (int i = 0; i < reg::kCount; ++i) values.SetValue(i, written[static_cast<size_t>(i)], true);
    for (int i = 0; i < reg::kCount; ++i) written[static_cast<size_t>(i)] = values.GetValue(i);

    const RegisterRunResult run = context.Session().WriteAll(context.RowProgress("Writing"));
    context.EndRowProgress();
    if (!run.Ok()) {
        const int code = CliContext::CameraFailure(run.status);
        ReportPartialWrite(run);
        return code;
    }
    return parsed.Has("--verify") ? Verify(context, written) : kExitOk;
}

} // namespace sltx::cli
