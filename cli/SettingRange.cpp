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

} // namespace sltx::cli
