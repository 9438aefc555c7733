#pragma once
// fleet's results: one line per camera (name, result, details) or a JSON
// array with one object per camera, in inventory order; and the exit status
// of the whole run.

#include <string>
#include <vector>

#include "cli/FleetJob.h"

namespace sltx::cli {

class FleetReport {
public:
    FleetReport(const std::vector<FleetCamera>& cameras, const std::vector<FleetOutcome>& outcomes,
                FleetCommand command);

    // "NAME  ok|differs|failed  details", names padded to one column.
    std::string Lines() const;
    // [{"name", "device", "ok", "code", "message", and the command's keys}, ...]
    std::string Json() const;
    // kExitCameraFailed when any camera failed, else kExitDiffer when any
    // differs, else kExitOk.
    int ExitCode() const;

private:
    std::string JsonObject(const FleetCamera& camera, const FleetOutcome& outcome) const;

    const std::vector<FleetCamera>& m_cameras;
    const std::vector<FleetOutcome>& m_outcomes;
    FleetCommand m_command;
};

} // namespace sltx::cli
