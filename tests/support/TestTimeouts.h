#pragma once
// Protocol time-outs scaled down so that time-out paths take a fraction of a second,
// yet long enough that a loaded machine (parallel tests, sanitizers) never misses
// an answer the simulated camera does give.

#include "comm/ProtocolTimeouts.h"

namespace sltx::test {

inline ProtocolTimeouts FastTimeouts() {
    ProtocolTimeouts t;
    t.writeMsPerByte = 100;
    t.ackAfterEnqMs = 120;
    t.ackAfterFrameMs = 150;
    t.replyStxMs = 200;
    t.replyMsPerByte = 50;
    return t;
}

} // namespace sltx::test
