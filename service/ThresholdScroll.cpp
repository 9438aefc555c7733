/*
 * Computes where a threshold bar moves for each scroll action, and formats a threshold in the
 * dialog's two display styles.
 */
#include "service/ThresholdScroll.h"

#include <algorithm>
#include <cstdio>

namespace sltx::defects {

// Line steps move by 1 and page steps by 10, and thumb actions jump to the thumb position. The
// result is clamped to [minimum, maximum], which std::clamp needs in order: at 250 on a 0-255 bar,
// PageRight gives 255.
std::optional<int> ThresholdScrollTarget(ScrollAction action, int current, int minimum, int maximum, int thumb) {
    int target = current;
    switch (action) {
    case ScrollAction::LineLeft: target = current - kLineStep; break;
    case ScrollAction::LineRight: target = current + kLineStep; break;
    case ScrollAction::PageLeft: target = current - kPageStep; break;
    case ScrollAction::PageRight: target = current + kPageStep; break;
    case ScrollAction::ThumbTrack:
    case ScrollAction::ThumbPosition: target = thumb; break;
    case ScrollAction::Other: return std::nullopt;
    }
    return std::clamp(target, minimum, maximum);
}

std::string ThresholdTextAtOpening(int32_t value) {
    // The value 5 becomes " 5\n" here and " 5 " after a scroll; 16 bytes hold any int.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2d\n", static_cast<int>(value));
    return buffer;
}

std::string ThresholdTextAfterScroll(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %d ", static_cast<int>(value));
    return buffer;
}

} // namespace sltx::defects
