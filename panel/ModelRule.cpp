/*
 * Maps a camera model name to its partial-scan range, area 1's line limit and the caption of
 * shutter button 1006. An exact match with either large-sensor name gives 2048 lines; any other
 * name gives 1088.
 */
#include "panel/ModelRule.h"

#include "panel/PanelStringIds.h"

namespace sltx::panel {
namespace {

constexpr std::string_view kLargeSensorModels[] = {"SL-TX900NCK", "SL-TXR900NCK"};
constexpr int kFirstLine = 1;
constexpr int kLargeSensorLines = 2048;
constexpr int kSmallSensorLines = 1088;

} // namespace

ModelRule ModelRuleFor(std::string_view modelName) {
    for (std::string_view large : kLargeSensorModels) {
        if (modelName == large)
            return {kFirstLine, kLargeSensorLines, kLargeSensorLines + 1, ids::kShutterCaption1_38};
    }
    return {kFirstLine, kSmallSensorLines, kSmallSensorLines + 1, ids::kShutterCaption1_70};
}

} // namespace sltx::panel
