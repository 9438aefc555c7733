#pragma once
// Scroll rule of the defects dialog's two threshold bars, and the two ways
// the dialog prints a threshold.

#include <cstdint>
#include <optional>
#include <string>

namespace sltx::defects {

inline constexpr int kThresholdMin = 0;
inline constexpr int kThresholdMax = 255;
inline constexpr int kLineStep = 1;
inline constexpr int kPageStep = 10;

enum class ScrollAction { LineLeft, LineRight, PageLeft, PageRight, ThumbTrack, ThumbPosition, Other };

// New bar position for a scroll action, or nothing for actions that write
// nothing (to start, to end, end of scroll).
std::optional<int> ThresholdScrollTarget(ScrollAction action, int current, int minimum, int maximum, int thumb);

// "%2d\n": the value as the dialog shows it when it opens.
std::string ThresholdTextAtOpening(int32_t value);
// " %d ": the value as the dialog shows it after a scroll.
std::string ThresholdTextAfterScroll(int32_t value);

} // namespace sltx::defects
