/*
 * Strips directory and extension from argv[0] and compares that base name, in any letter case,
 * with the fixed developer-mode name.
 */
#include "app/ExecutableName.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace sltx {

std::string ExecutableBaseName(const std::string& argv0) {
    const auto slash = argv0.find_last_of("/\\");
    std::string name = slash == std::string::npos ? argv0 : argv0.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // dot > 0 keeps a leading-dot name whole, so ".cfg" stays ".cfg", while "a.b.exe" loses only
    // ".exe".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

bool IsDeveloperMode(const std::string& executableBaseName) {
    const std::size_t length = std::strlen(kDeveloperModeName);
    return executableBaseName.size() == length &&
           std::equal(executableBaseName.begin(), executableBaseName.end(), kDeveloperModeName, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace sltx
