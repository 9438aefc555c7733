#pragma once
// The desktop's error box for a camera call that failed: "ERROR - ..." with
// the status code's message and, below it, the cause where one is known.

#include "comm/CommStatus.h"

namespace sltx {

void ShowStatusError(const Status& status);

} // namespace sltx
