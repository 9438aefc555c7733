/*
 * Computes a slider's next position for a scroll action, clamped to its range, and the partner
 * value that keeps area 1's start plus width within the line limit.
 */
#include "panel/ScrollStep.h"

#include <algorithm>

namespace sltx::panel {

std::optional<int> NewScrollPosition(ScrollAction action, int current, int minimum, int maximum, int thumb) {
    // Works in long long so that current plus or minus a step cannot overflow int. A maximum below
    // the minimum collapses the range to the minimum.
    auto clamp = [minimum, maximum](long long v) {
        return static_cast<int>(std::clamp<long long>(v, minimum, std::max(minimum, maximum)));
    };
    switch (action) {
    case ScrollAction::LineUp: return clamp(static_cast<long long>(current) - kLineStep);
    case ScrollAction::LineDown: return clamp(static_cast<long long>(current) + kLineStep);
    case ScrollAction::PageUp: return clamp(static_cast<long long>(current) - kPageStep);
    case ScrollAction::PageDown: return clamp(static_cast<long long>(current) + kPageStep);
    case ScrollAction::ThumbPosition:
    case ScrollAction::ThumbTrack: return clamp(thumb);
    case ScrollAction::Top:
    case ScrollAction::Bottom:
    case ScrollAction::EndScroll: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> Area1PartnerValue(int lineLimit, int minimum, int newPosition, int partnerPosition) {
    // With limit 1089, new position 1000 and partner 200, fits is 89, so 89 is returned.
    const int fits = std::max(lineLimit - newPosition, minimum);
    if (fits < partnerPosition) return fits;
    return std::nullopt;
}

} // namespace sltx::panel
