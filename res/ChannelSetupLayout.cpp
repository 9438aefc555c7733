#include "res/ChannelSetupLayout.h"

#include <iterator>

namespace sltx::commsetup {
namespace {

using K = ControlKind;
using namespace ctlflag;

// Template order: it defines the two radio groups (the choice group from COM 1 to
// Other Factory, the baud group from " 9600"). The edit and Browse lie between
// them and belong to neither. The label reads ".so", the library kind on Linux.
constexpr ControlLayout kControls[] = {
    {1119, K::ToggleRadio, "COM 1", 15, 27, 37, 11, kGroupStart | kAlignCenter},
    {1120, K::ToggleRadio, "COM 2", 15, 42, 37, 11, kAlignCenter},
    {1121, K::ToggleRadio, "COM 3", 15, 57, 37, 11, kAlignCenter},
    {1122, K::ToggleRadio, "COM 4", 15, 72, 37, 11, kAlignCenter},
    {1123, K::ToggleRadio, "COM 5", 15, 87, 37, 11, kAlignCenter},
    {1124, K::ToggleRadio, "COM 6", 56, 27, 37, 11, kAlignCenter},
    {1125, K::ToggleRadio, "COM 7", 56, 42, 37, 11, kAlignCenter},
    {1126, K::ToggleRadio, "COM 8", 56, 57, 37, 11, kAlignCenter},
    {1127, K::ToggleRadio, "COM 9", 56, 72, 37, 11, kAlignCenter},
    {1128, K::ToggleRadio, "COM10", 56, 87, 37, 11, kAlignCenter},
    {1106, K::ToggleRadio, "Euresys", 170, 27, 61, 11, kAlignCenter},
    {1107, K::ToggleRadio, "Matrox", 240, 27, 61, 11, kAlignCenter},
    {1108, K::ToggleRadio, "Other Factory", 170, 43, 61, 11, kAlignCenter},
    {1109, K::Edit, "", 170, 57, 88, 12, kBorder | kAutoHScroll | kDisabled},
    {2110, K::PushButton, "Browse", 272, 57, 29, 12, kDisabled},
    {1132, K::RadioButton, " 9600", 109, 29, 34, 10, kGroupStart},
    {1133, K::RadioButton, "115200", 109, 42, 40, 10, kNone},
    {1111, K::DefPushButton, "OPEN", 192, 88, 39, 17, kGroupStart},
    {1112, K::PushButton, "CANCEL", 241, 88, 39, 17, kNone},
    {1131, K::GroupBox, "Select Board Maker", 166, 17, 140, 59, kNone},
    {1113, K::Label, ".so", 259, 60, 10, 8, kDisabled},
    {1118, K::GroupBox, "RS-232C Setting", 7, 7, 150, 99, kNone},
    {1130, K::GroupBox, "Baud Rate", 103, 17, 50, 41, kNone},
    {1117, K::GroupBox, "Open Port", 10, 17, 89, 85, kNone},
    {kNoId, K::GroupBox, "CameraLink Board", 162, 7, 148, 75, kNone},
    // Below the original dialog: which device the chosen COM port opens.
    {1140, K::GroupBox, "COM Port Device", 7, 110, 303, 44, kNone},
    {1141, K::Label, "Opens", 13, 123, 30, 8, kNone},
    {1142, K::ValueLabel, "", 45, 121, 223, 12, kNone},
    {1145, K::PushButton, "Test", 272, 121, 32, 12, kDisabled},
    {1143, K::Label, "Map to", 13, 139, 30, 8, kNone},
    {1144, K::ComboBox, "", 45, 137, 259, 12, kNone},
};

constexpr DialogLayout kLayout{kDialogId, "Select Communication System", 318, 160, kControls, std::size(kControls)};

} // namespace

const DialogLayout& Layout() { return kLayout; }

} // namespace sltx::commsetup
