#pragma once
// What the two soak programs' command lines share: exit codes, the default
// memory limit and number parsing.

#include <charconv>
#include <cstdint>
#include <string>

namespace sltx::soak {

inline constexpr int kExitClean = 0;
inline constexpr int kExitProblems = 1;
inline constexpr int kExitUsage = 64;
inline constexpr uint64_t kDefaultMemoryLimitKiB = 1024;
inline constexpr uint64_t kBytesPerKiB = 1024;

// The whole text as a number of type T; false for anything else.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

} // namespace sltx::soak
