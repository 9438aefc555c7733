#pragma once
// defects [--detect [--timeout SECONDS]] [--json]: the camera's white-spot detection
// and its defect coordinate list.

#include "cli/CliContext.h"

namespace sltx::cli {

// A detection the camera ended with "too many defects" or an error value.
inline constexpr int kExitDetectFailed = 69;     // EX_UNAVAILABLE
// A detection still running when the time allowed for it ran out.
inline constexpr int kExitDetectTimeout = 75;    // EX_TEMPFAIL
inline constexpr int kDefaultDetectSeconds = 60;
inline constexpr int kMaxDetectSeconds = 3600;

int RunDefects(CliContext& context, const Arguments& args);

} // namespace sltx::cli
