#pragma once
// What the two soak programs' command lines share: exit codes, the default
// memory limit and number parsing.

#include <charconv>
#include <cstdint>
#include <string>

#include "sim/SimOptions.h"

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

// The options both soaks take: --seed, --rate, --warm-up, --memory-limit-kib
// and --only. False when name is none of them; else ok tells whether the
// value was good.
template <class Options>
bool ParseSharedOption(const std::string& name, const std::string& value, Options& options,
                       uint64_t& memoryLimitKiB, std::string& only, bool& ok) {
    if (name == "--seed") {
        ok = ParseNumber(value, options.seed);
    } else if (name == "--rate") {
        ok = ParseNumber(value, options.rate) && options.rate >= 0.0 && options.rate <= 1.0;
    } else if (name == "--warm-up") {
        ok = ParseNumber(value, options.warmUp) && options.warmUp > 0;
    } else if (name == "--memory-limit-kib") {
        ok = ParseNumber(value, memoryLimitKiB);
    } else if (name == "--only") {
        only = value;
        ok = true;
    } else {
        return false;
    }
    return true;
}

// The fault mixture of --only, checked by the simulator's own option parser;
// empty, or the reason the kinds were refused.
inline std::string ApplyFaultMixture(const std::string& only, uint32_t& chaosKinds) {
    if (only.empty()) return {};
    sim::SimOptions parsed;
    std::string error;
    if (!sim::ParseSimOptions({"--chaos-only", only}, parsed, error)) return error;
    chaosKinds = parsed.chaosKinds;
    return {};
}

} // namespace sltx::soak
