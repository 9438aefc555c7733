/*
 * Formats the outcomes of a fleet run as aligned text lines or a JSON array, and derives the run's
 * exit code. FleetReport holds references to the cameras and outcomes, which must outlive it. They
 * are paired by index, so outcomes needs an entry for every camera. JSON is assembled by hand,
 * with JsonString quoting text, and each object carries only the keys of its command.
 */
#include "cli/FleetReport.h"

#include <algorithm>

#include "camera/RegisterTable.h"
#include "cli/CliContext.h"
#include "cli/JsonText.h"

namespace sltx::cli {
namespace {

constexpr std::string_view kOkWord = "ok";
constexpr std::string_view kDiffersWord = "differs";
constexpr std::string_view kFailedWord = "failed";
// The column is as wide as the longest word, "differs" (7), so "ok" is padded with 5 spaces.
constexpr size_t kResultColumn = kDiffersWord.size();

std::string_view ResultWord(const FleetOutcome& outcome) {
    if (outcome.Ok()) return kOkWord;
    return outcome.Differs() ? kDiffersWord : kFailedWord;
}

std::string Padded(std::string text, size_t width) {
    // Longer text is left whole, not cut.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// Absent text becomes JSON null instead of an empty string.
std::string JsonText(const std::string& text, bool present) { return present ? JsonString(text) : "null"; }

// The default -1, meaning "not done", becomes null.
std::string JsonCount(int n) { return n < 0 ? "null" : std::to_string(n); }

std::string JsonDifferences(const std::optional<std::vector<SettingDifference>>& differences) {
    if (!differences) return "null";
    std::string out = "[";
    for (const SettingDifference& d : *differences) {
        // A size above 1 means an element already follows the "[", so a separator is needed.
        out += (out.size() > 1 ? ", " : "") + std::string("{\"index\": ") + std::to_string(d.index) +
               ", \"name\": " + JsonString(GetRegisterName(d.index)) + ", \"golden\": " + std::to_string(d.first) +
               ", \"camera\": " + std::to_string(d.second) + "}";
    }
    return out + "]";
}

} // namespace

FleetReport::FleetReport(const std::vector<FleetCamera>& cameras, const std::vector<FleetOutcome>& outcomes,
                         FleetCommand command)
    : m_cameras(cameras), m_outcomes(outcomes), m_command(command) {}

std::string FleetReport::Lines() const {
    size_t nameWidth = 0;
    for (const FleetCamera& camera : m_cameras) nameWidth = std::max(nameWidth, camera.name.size());
    std::string out;
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        const FleetOutcome& outcome = m_outcomes[i];
        // For example, names "a" and "cam10" give a width of 5, so "a" gets 4 trailing spaces
        // before the two-space gap.
        out += Padded(m_cameras[i].name, nameWidth) + "  " + Padded(std::string(ResultWord(outcome)), kResultColumn) +
               "  " + outcome.message + "\n";
    }
    return out;
}

std::string FleetReport::JsonObject(const FleetCamera& camera, const FleetOutcome& outcome) const {
    std::string out = "{\"name\": " + JsonString(camera.name) + ", \"device\": " + JsonString(camera.device) +
                      ", \"ok\": " + (outcome.Ok() ? "true" : "false") + ", \"code\": " +
                      std::to_string(outcome.code) + ", \"message\": " + JsonString(outcome.message);
    switch (m_command) {
    case FleetCommand::Status: {
        // When no info was decoded, as after a failed read, model, serial and version are all
        // null.
        const bool known = outcome.info.has_value();
        out += ", \"model\": " + JsonText(known ? outcome.info->modelName : "", known) +
               ", \"serial\": " + JsonText(known ? outcome.info->serialNumber : "", known) +
               ", \"version\": " + JsonText(known ? outcome.info->version : "", known);
        break;
    }
    case FleetCommand::Backup:
        out += ", \"file\": " + JsonText(outcome.file, !outcome.file.empty());
        break;
    case FleetCommand::Diff:
        out += ", \"differences\": " + JsonDifferences(outcome.differences);
        break;
    case FleetCommand::Apply:
        out += ", \"written\": " + JsonCount(outcome.written) + ", \"verified\": " + JsonCount(outcome.verified) +
               ", \"differences\": " + JsonDifferences(outcome.differences);
        break;
    }
    return out + "}";
}

std::string FleetReport::Json() const {
    std::string out = "[";
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        // The first object follows a newline, and each later one a comma and newline. No cameras
        // gives "[\n]\n".
        out += (i == 0 ? "\n  " : ",\n  ") + JsonObject(m_cameras[i], m_outcomes[i]);
    }
    return out + "\n]\n";
}

int FleetReport::ExitCode() const {
    // Takes a pointer to an FleetOutcome predicate, so one helper serves both Failed and Differs.
    const auto any = [this](bool (FleetOutcome::*test)() const) {
        return std::any_of(m_outcomes.begin(), m_outcomes.end(), [test](const FleetOutcome& o) { return (o.*test)(); });
    };
    // A failed camera outranks any difference elsewhere.
    if (any(&FleetOutcome::Failed)) return kExitCameraFailed;
    return any(&FleetOutcome::Differs) ? kExitDiffer : kExitOk;
}

} // namespace sltx::cli
