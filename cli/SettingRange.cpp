#include "cli/SettingRange.h"

#include <cstddef>

#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"

namespace sltx::cli {
namespace {

constexpr int64_t kLargestReplyValue = 0xFFFFFF;  // three value bytes

} // namespace

ValueRange AcceptedRange(int index) {
    if (index == reg::kReserved) return {0, 0};
    if ((g_registerTable[static_cast<size_t>(index)].flags & RF_WRITE_ALL) != 0) {
        return {GetMin(index, true), GetMax(index, true)};
    }
    return {0, kLargestReplyValue};
}

std::vector<RangeViolation> OutOfRange(const std::array<int32_t, reg::kCount>& values) {
    std::vector<RangeViolation> out;
    // The reserved row is never sent and has no range of the camera's; convert
    // checks it on its own where a form cannot carry it.
    for (int i = 0; i < reg::kReserved; ++i) {
        const ValueRange range = AcceptedRange(i);
        const int32_t value = values[static_cast<size_t>(i)];
        if (value < range.minimum || value > range.maximum) out.push_back({i, value, range});
    }
    return out;
}

std::string DescribeViolation(const RangeViolation& v) {
    return "register " + std::to_string(v.index) + " \"" + GetRegisterName(v.index) + "\" holds " +
           std::to_string(v.value) + ", outside " + std::to_string(v.range.minimum) + " to " +
           std::to_string(v.range.maximum);
}

} // namespace sltx::cli
