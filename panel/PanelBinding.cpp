/*
 * Holds constant tables that bind panel control identifiers to registers, values and label
 * formats, and answers look-ups over them by linear search. Radio buttons are grouped per
 * register, with the shutter group kept apart from the other eleven. Sliders are listed in refresh
 * order, and each partial-scan area lists its seven controls and two registers. FormatValue turns
 * a raw register value into label text. Nothing here holds state, so the calls may be made in any
 * order.
 */
#include "panel/PanelBinding.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "camera/RegisterIndex.h"

namespace sltx::panel {
namespace {

namespace r = sltx::reg;

// Each row pairs a button identifier with its register and the value it stands for; the trigger
// modes take 0 to 4 in button order.
constexpr RadioBinding kMode[] = {
    {1066, r::kTriggerMode, 0}, {1067, r::kTriggerMode, 1}, {1068, r::kTriggerMode, 2},
    {1069, r::kTriggerMode, 3}, {1070, r::kTriggerMode, 4},
};
constexpr RadioBinding kSource[] = {{1119, r::kTriggerSource, 0}, {1120, r::kTriggerSource, 1}};
constexpr RadioBinding kPolarity[] = {{1115, r::kTriggerPolarity, 0}, {1116, r::kTriggerPolarity, 1}};
// The variable shutter is value 255, not a tenth value 9.
constexpr RadioBinding kShutter[] = {
    {1005, r::kShutterSpeed, 0}, {1006, r::kShutterSpeed, 1}, {1007, r::kShutterSpeed, 2},
    {1008, r::kShutterSpeed, 3}, {1009, r::kShutterSpeed, 4}, {1010, r::kShutterSpeed, 5},
    {1011, r::kShutterSpeed, 6}, {1012, r::kShutterSpeed, 7}, {1013, r::kShutterSpeed, 8},
    {1014, r::kShutterSpeed, 255},
};
// The first two identifiers do not run on into the other eight, so only the table links a button
// to its value.
constexpr RadioBinding kAccel[] = {
    {1125, r::kAccelOutput, 0}, {1126, r::kAccelOutput, 1}, {1186, r::kAccelOutput, 2},
    {1187, r::kAccelOutput, 3}, {1188, r::kAccelOutput, 4}, {1189, r::kAccelOutput, 5},
    {1190, r::kAccelOutput, 6}, {1191, r::kAccelOutput, 7}, {1192, r::kAccelOutput, 8},
    {1193, r::kAccelOutput, 9},
};
constexpr RadioBinding kDataBit[] = {{1176, r::kDataBit, 0}, {1177, r::kDataBit, 1}, {1178, r::kDataBit, 2}};
constexpr RadioBinding kConfig[] = {{1183, r::kConfiguration, 0}, {1184, r::kConfiguration, 1},
                                    {1185, r::kConfiguration, 2}};
constexpr RadioBinding kClock[] = {{1213, r::kCameraLinkClock, 0}, {1214, r::kCameraLinkClock, 1}};
constexpr RadioBinding kPinOut[] = {{1121, r::kOutputFlashVd, 0}, {1122, r::kOutputFlashVd, 1},
                                    {1123, r::kOutputFlashVd, 2}};
constexpr RadioBinding kFlip[] = {{1139, r::kFlipping, 0}, {1209, r::kFlipping, 1}, {1210, r::kFlipping, 2},
                                  {1211, r::kFlipping, 3}};
constexpr RadioBinding kTestPattern[] = {{1129, r::kTestPattern, 0}, {1130, r::kTestPattern, 1},
                                         {1131, r::kTestPattern, 2}, {1132, r::kTestPattern, 3}};
// The value is the number of areas, with 0 for none, and the button identifier is 1015 plus the
// value.
constexpr RadioBinding kPartial[] = {
    {1015, r::kPartialScan, 0}, {1016, r::kPartialScan, 1}, {1017, r::kPartialScan, 2},
    {1018, r::kPartialScan, 3}, {1019, r::kPartialScan, 4}, {1020, r::kPartialScan, 5},
    {1021, r::kPartialScan, 6}, {1022, r::kPartialScan, 7}, {1023, r::kPartialScan, 8},
};

// Kept out of kGroups, which RadioGroups returns; FindRadio searches it first.
const RadioGroup kShutterGroup{"SHUTTER SPEED", r::kShutterSpeed, kShutter};

// The eleven register-bound groups in the order RadioGroups hands them out. Each span points into
// a static array above.
const std::array<RadioGroup, 11> kGroups{{
    {"MODE", r::kTriggerMode, kMode},
    {"SOURCE", r::kTriggerSource, kSource},
    {"POLARITY", r::kTriggerPolarity, kPolarity},
    {"ACCEL", r::kAccelOutput, kAccel},
    {"DATA BIT", r::kDataBit, kDataBit},
    {"CONFIG", r::kConfiguration, kConfig},
    {"CLK", r::kCameraLinkClock, kClock},
    {"12pinOUT", r::kOutputFlashVd, kPinOut},
    {"FLIP", r::kFlipping, kFlip},
    {"TEST PATTERN", r::kTestPattern, kTestPattern},
    {"PARTIAL SCAN", r::kPartialScan, kPartial},
}};

// Per area: number, group box, start slider, label and caption, width slider, label and caption,
// then the start and width registers. Area n uses registers 17 + 2n and 18 + 2n, so area 3 uses 23
// and 24.
constexpr AreaBinding kAreas[] = {
    {1, 1195, 1112, 1030, 1117, 1113, 1031, 1118, 19, 20},
    {2, 1196, 1133, 1040, 1137, 1135, 1041, 1134, 21, 22},
    {3, 1197, 1138, 1042, 1136, 1154, 1043, 1153, 23, 24},
    {4, 1198, 1157, 1044, 1155, 1159, 1045, 1158, 25, 26},
    {5, 1199, 1161, 1048, 1160, 1167, 1049, 1162, 27, 28},
    {6, 1200, 1169, 1050, 1168, 1171, 1051, 1170, 29, 30},
    {7, 1201, 1173, 1052, 1172, 1175, 1053, 1174, 31, 32},
    {8, 1202, 1180, 1054, 1179, 1182, 1055, 1181, 33, 34},
};

constexpr LabelFormat A = LabelFormat::A;

// In refresh order: 8, 14, 10, 4, 7, 6, 19 to 34, 16, 17, 42 to 47.
constexpr SliderBinding kSliders[] = {
    {1024, 1025, kNoCaption, r::kGainLevel, LabelFormat::D, false, false},
    {1028, 1029, 1105, r::kBlackLevel, LabelFormat::E, false, false},
    {1046, 1047, 1107, r::kProgramableShutter, LabelFormat::B, false, false},
    {1057, 1056, 1194, r::kBurstFrameNumber, A, false, false},
    {1035, 1034, 1166, r::kShutterVariable, LabelFormat::C, false, false},
    {1033, 1032, 1165, r::kMultiShutterNumber, A, false, false},
    {1112, 1030, 1117, 19, A, true, false}, {1113, 1031, 1118, 20, A, true, false},
    {1133, 1040, 1137, 21, A, true, false}, {1135, 1041, 1134, 22, A, true, false},
    {1138, 1042, 1136, 23, A, true, false}, {1154, 1043, 1153, 24, A, true, false},
    {1157, 1044, 1155, 25, A, true, false}, {1159, 1045, 1158, 26, A, true, false},
    {1161, 1048, 1160, 27, A, true, false}, {1167, 1049, 1162, 28, A, true, false},
    {1169, 1050, 1168, 29, A, true, false}, {1171, 1051, 1170, 30, A, true, false},
    {1173, 1052, 1172, 31, A, true, false}, {1175, 1053, 1174, 32, A, true, false},
    {1180, 1054, 1179, 33, A, true, false}, {1182, 1055, 1181, 34, A, true, false},
    {1026, 1027, 1103, r::kAdjustGain1, A, false, true},
    {1036, 1037, 1104, r::kAdjustGain2, A, false, true},
    {1065, 1064, 1206, 42, A, false, true},
    {1072, 1071, 1207, 43, A, false, true},
    {1074, 1073, 1208, 44, A, false, true},
    {1059, 1058, 1203, 45, A, false, true},
    {1061, 1060, 1204, 46, A, false, true},
    {1063, 1062, 1205, 47, A, false, true},
};

// Format arithmetic of the value labels.
constexpr double kShutterStepUs = 3.225;
constexpr double kShutterOffsetUs = 12.9;
constexpr int kGainUnity = 256;
constexpr double kGainStep = 0.00390625;  // 1 / 256

// snprintf returns the length it wanted, not what fit, so the length is clamped to 63: longer
// output is cut and stays within the buffer. An encoding error gives an empty string.
std::string Printf(const char* format, auto... args) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0) return {};
    return std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

} // namespace

