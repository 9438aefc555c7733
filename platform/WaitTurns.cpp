/*
 * Cuts camera waits into host slices: NextWaitMs caps each blocking wait, and GiveHostTurn runs
 * the host once a slice has passed since its last turn or Restart.
 */
#include "platform/WaitTurns.h"

#include "platform/Deadline.h"

namespace sltx {

int WaitTurns::NextWaitMs(int remainingMs) const {
    const int slice = m_host != nullptr ? m_host->WaitSliceMs() : 0;
    // With slice 50 and 120 left it waits 50; with 30 left it waits 30.
    return slice > 0 && remainingMs > slice ? slice : remainingMs;
}

bool WaitTurns::GiveHostTurn() {
    if (m_host == nullptr) return false;
    const int slice = m_host->WaitSliceMs();
    if (slice <= 0) return false;
    const uint64_t now = TickMs();
    if (now - m_lastTurnMs < static_cast<uint64_t>(slice)) return false;
    m_host->WhileWaiting();
    m_lastTurnMs = TickMs();   // the turn itself does not count as waiting
    return true;
}

void WaitTurns::Restart() { m_lastTurnMs = TickMs(); }

} // namespace sltx
