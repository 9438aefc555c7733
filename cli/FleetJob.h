#pragma once
// What fleet does with one camera: opens its own session on the camera's
// device, runs the command, and returns the camera's result. Nothing is
// printed, so that jobs may run side by side on their own threads.

#include <optional>
#include <string>
#include <vector>

#include "camera/CameraInfo.h"
#include "camera/CameraSession.h"
#include "cli/FleetInventory.h"
#include "cli/SettingsDiff.h"
#include "cli/SettingsFiles.h"

namespace sltx::cli {

enum class FleetCommand { Status, Backup, Diff, Apply };

// The command and what it needs, the same for every camera.
struct FleetRequest {
    FleetCommand command = FleetCommand::Status;
    std::string directory;                          // backup
    SettingsFormat format = SettingsFormat::DataFile;  // backup
    Settings golden{};                              // diff, apply
    bool verify = false;                            // apply
};

// One camera's result. code: 0; kExitDiffer when the camera was reached and
// differs from the golden file (or does not hold what apply wrote); else why
// it failed: the camera status code, or kExitCantCreate for a backup that
// could not be saved.
struct FleetOutcome {
    int code = 0;
    std::string message;              // "ERROR - ..." when failed, else a summary
    std::optional<CameraInfo> info;   // status
    std::string file;                 // backup: the file saved
    std::optional<std::vector<SettingDifference>> differences;  // diff, apply --verify
    int written = -1;                 // apply: registers written
    int verified = -1;                // apply --verify: registers read back as written

    bool Ok() const { return code == 0; }
    bool Differs() const;
    bool Failed() const { return !Ok() && !Differs(); }
};

// progress is told every register exchanged (may be empty).
FleetOutcome RunFleetJob(const FleetCamera& camera, const FleetRequest& request,
                         const CameraSession::RowProgress& progress);

// The backup file of a camera: DIR/NAME.sl or DIR/NAME.json.
std::string BackupPath(const FleetRequest& request, const std::string& name);

} // namespace sltx::cli
