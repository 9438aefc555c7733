#pragma once
// Dialog 132 "Select Communication System": the choice of the camera's control
// channel, shown before the main window.

#include "res/DialogLayout.h"

namespace sltx::commsetup {

inline constexpr int kDialogId = 132;

// Choice group: COM 1 to COM10, then the three board makers.
inline constexpr int kCom1 = 1119;
inline constexpr int kCom10 = 1128;
inline constexpr int kEuresys = 1106;
inline constexpr int kMatrox = 1107;
inline constexpr int kOtherFactory = 1108;
inline constexpr int kLibraryPath = 1109;
inline constexpr int kBrowse = 2110;
// Baud group.
inline constexpr int kBaud9600 = 1132;
inline constexpr int kBaud115200 = 1133;
inline constexpr int kOpen = 1111;
inline constexpr int kCancel = 1112;
inline constexpr int kBoardMakerBox = 1131;
inline constexpr int kLibraryExtension = 1113;
inline constexpr int kRs232Box = 1118;
inline constexpr int kBaudBox = 1130;
inline constexpr int kOpenPortBox = 1117;
// Device of the chosen COM port: what it opens, whether that is there, and
// the discovered ports to map it to.
inline constexpr int kPortDeviceBox = 1140;
inline constexpr int kPortDeviceCaption = 1141;
inline constexpr int kPortDevice = 1142;
inline constexpr int kMapToCaption = 1143;
inline constexpr int kMapTo = 1144;
// Tries a network name without holding the window.
inline constexpr int kTestConnection = 1145;

// Choice indexes of the choice group.
inline constexpr int kChoiceCom1 = 0;
inline constexpr int kChoiceCom10 = 9;
inline constexpr int kChoiceEuresys = 10;
inline constexpr int kChoiceMatrox = 11;
inline constexpr int kChoiceOtherFactory = 12;
// Baud indexes.
inline constexpr int kBaudIndex9600 = 0;
inline constexpr int kBaudIndex115200 = 1;

const DialogLayout& Layout();

} // namespace sltx::commsetup
