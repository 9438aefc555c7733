#pragma once
// Scaled time-outs for soak runs: a failure path costs tens of milliseconds,
// and the chaos camera's pauses are set against the ACK wait.

#include "comm/ProtocolTimeouts.h"

namespace sltx::soak {

inline ProtocolTimeouts SoakTimeouts() {
    ProtocolTimeouts t;
    t.writeMsPerByte = 20;
    t.ackAfterEnqMs = 60;
    t.ackAfterFrameMs = 60;
    t.replyStxMs = 80;
    t.replyMsPerByte = 20;
    return t;
}

} // namespace sltx::soak
