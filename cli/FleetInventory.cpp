/*
 * Reads a fleet inventory: a text file with one camera per line as NAME DEVICE [BAUD], where '#'
 * starts a comment. Parse checks the lines in order and stops at the first problem, recording its
 * line number and clearing the cameras gathered so far. It keeps maps of the names and resolved
 * ports already used, so a repeated name, or two device names for one port, is refused. Load reads
 * the file, runs Parse with the baud for lines that give none, and turns a failure into a
 * data-error message with file and line.
 */
#include "cli/FleetInventory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>
#include <sstream>

#include "cli/CliContext.h"
#include "cli/SettingsFiles.h"
#include "platform/ChannelAddress.h"

namespace sltx::cli {
namespace {

constexpr char kCommentMark = '#';
constexpr size_t kNameField = 0;
constexpr size_t kDeviceField = 1;
constexpr size_t kBaudField = 2;
constexpr size_t kMostFields = 3;
// Only these two rates are accepted in a BAUD field; the default baud passed in is not checked
// against them.
constexpr std::array<int32_t, 2> kBaudRates = {9600, 115200};

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
}

// '\n' is not listed because getline already removed it; '\r' is, so CR LF files split cleanly.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Fields separated by blanks; the comment and the line end are gone.
std::vector<std::string> Fields(const std::string& line) {
    // Splits on runs of blanks, so "cam1   /dev/ttyUSB0" gives two fields and leading or trailing
    // blanks add none.
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        const size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// Why NAME cannot name a camera; empty when it can.
std::string NameProblem(const std::string& name) {
    // A long name is cut to kLongestName characters in the message itself, so the error stays
    // short.
    if (name.size() > FleetInventory::kLongestName) {
        return "the name '" + name.substr(0, FleetInventory::kLongestName) + "...' is longer than " +
               std::to_string(FleetInventory::kLongestName) + " characters";
    }
    if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) {
        return "the name '" + name + "' may hold only letters, digits, '.', '_' and '-'";
    }
    // Refuses names made only of dots, such as "." or "..", which the character test above lets
    // through.
    if (std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; })) {
        return "the name '" + name + "' needs a letter or a digit";
    }
    return {};
}

// Why DEVICE cannot be opened as --device would; empty when it can be tried.
std::string DeviceProblem(const std::string& device) {
    if (std::any_of(device.begin(), device.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; })) {
        return "the device holds a control character";
    }
    if (HasNetworkScheme(device) && !ParseChannelAddress(device)) {
        return "'" + device + "' is not a network address of the form rfc2217://HOST:PORT or tcp://HOST:PORT (port 1 to 65535)";
    }
    return {};
}

// The port a device name reaches: for a local path that exists, the path with
// every link resolved (a /dev/serial/by-id name and /dev/ttyUSB0 are one
// port); else the name itself. Nothing is opened.
std::string PortOf(const std::string& device) {
    // Network names are compared as written; the host is not resolved.
    if (HasNetworkScheme(device)) return device;
    std::error_code error;
    // canonical fails for a path that does not exist, and then the name as written is used, so two
    // missing paths clash only when spelled alike.
    const std::filesystem::path resolved = std::filesystem::canonical(device, error);
    return error ? device : resolved.string();
}

} // namespace

FleetInventory::Parsed FleetInventory::Parse(const std::string& text, int32_t defaultBaud) {
    Parsed parsed;
    std::map<std::string, int> nameLines;
    std::map<std::string, std::pair<int, std::string>> portLines;  // port -> line, device as written
    // fail returns a copy of parsed with the cameras cleared, so a failed parse never hands back a
    // partial list.
    const auto fail = [&parsed](int line, std::string why) {
        parsed.cameras.clear();
        parsed.errorLine = line;
        parsed.error = std::move(why);
        return parsed;
    };
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // This runs before the comment is cut, so a NUL anywhere on the line, even after '#', is
        // refused.
        if (line.find('\0') != std::string::npos) return fail(number, "the line holds a NUL byte");
        if (const size_t mark = line.find(kCommentMark); mark != std::string::npos) line.resize(mark);
        const std::vector<std::string> fields = Fields(line);
        if (fields.empty()) continue;
        // A line holding only NAME has one field, and with kDeviceField at 1 the test is true.
        if (fields.size() <= kDeviceField) return fail(number, "'" + fields[kNameField] + "' has no DEVICE (NAME DEVICE [BAUD])");
        if (fields.size() > kMostFields) {
            return fail(number, "too many fields: '" + fields[kMostFields] + "' after BAUD (NAME DEVICE [BAUD])");
        }
        // Each camera starts with the default baud and its own line number; a third field replaces
        // the baud below.
        FleetCamera camera{fields[kNameField], fields[kDeviceField], defaultBaud, number};
        if (std::string why = NameProblem(camera.name); !why.empty()) return fail(number, why);
        if (std::string why = DeviceProblem(camera.device); !why.empty()) return fail(number, why);
        if (fields.size() > kBaudField) {
            const std::string& baud = fields[kBaudField];
            // "115200" passes, while "19200" or "fast" fails with this line's number.
            if (!CliContext::ParseInt(baud, camera.baud) ||
                std::find(kBaudRates.begin(), kBaudRates.end(), camera.baud) == kBaudRates.end()) {
                return fail(number, "the baud rate must be 9600 or 115200, not '" + baud + "'");
            }
        }
        // Duplicates are checked only after each field is valid, so a line with a bad field
        // reports that field first.
        if (const auto seen = nameLines.find(camera.name); seen != nameLines.end()) {
            return fail(number, "the name '" + camera.name + "' is already used on line " + std::to_string(seen->second));
        }
        // A line for /dev/ttyUSB0 and a line for a by-id link to it resolve to one port. The
        // second line gets the "is the port of" message, which names the first line's device.
        const std::string port = PortOf(camera.device);
        if (const auto seen = portLines.find(port); seen != portLines.end()) {
            const auto& [line, device] = seen->second;
            // The same spelling gets the plainer "already used" message.
            if (device == camera.device) {
                return fail(number, "the device '" + camera.device + "' is already used on line " + std::to_string(line));
            }
            return fail(number, "the device '" + camera.device + "' is the port of '" + device + "' on line " +
                                    std::to_string(line));
        }
        // Both maps are filled only after every check on the line has passed, so they hold only
        // lines that became cameras.
        nameLines.emplace(camera.name, number);
        portLines.emplace(port, std::make_pair(number, camera.device));
        parsed.cameras.push_back(std::move(camera));
    }
    if (parsed.cameras.empty()) return fail(0, "the inventory lists no camera (NAME DEVICE [BAUD] per line)");
    return parsed;
}

int FleetInventory::Load(const std::string& path, int32_t defaultBaud, std::vector<FleetCamera>& cameras) {
    std::string text;
    if (const int r = ReadTextFile(path, "an inventory", text); r != kExitOk) return r;
    const Parsed parsed = Parse(text, defaultBaud);
    if (!parsed.Ok()) {
        const std::string where = parsed.errorLine > 0 ? ":" + std::to_string(parsed.errorLine) : std::string();
        return CliContext::Fail(kExitDataError, path + where + ": " + parsed.error + "; nothing was done.");
    }
    cameras = parsed.cameras;
    return kExitOk;
}

} // namespace sltx::cli
