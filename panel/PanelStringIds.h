#pragma once
// String ids of the control panel's texts (res/strings/panel.inc).

namespace sltx::panel::ids {

inline constexpr int kTimerFailed = 63101;          // "Error: Timer creation failed!"
inline constexpr int kShutterCaption1_70 = 63102;   // button 1006 on 1088-line cameras
inline constexpr int kShutterCaption1_38 = 63103;   // button 1006 on 2048-line cameras
inline constexpr int kDefaultWindowCaption = 63104; // main window caption without a model name
inline constexpr int kSerialNotWritable = 63105;
inline constexpr int kSerialNotWritableCaption = 63106;
inline constexpr int kSerialWrongLength = 63107;    // "%d" is the required length
inline constexpr int kSerialNotDecimal = 63108;
inline constexpr int kLogFileBusy = 63109;          // "%s" twice: the file name
inline constexpr int kLogCaption = 63110;
inline constexpr int kLogOpenFailed = 63111;        // "%s" the file name, then the system's reason
inline constexpr int kLogWriteFailed = 63112;       // "%s" the file name, then the system's reason

} // namespace sltx::panel::ids
