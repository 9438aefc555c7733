#pragma once
// String ids shared by more than one layer.

namespace sltx::str {

inline constexpr int kAppTitle = 57344;   // " SL-TX(R)700_900NCK"
inline constexpr int kErrorWrapper = 62127; // "ERROR - %1"
// A Camera Link library that loaded but whose serial port did not open.
inline constexpr int kBoardOpenError = 63000;        // "Board Open Error"
inline constexpr int kBoardOpenErrorCaption = 63001;

} // namespace sltx::str
