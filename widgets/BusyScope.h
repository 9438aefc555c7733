#pragma once
// Marks a camera exchange, or a run of them, on the user-interface thread:
// the host shows the busy cursor from construction to destruction, and the
// channel counts as busy meanwhile, so nothing may start another exchange
// (timers that talk to the camera wait until Active() is false again).

#include "platform/WaitTurns.h"
#include "widgets/HostUi.h"

namespace sltx {

class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // The same without a scope, for a camera session's exchange listener:
    // Enter when an exchange starts, Leave when it ends.
    static void Enter();
    static void Leave();

    // The slice clock of the desktop's camera connection: restarted when the
    // program goes from idle to busy, so that the host's first turn comes one
    // slice into a run and not at its first wait. Null for none.
    static void SetWaitTurns(WaitTurns* turns);

    // True while any BusyScope lives: an exchange or a run of them is under way.
    static bool Active();
};

} // namespace sltx
