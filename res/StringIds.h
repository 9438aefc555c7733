#pragma once
// String ids shared by more than one layer.

namespace sltx::str {

inline constexpr int kAppTitle = 57344;   // " SL-TX(R)700_900NCK"
inline constexpr int kErrorWrapper = 62127; // "ERROR - %1"

} // namespace sltx::str
