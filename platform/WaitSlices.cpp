#include "platform/WaitSlices.h"

#include "platform/HostUi.h"

namespace sltx {
namespace {
// When the host last had its turn. Per thread: a tool that runs exchanges on
// several threads paces each of them on its own.
thread_local uint64_t t_lastTurnMs = 0;
} // namespace

int NextWaitMs(int remainingMs) {
    const int slice = GetHostUi().WaitSliceMs();
    return slice > 0 && remainingMs > slice ? slice : remainingMs;
}

bool GiveHostTurn() {
    HostUi& host = GetHostUi();
    const int slice = host.WaitSliceMs();
    if (slice <= 0) return false;
    const uint64_t now = TickMs();
    if (now - t_lastTurnMs < static_cast<uint64_t>(slice)) return false;
    host.WhileWaiting();
    t_lastTurnMs = TickMs();   // the turn itself does not count as waiting
    return true;
}

void RestartWaitSlices() { t_lastTurnMs = TickMs(); }

} // namespace sltx
