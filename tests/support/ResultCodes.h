#pragma once
// A camera result as one number, for table checks and short assertions:
// a byte transfer as the bytes moved, a register call as 1 (stored value
// changed) or 0 (unchanged); a failure as minus its status code.

#include <cstdint>

#include "comm/CommStatus.h"

namespace sltx::test {

inline int32_t Moved(const sltx::Result<int32_t>& transfer) {
    return transfer.Ok() ? transfer.value : -transfer.Code();
}

inline int32_t Changed(const sltx::Result<bool>& call) {
    if (call.Failed()) return -call.Code();
    return call.value ? 1 : 0;
}

} // namespace sltx::test
