#pragma once
// Register indices (rows of g_registerTable) that the program names in its logic.

namespace sltx::reg {

inline constexpr int kCount = 72;

inline constexpr int kHdReset = 0;
inline constexpr int kTriggerMode = 1;
inline constexpr int kTriggerSource = 2;
inline constexpr int kOutputFlashVd = 3;
inline constexpr int kBurstFrameNumber = 4;
inline constexpr int kShutterSpeed = 5;
inline constexpr int kMultiShutterNumber = 6;   // second "Burst Frame Number" row
inline constexpr int kShutterVariable = 7;      // second "Shutter Speed" row
inline constexpr int kGainLevel = 8;
inline constexpr int kTriggerPolarity = 9;
inline constexpr int kProgramableShutter = 10;
inline constexpr int kConfiguration = 11;
inline constexpr int kAccelOutput = 12;
inline constexpr int kDataBit = 13;
inline constexpr int kBlackLevel = 14;
inline constexpr int kCameraLinkClock = 15;
inline constexpr int kAdjustGain1 = 16;
inline constexpr int kAdjustGain2 = 17;
inline constexpr int kPartialScan = 18;
inline constexpr int kFirstPartialStart = 19;   // area n start: 19 + 2 (n-1), width: 20 + 2 (n-1)
inline constexpr int kFirstPartialWidth = 20;
inline constexpr int kPartialAreaCount = 8;
inline constexpr int kFactorySet = 35;
inline constexpr int kWhiteSpotCorrection = 36;
inline constexpr int kWhiteSpotThreshold = 37;
inline constexpr int kWhiteSpotDetect = 38;
inline constexpr int kWhiteSpotThreshold2 = 39;
inline constexpr int kTestPattern = 40;
inline constexpr int kFlipping = 41;
inline constexpr int kFirstSubVoltage = 42;     // 42 to 47
inline constexpr int kSubVoltageCount = 6;
inline constexpr int kFirstCameraInfo = 48;     // 48 to 69, two characters each
inline constexpr int kCameraInfoCount = 22;
inline constexpr int kWriteEnableKey = 70;      // common area 60
inline constexpr int kReserved = 71;

} // namespace sltx::reg
