#pragma once
// Scaled-down time-outs for the fault tests: failure paths take tens of
// milliseconds, while the happy path keeps a wide margin on a loaded machine.

#include "comm/ProtocolTimeouts.h"

namespace sltx::test {

inline ProtocolTimeouts FaultTimeouts() {
    ProtocolTimeouts t;
    t.writeMsPerByte = 20;
    t.ackAfterEnqMs = 60;
    t.ackAfterFrameMs = 60;
    t.replyStxMs = 80;
    t.replyMsPerByte = 20;
    return t;
}

} // namespace sltx::test
