#pragma once
// What the user chose in the setup dialog with OPEN: a COM port and its baud
// rate, or a Camera Link board maker (or the library of another maker), and
// the devices the user mapped COM ports to on the way.

#include <map>
#include <string>

namespace sltx {

struct ChannelChoice {
    int choice = 0;              // 0..9 COM1..COM10, 10 Euresys, 11 Matrox, 12 Other Factory
    int baudIndex = 0;           // 0 9600, 1 115200
    std::string libraryPath;     // the library typed or browsed for Other Factory
    // Device names chosen for COM ports, by COM number; start-up stores them
    // as "Ports"/"COM<n>" before the port is opened by its name.
    std::map<int, std::string> portMappings;

    bool IsCameraLink() const;
    int ComPort() const;                     // 1..10; 0 for a board
    int BaudRate() const;                    // 9600 or 115200
    std::string CameraLinkLibrary() const;   // the board maker's library, or libraryPath
};

} // namespace sltx