std::span<const RadioGroup> RadioGroups() { return kGroups; }

const RadioGroup& ShutterGroup() { return kShutterGroup; }

std::span<const SliderBinding> Sliders() { return kSliders; }

std::span<const AreaBinding> Areas() { return kAreas; }

// Searches the shutter group, then the eleven groups in table order, and returns a copy of the
// first matching row. A control absent from the tables gives none.
std::optional<RadioBinding> FindRadio(int buttonId) {
    auto find = [buttonId](const RadioGroup& g) -> std::optional<RadioBinding> {
        for (const RadioBinding& b : g.buttons)
            if (b.buttonId == buttonId) return b;
        return std::nullopt;
    };
    if (auto b = find(kShutterGroup)) return b;
    for (const RadioGroup& g : kGroups)
        if (auto b = find(g)) return b;
    return std::nullopt;
}

// Linear search over the thirty slider rows; the first match wins.
std::optional<SliderBinding> FindSlider(int sliderId) {
    for (const SliderBinding& s : kSliders)
        if (s.sliderId == sliderId) return s;
    return std::nullopt;
}

// Examples: B of 0 gives (0 + 1) x 3.225 + 12.9 = "16.125 us"; C of 10 gives "32.25 us"; D of 0
// gives "x1.0000" and D of 128 gives 384 / 256 = "x1.5000"; E of 128 gives "128/255"; A of 5 gives
// " 5 ".
std::string FormatValue(LabelFormat format, int value) {
    const double v = value;
    switch (format) {
    case LabelFormat::A: return Printf(" %d ", value);
    case LabelFormat::B: return Printf("%.6g us", (v + 1) * kShutterStepUs + kShutterOffsetUs);
    case LabelFormat::C: return Printf("%.6g us", v * kShutterStepUs);
    case LabelFormat::D: return Printf("x%2.4f", (v + kGainUnity) * kGainStep);
    case LabelFormat::E: return Printf("%d/255", value);
    }
    // Reached only for a value outside the five enumerators, for example one cast from another
    // character; it gives an empty label.
    return {};
}

// An unbound slider gives empty text instead of a formatted number.
std::string FormatValueLabel(int sliderId, int value) {
    const auto s = FindSlider(sliderId);
    return s ? FormatValue(s->format, value) : std::string{};
}

// Each area owns two sliders; the result says which of the two matched.
std::optional<AreaSlider> FindArea(int sliderId) {
    for (const AreaBinding& a : kAreas) {
        if (a.startSlider == sliderId) return AreaSlider{a.area, true};
        if (a.widthSlider == sliderId) return AreaSlider{a.area, false};
    }
    return std::nullopt;
}

// Matches the area number stored in each row, not an index, so 0, 9 or a negative number gives
// none.
std::optional<AreaBinding> AreaByNumber(int area) {
    for (const AreaBinding& a : kAreas)
        if (a.area == area) return a;
    return std::nullopt;
}

} // namespace sltx::panel
