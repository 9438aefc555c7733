/*
 * Parses the arguments in one pass: the exact "--simulate" sets simulate, the two unregister
 * switches set unregister, other known framework switches are dropped, and the first remaining
 * non-empty argument, stripped of one pair of surrounding quotes, becomes the data file.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace sltx {
namespace {

constexpr std::string_view kSimulateSwitch = "--simulate";
constexpr const char* kUnregister = "Unregister";
constexpr const char* kUnregserver = "Unregserver";
// Framework switches without a function in this program.
constexpr std::array<const char*, 7> kIgnoredSwitches = {"Embedding", "Automation", "p", "pt", "dde", "Register",
                                                         "Regserver"};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps negative char values out of tolower.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view StripQuotes(std::string_view arg) {
    // Only a matching pair at both ends is stripped: "\"a b\"" gives a b, while a lone quote
    // stays.
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') return arg.substr(1, arg.size() - 2);
    return arg;
}

} // namespace

bool IsFrameworkSwitch(const std::string& arg, const char* name) {
    std::string_view rest = arg;
    // "--" is checked before "-", so "--p", "-p" and "/P" all match p, while "/path/p" does not,
    // because the whole rest must equal the name.
    if (rest.starts_with("--")) rest.remove_prefix(2);
    else if (rest.starts_with('/') || rest.starts_with('-')) rest.remove_prefix(1);
    else return false;
    return EqualsIgnoringCase(rest, name);
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    for (const std::string& arg : args) {
        // Matched exactly: case-sensitive and with no "/" or "-" form.
        if (arg == kSimulateSwitch) {
            result.simulate = true;
        } else if (IsFrameworkSwitch(arg, kUnregister) || IsFrameworkSwitch(arg, kUnregserver)) {
            result.unregister = true;
        } else if (std::any_of(kIgnoredSwitches.begin(), kIgnoredSwitches.end(),
                               [&arg](const char* name) { return IsFrameworkSwitch(arg, name); })) {
            continue;
        } else if (result.dataFile.empty() && !arg.empty()) {
            result.dataFile = std::string(StripQuotes(arg));
        }
    }
    return result;
}

} // namespace sltx
