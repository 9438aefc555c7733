#pragma once
// Control identifiers of the control panel form (resource 101) that the
// panel's logic names. The complete list of controls is the form layout in
// res/PanelFormLayout.cpp; the binding tables in panel/PanelBinding.cpp.

namespace sltx::panel::idc {

inline constexpr int kFormId = 101;

// TRIGGER
inline constexpr int kModeOff = 1066;
inline constexpr int kModeFixed = 1067;
inline constexpr int kMode1Trig = 1068;
inline constexpr int kModeBurst = 1069;
inline constexpr int kModeVdCont = 1070;      // invisible, follows the register
inline constexpr int kSourceGroup = 1110;
inline constexpr int kSourceCc1 = 1119;
inline constexpr int kSource12Pin = 1120;
inline constexpr int kPolarityGroup = 1109;
inline constexpr int kPolarityPosi = 1115;
inline constexpr int kPolarityNega = 1116;
inline constexpr int kBurstCaption = 1194;
inline constexpr int kBurstLabel = 1056;
inline constexpr int kBurstSlider = 1057;

// SHUTTER SPEED
inline constexpr int kShutterGroup = 1108;
inline constexpr int kShutterOff = 1005;      // 1005 + value for the values 0 to 8
inline constexpr int kShutter1_70 = 1006;     // caption follows the model rule
inline constexpr int kShutterLastFixed = 1013;
inline constexpr int kShutterVariable = 1014;
inline constexpr int kVariableCaption = 1107;
inline constexpr int kVariableLabel = 1047;
inline constexpr int kVariableSlider = 1046;
inline constexpr int kMultiShutCaption = 1165;
inline constexpr int kMultiShutLabel = 1032;
inline constexpr int kMultiShutSlider = 1033;
inline constexpr int kIncExpCaption = 1166;
inline constexpr int kIncExpLabel = 1034;
inline constexpr int kIncExpSlider = 1035;

// PARTIAL SCAN
inline constexpr int kPartialOff = 1015;
inline constexpr int kPartial1Area = 1016;    // 1015 + n for n areas
inline constexpr int kPartial8Area = 1023;
inline constexpr int kArea1StartSlider = 1112;
inline constexpr int kArea1StartLabel = 1030;
inline constexpr int kArea1WidthSlider = 1113;
inline constexpr int kArea1WidthLabel = 1031;

// CAMERA LINK
inline constexpr int kDataBit8 = 1176;
inline constexpr int kDataBit10 = 1177;
inline constexpr int kDataBit12 = 1178;       // invisible, follows the register
inline constexpr int kConfigBase = 1183;
inline constexpr int kConfigMedium = 1184;
inline constexpr int kConfigFull = 1185;

// FACTORY
inline constexpr int kFactorySet = 1156;

// SET SERIAL NUMBER
inline constexpr int kSerialGroup = 1152;
inline constexpr int kSerialEdit = 1140;
inline constexpr int kSerialSpin = 1141;
inline constexpr int kSerialWrite = 1142;
inline constexpr int kSevenDigits = 1163;
inline constexpr int kEightDigits = 1164;

// CAMERA INFORMATION
inline constexpr int kInfoGroup = 1143;
inline constexpr int kInfoFirstCaption = 1144; // 1144 to 1147
inline constexpr int kVendorText = 1148;
inline constexpr int kModelText = 1149;
inline constexpr int kSerialText = 1150;
inline constexpr int kVersionText = 1151;

} // namespace sltx::panel::idc
