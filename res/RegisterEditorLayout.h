#pragma once
// Dialog 138 "Command Menu": the raw register editor. Mode, area and page
// radios on the left, 32 rows of address, data, W and R on the right.

#include <array>

#include "res/DialogLayout.h"

namespace sltx {

namespace idd {
inline constexpr int kCommandMenu = 138;
} // namespace idd

namespace idc::editor {
inline constexpr int kModeFpga = 1121;
inline constexpr int kModeEeprom = 1122;
inline constexpr int kAreaCommon = 1108;
inline constexpr int kAreaTg = 1109;
inline constexpr int kAreaDsp = 1110;
inline constexpr int kAreaDetect = 1111;
inline constexpr int kAreaCmos = 1112;
inline constexpr int kAreaInfo = 1123;
inline constexpr int kAreaSpot = 1124;
inline constexpr int kFirstPage = 1113;      // 1113 to 1120: pages 00-1F to E0-FF
inline constexpr int kPageCount = 8;
inline constexpr int kWriteAll = 1150;
inline constexpr int kReadAll = 1151;
inline constexpr int kFirstAddress = 1200;   // + row 0 to 31
inline constexpr int kFirstData = 1300;
inline constexpr int kFirstWrite = 1400;
inline constexpr int kFirstRead = 1500;
inline constexpr int kRowCount = 32;

// Area radios from top to bottom: common, DSP, TG, CMOS, DETECT, INFO, SPOT.
inline constexpr std::array<int, 7> kAreaRadios = {kAreaCommon, kAreaDsp,  kAreaTg,  kAreaCmos,
                                                   kAreaDetect, kAreaInfo, kAreaSpot};
} // namespace idc::editor

extern const DialogLayout kRegisterEditorLayout;

} // namespace sltx
