/*
 * Runs one fleet command against one camera and returns its result as a FleetOutcome. RunFleetJob
 * opens a fresh CameraSession on the camera's device and baud with the CLI time-outs, hands it to
 * the job for the command, then closes the connection. The jobs read or write registers through
 * the session, then take the session's register values back as a Settings array through
 * StoredSettings. Failures become outcomes through Failed, and RunPlace adds the register where a
 * whole-table run stopped. Nothing here prints: every message and result travels only in the
 * outcome.
 */
#include "cli/FleetJob.h"

#include <algorithm>

#include "camera/RegisterTable.h"
#include "cli/CliContext.h"
#include "cli/DataFileMessages.h"

namespace sltx::cli {
namespace {

// The status message and its cause on one line.
std::string FailureText(const Status& status) {
    // The cause is added in parentheses only when it is non-empty. Newlines become spaces so that
    // each camera's message stays on one report line.
    std::string text = status.cause.empty() ? status.Message() : status.Message() + " (" + status.cause + ")";
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

FleetOutcome Failed(const Status& status, const std::string& where = {}) {
    FleetOutcome out;
    // Only a status code above kOk and no higher than kHighest is kept. Anything else, kOk
    // included, becomes kSoftwareError, so a failed outcome never carries 0 and never reads as
    // Ok().
    out.code = status.code > status::kOk && status.code <= status::kHighest ? status.code : status::kSoftwareError;
    out.message = FailureText(status) + where;
    return out;
}

// " At register 12 (Gain Level), after 11 of 71."
std::string RunPlace(const RegisterRunResult& run) {
    // A negative failedIndex means the run did not stop at a register, so nothing is appended to
    // the message.
    if (run.failedIndex < 0) return {};
    return " At register " + std::to_string(run.failedIndex) + " (" + GetRegisterName(run.failedIndex) + "), after " +
           std::to_string(run.completed) + " of " + std::to_string(run.total) + ".";
}

Settings StoredSettings(const CameraSession& session) {
    Settings values{};
    // Copies every register into the slot of the same index. ApplyJob passes the same true flag to
    // SetValue.
    for (int i = 0; i < reg::kCount; ++i) values[static_cast<size_t>(i)] = session.Values().GetValue(i, true);
    return values;
}

// The camera's text with anything but printable ASCII shown as '?', so that a
// stray byte in the information registers cannot break a line or the JSON.
std::string Printable(std::string text) {
    constexpr char kFirstPrintable = ' ';
    constexpr char kLastPrintable = '~';
    for (char& c : text) {
        // With a signed char, bytes from 0x80 up are negative and fall below ' '. With an unsigned
        // char, they lie above '~'. Either way they become '?'.
        if (c < kFirstPrintable || c > kLastPrintable) c = '?';
    }
    return text;
}

// For example, Count(1, "register") gives "1 register", while Count(0, ...) and Count(3, ...) take
// the plural.
std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// "1 register differs" or "3 registers differ"
std::string DifferCount(size_t n) { return Count(n, "register") + (n == 1 ? " differs" : " differ"); }

FleetOutcome StatusJob(CameraSession& session, const CameraSession::RowProgress& progress) {
    // Only the camera-information rows are read. Progress is reported with the register index, a
    // 1-based position and kRows before each read, and the first failed read ends the job.
    constexpr int kRows = reg::kCameraInfoCount;
    for (int n = 0; n < kRows; ++n) {
        const int index = reg::kFirstCameraInfo + n;
        if (progress) progress(index, n + 1, kRows);
        if (const Result<bool> read = session.ReadRegister(index); read.Failed()) return Failed(read.status);
    }
    FleetOutcome out;
    out.info = DecodeCameraInfo(session.Values());
    for (std::string* text : {&out.info->vendorName, &out.info->modelName, &out.info->serialNumber, &out.info->version}) {
        *text = Printable(*text);
    }
    out.message = "model " + out.info->modelName + ", serial " + out.info->serialNumber + ", version " +
                  out.info->version;
    return out;
}

FleetOutcome BackupJob(CameraSession& session, const FleetCamera& camera, const FleetRequest& request,
                    const CameraSession::RowProgress& progress) {
    // The whole table is read before anything is written, so a failed read leaves no file behind.
    const RegisterRunResult run = session.ReadAll(progress);
    if (!run.Ok()) return Failed(run.status, RunPlace(run) + " Nothing was saved.");
    const Settings values = StoredSettings(session);
    const std::string path = BackupPath(request, camera.name);
    SlDataFile::SaveResult saved;
    if (request.format == SettingsFormat::DataFile) {
        saved = SlDataFile::WriteFile(path, values);
    } else {
        const std::string text = SettingsAsJson(values);
        saved = SlDataFile::WriteImage(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    FleetOutcome out;
    // The file stays empty on failure, so the JSON report shows "file": null.
    if (!saved.ok) {
        out.code = kExitCantCreate;
        out.message = SaveFailureText(path, saved);
        return out;
    }
    out.file = path;
    out.message = "saved " + path;
    return out;
}

std::string DifferenceList(const std::vector<SettingDifference>& differences) {
    std::string out;
    for (const SettingDifference& d : differences) {
        // Entries look like "12 NAME (golden 5, camera 7)", joined by "; ".
        out += (out.empty() ? "" : "; ") + std::to_string(d.index) + " " + GetRegisterName(d.index) + " (golden " +
               std::to_string(d.first) + ", camera " + std::to_string(d.second) + ")";
    }
    return out;
}

FleetOutcome DiffJob(CameraSession& session, const FleetRequest& request, const CameraSession::RowProgress& progress) {
    const RegisterRunResult run = session.ReadAll(progress);
    if (!run.Ok()) return Failed(run.status, RunPlace(run));
    FleetOutcome out;
    // Only the rows in ListedRows are compared. Any difference turns the outcome into kExitDiffer,
    // and the message counts the differing registers and lists each one.
    out.differences = CompareSettings(request.golden, StoredSettings(session), ListedRows());
    if (out.differences->empty()) {
        out.message = "as the golden file";
    } else {
        out.code = kExitDiffer;
        out.message = DifferCount(out.differences->size()) + ": " + DifferenceList(*out.differences);
    }
    return out;
}

FleetOutcome ApplyJob(CameraSession& session, const FleetRequest& request, const CameraSession::RowProgress& progress) {
    // Every register is first set from the golden values. The snapshot in written is taken before
    // WriteAll and the read-back, because the read-back overwrites the session's values and the
    // comparison needs what was set.
    for (int i = 0; i < reg::kCount; ++i) session.Values().SetValue(i, request.golden[static_cast<size_t>(i)], true);
    const Settings written = StoredSettings(session);
    const RegisterRunResult run = session.WriteAll(progress);
    if (!run.Ok()) return Failed(run.status, RunPlace(run));
    FleetOutcome out;
    out.written = run.completed;
    out.message = Count(static_cast<size_t>(out.written), "register") + " written";
    // Without verify, verified stays -1, which the JSON report shows as null.
    if (!request.verify) return out;

    const RowSet rows = VerifiedRows();
    const int total = static_cast<int>(rows.count());
    int n = 0;
    // Only the rows in VerifiedRows are read back, with progress numbered 1 to total.
    for (int i = 0; i < reg::kCount; ++i) {
        if (!rows.test(static_cast<size_t>(i))) continue;
        if (progress) progress(i, ++n, total);
        if (const Result<bool> read = session.ReadRegister(i); read.Failed()) {
            FleetOutcome failed = Failed(read.status, " Reading back register " + std::to_string(i) + " (" +
                                                          GetRegisterName(i) + ").");
            // The written count is kept so that a failed read-back still reports how many
            // registers were written.
            failed.written = out.written;
            return failed;
        }
    }
    out.differences = CompareSettings(written, StoredSettings(session), rows);
    // For example, 40 verified rows with 2 differences give "38 verified".
    out.verified = total - static_cast<int>(out.differences->size());
    out.message += ", " + std::to_string(out.verified) + " verified";
    if (!out.differences->empty()) {
        out.code = kExitDiffer;
        out.message += "; not as written: " + DifferenceList(*out.differences);
    }
    return out;
}

} // namespace

bool FleetOutcome::Differs() const { return code == kExitDiffer; }

std::string BackupPath(const FleetRequest& request, const std::string& name) {
    const char* extension = request.format == SettingsFormat::Json ? ".json" : ".sl";
    const std::string& dir = request.directory;
    // A slash is added only between a non-empty directory and the name. Directory "out" or "out/"
    // with name "cam1" in JSON format gives "out/cam1.json", and an empty directory gives
    // "cam1.json".
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name + extension;
}

FleetOutcome RunFleetJob(const FleetCamera& camera, const FleetRequest& request,
                         const CameraSession::RowProgress& progress) {
    CameraSession session;
    CameraConnection& connection = session.Connection();
    connection.SetTimeouts(CliContext::Timeouts());
    // When the device cannot be opened, the job returns at once with the open status and no
    // command runs.
    if (const Status opened = connection.OpenDevice(camera.device, camera.baud); opened.Failed()) {
        return Failed(opened);
    }
    FleetOutcome out;
    switch (request.command) {
    case FleetCommand::Status:
        out = StatusJob(session, progress);
        break;
    case FleetCommand::Backup:
        out = BackupJob(session, camera, request, progress);
        break;
    case FleetCommand::Diff:
        out = DiffJob(session, request, progress);
        break;
    case FleetCommand::Apply:
        out = ApplyJob(session, request, progress);
        break;
    }
    // Reached after every command, whether its job succeeded or failed.
    connection.Close();
    return out;
}

} // namespace sltx::cli
