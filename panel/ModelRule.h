#pragma once
// The camera model decides the sensor's line count: the partial-scan slider
// range, the caption of shutter button 1006 and the line limit of area 1.

#include <string_view>

namespace sltx::panel {

struct ModelRule {
    int partialScanMin;
    int partialScanMax;     // sensor lines
    int lineLimit;          // sensor lines + 1: area 1's start + width stays within it
    int shutterCaptionId;   // string id of button 1006's caption
};

// 2048 lines for "SL-TX900NCK" and "SL-TXR900NCK" (exact, case-sensitive),
// 1088 lines for every other name, the empty one included.
ModelRule ModelRuleFor(std::string_view modelName);

} // namespace sltx::panel
