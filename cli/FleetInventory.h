#pragma once
// The cameras of a machine or test station, one per line of a text file:
//
//   # comment; blank lines are ignored
//   NAME DEVICE [BAUD]
//
// NAME (letters, digits, '.', '_' and '-') names the camera in reports and
// backup files and is unique. DEVICE is anything --device opens: a path, a
// /dev/serial/by-id name, rfc2217://HOST:PORT or tcp://HOST:PORT; no two
// cameras share one, also not through a link to the same device. BAUD is 9600 or 115200 (default: the --baud value).
// The whole file is checked before anything is done with it.

#include <cstdint>
#include <string>
#include <vector>

namespace sltx::cli {

struct FleetCamera {
    std::string name;
    std::string device;
    int32_t baud = 0;
    int line = 0;  // line in the inventory, from 1
};

class FleetInventory {
public:
    // Longest NAME: with ".json" appended it stays a file name on every file system.
    static constexpr size_t kLongestName = 128;

    struct Parsed {
        std::vector<FleetCamera> cameras;
        int errorLine = 0;  // the first bad line; 0 with an error means the file as a whole
        std::string error;  // empty when the inventory is good

        bool Ok() const { return error.empty(); }
    };

    // The cameras of an inventory text, or the first bad line and why.
    static Parsed Parse(const std::string& text, int32_t defaultBaud);
    // Reads and parses the file; on a bad file prints "PATH:LINE: reason" to
    // stderr and returns its exit code (kExitDataError, kExitNoInput).
    static int Load(const std::string& path, int32_t defaultBaud, std::vector<FleetCamera>& cameras);
};

} // namespace sltx::cli
