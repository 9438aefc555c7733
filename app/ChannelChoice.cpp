/*
 * Turns the setup dialog's raw indices into what opening a channel needs: whether a board is used,
 * the COM number, the baud rate and the library to load.
 */
#include "app/ChannelChoice.h"

#include "res/ChannelSetupLayout.h"

namespace sltx {
namespace {

constexpr int kBaud9600 = 9600;
constexpr int kBaud115200 = 115200;
constexpr const char* kEuresysLibrary = "clseremc.dll";
constexpr const char* kMatroxLibrary = "clsermtx.dll";

} // namespace

// Every choice past the last COM entry counts as a board, so the board choices must be numbered
// after the COM ones.
bool ChannelChoice::IsCameraLink() const { return choice > commsetup::kChoiceCom10; }

int ChannelChoice::ComPort() const { return IsCameraLink() ? 0 : choice - commsetup::kChoiceCom1 + 1; }

// Any index other than the 115200 one, even an out-of-range one, gives 9600.
int ChannelChoice::BaudRate() const { return baudIndex == commsetup::kBaudIndex115200 ? kBaud115200 : kBaud9600; }

std::string ChannelChoice::CameraLinkLibrary() const {
    if (choice == commsetup::kChoiceEuresys) return kEuresysLibrary;
    if (choice == commsetup::kChoiceMatrox) return kMatroxLibrary;
    return libraryPath;
}

} // namespace sltx
