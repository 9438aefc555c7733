#pragma once
// The program's own name as it was started (argv[0], so a symlink's name
// counts) and the developer mode that name selects.

#include <string>

namespace sltx {

inline constexpr const char* kDeveloperModeName = "Vantor engineer mode";

// File name without directory and without extension: "/usr/bin/sltx-remote" ->
// "sltx-remote", "C:\\x\\Vantor engineer mode.EXE" -> "Vantor engineer mode".
std::string ExecutableBaseName(const std::string& argv0);

// True when the executable's base name is the engineer-mode name, in any case.
bool IsDeveloperMode(const std::string& executableBaseName);

} // namespace sltx
