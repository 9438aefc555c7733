#pragma once
// Dialog 130 "DEFECTS CORRECTION MENU": white-spot detection thresholds, the
// detection itself, the defect coordinate list and the correction switch.

#include "res/DialogLayout.h"

namespace sltx {

namespace idd {
inline constexpr int kDefects = 130;
} // namespace idd

namespace idc::defects {
inline constexpr int kClose = 1;             // the dialog's OK button
inline constexpr int kDetect = 1155;
inline constexpr int kCorrectionOff = 1156;
inline constexpr int kCorrectionOn = 1157;
inline constexpr int kHighText = 1158;
inline constexpr int kHighBar = 1159;
inline constexpr int kList = 1160;
inline constexpr int kRead = 1161;
inline constexpr int kLowText = 1162;
inline constexpr int kLowBar = 1163;
} // namespace idc::defects

extern const DialogLayout kDefectsLayout;

} // namespace sltx
