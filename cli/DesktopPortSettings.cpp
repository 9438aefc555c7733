/*
 * Reads the desktop program's INI-form settings file by hand to learn which COM number it used
 * last and which device name belongs to each COM number. FilePath builds the per-user path from
 * the environment and two string-table entries, Load reads that path, and LoadFile walks the file
 * line by line while tracking the current section header. Only numbers from 1 to the highest port
 * are kept. Malformed lines are skipped, not reported, so a missing or odd file yields empty
 * results.
 */
#include "cli/DesktopPortSettings.h"

#include <cstdlib>
#include <fstream>

#include "cli/CliContext.h"
#include "comm/CameraConnection.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

namespace sltx::cli {
namespace {

constexpr std::string_view kSettingsSection = "[Settings]";
constexpr std::string_view kPortsSection = "[Ports]";
// QSettings writes the blank of "COM Port" as %20 in a key.
constexpr std::string_view kComPortKey = "COM%20Port";
constexpr std::string_view kComKeyPrefix = "COM";
// The string id of the company name in the desktop's settings path ("Norvale Imaging Ltd.").
constexpr int kCompanyKeyId = 57346;

// Strips spaces, tabs and CR at both ends, so a file with CR LF line ends still parses; an
// all-blank line becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A value as QSettings writes it: quoted when it holds special characters.
std::string Unquoted(const std::string& value) {
    // Only one pair of quotes around the whole value is removed; anything inside is kept as
    // written.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

std::string DesktopPortSettings::FilePath() {
    std::string base;
    // XDG_CONFIG_HOME counts only when it is an absolute path. Otherwise HOME/.config is used, and
    // with neither the path is empty and Load returns empty settings.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    return base + "/" + std::string(LoadString(kCompanyKeyId)) + "/" + std::string(LoadString(str::kAppTitle)) +
           ".conf";
}

DesktopPortSettings DesktopPortSettings::Load() {
    const std::string path = FilePath();
    return path.empty() ? DesktopPortSettings{} : LoadFile(path);
}

DesktopPortSettings DesktopPortSettings::LoadFile(const std::string& path) {
    DesktopPortSettings settings;
    std::ifstream in(path);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // The header is kept with its brackets, so it compares directly with "[Settings]"; a
            // header with other text on the line matches neither section.
            section = line;
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = Unquoted(Trimmed(line.substr(equals + 1)));
        int32_t number = 0;
        if (section == kSettingsSection && key == kComPortKey) {
            if (CliContext::ParseInt(value, number) && number >= 1 && number <= sltx::line::kHighestPort) {
                settings.m_comPort = number;
            }
        } else if (section == kPortsSection && key.rfind(kComKeyPrefix, 0) == 0) {
            if (CliContext::ParseInt(key.substr(kComKeyPrefix.size()), number) && number >= 1 &&
                number <= sltx::line::kHighestPort) {
                settings.m_ports[static_cast<size_t>(number)] = value;
            }
        }
    }
    return settings;
}

std::string DesktopPortSettings::PortPath(int32_t port) const {
    // Numbers outside 1 to the highest port return empty instead of indexing the array; slot 0 is
    // never filled by LoadFile.
    return port >= 1 && port <= sltx::line::kHighestPort ? m_ports[static_cast<size_t>(port)] : std::string();
}

} // namespace sltx::cli
