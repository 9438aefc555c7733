#pragma once
// Marks a camera exchange that blocks the user-interface thread: the host shows
// the busy cursor from construction to destruction.

#include "platform/HostUi.h"

namespace sltx {

class BusyScope {
public:
    BusyScope() { GetHostUi().SetBusy(true); }
    ~BusyScope() { GetHostUi().SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace sltx
