/*
 * Turns a failed data-file load or save into a printed message and a process exit code.
 * ReportLoadFailure gives each load status its own text. Empty, foreign and truncated files end
 * with the data-error code. An unreadable file leaves the switch and ends with the no-input code
 * and the system's errno text. The save helpers share one text, so a caller can print it itself or
 * let ReportSaveFailure print it with the cant-create code.
 */
#include "cli/DataFileMessages.h"

#include <cstring>

#include "camera/CameraStringIds.h"
#include "cli/CliContext.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace sltx::cli {
namespace {

// Only '/' counts as a separator, so "dir/cam.sl" gives "cam.sl" and a name with no slash comes
// back whole.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "...File "%1" does not contain data for %2 apprication."
// The application title goes in first, so that a "%2" in the file's own name
// stays as it is.
std::string MismatchMessage(const std::string& path) {
    std::string text(LoadString(str::kFileTypeMismatch));
    const std::string marker = "%2";
    const size_t at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), LoadString(str::kAppTitle));
    return ReplacePercentOne(text, BaseName(path));
}

} // namespace

int ReportLoadFailure(const std::string& path, const SlDataFile::LoadResult& result) {
    switch (result.status) {
    case SlDataFile::LoadStatus::Ok:
        return kExitOk;
    case SlDataFile::LoadStatus::Empty:
        return CliContext::Fail(kExitDataError, path + ": the file is empty; nothing was sent to the camera.");
    case SlDataFile::LoadStatus::Foreign:
        return CliContext::Fail(kExitDataError, MismatchMessage(path));
    case SlDataFile::LoadStatus::Truncated:
        return CliContext::Fail(kExitDataError, path + ": " + std::string(LoadString(str::kUnexpectedFileFormat)));
    case SlDataFile::LoadStatus::Unreadable:
        // Unreadable leaves the switch so that the errno text below is used with kExitNoInput
        // rather than the data-error code.
        break;
    }
    return CliContext::Fail(kExitNoInput, path + ": cannot read the file: " + std::strerror(result.error));
}

std::string SaveFailureText(const std::string& path, const SlDataFile::SaveResult& result) {
    return path + ": cannot save the file: " + std::strerror(result.error) + "; an existing file was left as it was.";
}

int ReportSaveFailure(const std::string& path, const SlDataFile::SaveResult& result) {
    return CliContext::Fail(kExitCantCreate, SaveFailureText(path, result));
}

} // namespace sltx::cli
