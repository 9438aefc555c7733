#pragma once
// Where a panel slider goes for a scroll action, and the coupling of area 1's
// start and width that keeps its last line within the sensor.

#include <optional>

namespace sltx::panel {

enum class ScrollAction {
    LineUp,          // line up or left
    LineDown,        // line down or right
    PageUp,
    PageDown,
    ThumbPosition,   // thumb released at a position
    ThumbTrack,      // thumb being dragged
    Top,
    Bottom,
    EndScroll,
};

inline constexpr int kLineStep = 1;
inline constexpr int kPageStep = 10;

// The new position for an action from the current one, within [minimum,
// maximum]; none for the actions that write nothing (top, bottom, end).
std::optional<int> NewScrollPosition(ScrollAction action, int current, int minimum, int maximum, int thumb);

// Area 1: after moving one of its sliders to newPosition, the partner
// (width for the start, start for the width) must be lineLimit - newPosition
// at most. The value to write to the partner first, or none when it already
// fits. Never below minimum.
std::optional<int> Area1PartnerValue(int lineLimit, int minimum, int newPosition, int partnerPosition);

} // namespace sltx::panel
