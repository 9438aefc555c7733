/*
 * Turns a command's argument list into operands, flags and option values, checked against that
 * command's table of accepted options. Parse walks the arguments once. Anything not shaped like an
 * option, and everything after "--", becomes an operand, and the help words set the help flag. Any
 * other option is split at '=' by SplitAssignment and looked up by exact name; an option that
 * takes a value and got none from '=' takes the next argument instead. AsksForHelp is a separate
 * scan that only answers whether a help word comes before any "--".
 */
#include "cli/OptionParser.h"

#include <algorithm>
#include <utility>

namespace sltx::cli {
namespace {

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kLongHelp = "--help";
constexpr std::string_view kShortHelp = "-h";

// A lone "-" fails the size test, so it is an operand rather than an option.
bool LooksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

} // namespace

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool OptionParser::SplitAssignment(const std::string& arg, std::string& name, std::string& value) {
    // Only long options may carry "=VALUE"; "-o=x" is not split and fails below as the unknown
    // option "-o=x".
    if (arg.rfind("--", 0) != 0) return false;
    const size_t equals = arg.find('=');
    // An '=' at index 2 ("--=x") would give an empty name, so the argument is left whole and later
    // fails as an unknown option.
    if (equals == std::string::npos || equals == 2) return false;
    // arg may be name itself: take both parts before either is written.
    std::string option = arg.substr(0, equals);
    value = arg.substr(equals + 1);
    name = std::move(option);
    return true;
}

bool OptionParser::AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        // Arguments after "--" are operands, so a "-h" there does not ask for help.
        if (arg == kEndOfOptions) return false;
        if (arg == kLongHelp || arg == kShortHelp) return true;
    }
    return false;
}

bool OptionParser::Parse(const std::vector<std::string>& args, std::span<const AcceptedOption> accepted, ParsedOptions& out,
                         std::string& error) {
    out = ParsedOptions{};
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || !LooksLikeOption(arg)) {
            out.operands.push_back(arg);
            continue;
        }
        if (arg == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (arg == kLongHelp || arg == kShortHelp) {
            out.help = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        const bool assigned = SplitAssignment(arg, name, value);
        // Names must match exactly; an abbreviated option name is refused as unknown.
        const auto known = std::find_if(accepted.begin(), accepted.end(), [&](const AcceptedOption& s) { return s.name == name; });
        if (known == accepted.end()) {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (!known->takesValue) {
            if (assigned) {
                error = "option " + name + " takes no value";
                return false;
            }
            // A repeated flag is stored once, since flags is a set.
            out.flags.insert(name);
            continue;
        }
        if (!assigned) {
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            // The next argument is taken even if it starts with '-', so "-o --json" gives -o the
            // value "--json".
            value = args[++i];
        }
        // If a value option is given twice, the last value wins.
        out.values[name] = value;
    }
    return true;
}

} // namespace sltx::cli
