#pragma once
// Scaled-down time-outs for runs against a faulty simulated camera (the fault
// matrix and the chaos soaks): a failure path costs tens of milliseconds,
// while the happy path keeps a wide margin on a loaded machine, and the chaos
// camera's pauses are set against the ACK wait.

#include "comm/ProtocolTimeouts.h"

namespace sltx::sim {

inline ProtocolTimeouts FaultTimeouts() {
    ProtocolTimeouts t;
    t.writeMsPerByte = 20;
    t.ackAfterEnqMs = 60;
    t.ackAfterFrameMs = 60;
    t.replyStxMs = 80;
    t.replyMsPerByte = 20;
    return t;
}

} // namespace sltx::sim
