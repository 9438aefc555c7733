#pragma once
// Waits for the camera cut into slices, with the host's turns between them
// (HostUi::WaitSliceMs and WhileWaiting). The slices never move a deadline:
// a wait ends exactly when it would have ended in one piece.

#include "platform/Deadline.h"

namespace sltx {

// Milliseconds the next blocking call may wait: what is left of the wait,
// cut to the host's slice when it has one.
int NextWaitMs(int remainingMs);

// Gives the host its turn when a slice has passed since its last turn (or
// since RestartWaitSlices); cheap to call before every blocking call. True
// when the host had its turn.
bool GiveHostTurn();

// Starts the slice clock again (at the start of a run of exchanges).
void RestartWaitSlices();

} // namespace sltx
