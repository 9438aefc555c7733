#pragma once
// The desktop program's stored port settings, read without Qt: its settings
// file (INI form, under $XDG_CONFIG_HOME or ~/.config) holds "COM Port" in
// [Settings] and the device name of each COM number as COM<n> in [Ports].

#include <array>
#include <cstdint>
#include <string>

#include "comm/CameraConnection.h"

namespace sltx::cli {

class DesktopPortSettings {
public:
    // Reads the desktop's settings file; a missing file holds nothing.
    static DesktopPortSettings Load();
    // Reads a given file (tests).
    static DesktopPortSettings LoadFile(const std::string& path);
    // Where the desktop keeps its settings for the current user.
    static std::string FilePath();

    // The device name stored for COM n, empty when none.
    std::string PortPath(int32_t port) const;
    // The COM number the desktop opened last, 0 when none is stored.
    int32_t ComPort() const { return m_comPort; }

private:
    std::array<std::string, sltx::line::kHighestPort + 1> m_ports;
    int32_t m_comPort = 0;
};

} // namespace sltx::cli
