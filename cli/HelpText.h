#pragma once
// The texts sltxctl prints for --help, "help COMMAND", "COMMAND --help" and
// --version. None of them needs the camera.

#include <string>

#include "cli/CommandTable.h"

namespace sltx::cli {

std::string UsageText();
std::string CommandHelpText(const CommandEntry& command);
// Every exit status with its meaning; 1 to 27 are the camera status codes.
std::string ExitStatusText();
// "sltxctl 0.1.0".
std::string VersionText();

} // namespace sltx::cli
