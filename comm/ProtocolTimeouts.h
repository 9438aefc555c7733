#pragma once
// Time-outs (milliseconds) and retry limits of the camera message protocol.
// The defaults are the camera's values; tests hand scaled-down copies to the
// object under test, production code never changes them.

#include <cstdint>

namespace sltx {

struct ProtocolTimeouts {
    uint32_t writeMsPerByte = 1000;   // writing ENQ, a frame, ACK or NAK
    uint32_t ackAfterEnqMs = 1000;    // camera's ACK after ENQ
    uint32_t ackAfterFrameMs = 3000;  // camera's ACK after the frame
    uint32_t replyStxMs = 4000;       // whole wait for the reply's STX in one round
    uint32_t replyMsPerByte = 1000;   // each of the remaining 9 reply bytes
    int enqAttempts = 4;
    int frameAttempts = 4;
    int rejectedReplies = 4;          // NAKs sent in one message attempt
    int messageAttempts = 4;          // message attempts in one SendAndReceive
};

} // namespace sltx
