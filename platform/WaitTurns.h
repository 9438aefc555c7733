#pragma once
// Waits for the camera cut into slices, with a host's turns between them. The
// desktop program repaints and answers the window manager in its turns; a
// channel without a host waits each time-out in one piece. The slices never
// move a deadline: a wait ends exactly when it would have ended in one piece.

#include <cstdint>

namespace sltx {

// What runs between the slices of a wait.
class WaitHost {
public:
    virtual ~WaitHost() = default;
    // Longest single wait in milliseconds; 0 waits in one piece.
    virtual int WaitSliceMs() const = 0;
    // The host's turn. It must never start a camera exchange of its own.
    virtual void WhileWaiting() = 0;
};

// The slice clock of one camera connection, handed to the channels it opens.
class WaitTurns {
public:
    WaitTurns() = default;
    explicit WaitTurns(WaitHost* host) : m_host(host) {}

    void SetHost(WaitHost* host) { m_host = host; }

    // Milliseconds the next blocking call may wait: what is left of the wait,
    // cut to the host's slice when it has one.
    int NextWaitMs(int remainingMs) const;

    // Gives the host its turn when a slice has passed since its last turn (or
    // since Restart); cheap to call before every blocking call. True when the
    // host had its turn.
    bool GiveHostTurn();

    // Starts the slice clock again (at the start of an exchange).
    void Restart();

private:
    WaitHost* m_host = nullptr;
    uint64_t m_lastTurnMs = 0;
};

} // namespace sltx
