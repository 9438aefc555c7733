#pragma once
// The option syntax every sltxctl command shares: "--name VALUE" and
// "--name=VALUE" for options with a value, bare flags, "--help" / "-h"
// anywhere before "--", and "--" ending the options so that an operand may
// start with '-'. A lone "-" is an operand (standard input or output).

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sltx::cli {

struct AcceptedOption {
    std::string_view name;   // "--json", "-o"
    bool takesValue = false;
};

struct ParsedOptions {
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> values;
    std::set<std::string, std::less<>> flags;
    bool help = false;

    bool Has(std::string_view name) const { return flags.count(name) != 0 || values.count(name) != 0; }
    std::optional<std::string> Value(std::string_view name) const;
};

class OptionParser {
public:
    // The whole argument list of a command. False with a message (without
    // the "sltxctl: " prefix) in error for an unknown option, a value given
    // to a flag or a value missing.
    static bool Parse(const std::vector<std::string>& args, std::span<const AcceptedOption> accepted, ParsedOptions& out,
                      std::string& error);

    // True when args hold "--help" or "-h" before any "--".
    static bool AsksForHelp(const std::vector<std::string>& args);

    // Splits "--name=value" into name and value; false when arg has no '='
    // or does not start with "--".
    static bool SplitAssignment(const std::string& arg, std::string& name, std::string& value);
};

} // namespace sltx::cli
