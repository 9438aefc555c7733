#pragma once
// Upper bounds on the time of one exchange that the protocol's own time-outs
// and retry limits set: no operation may take longer than the sum over its
// exchanges (plus scheduling slack).

#include "comm/ProtocolTimeouts.h"

namespace sltx::soak {

inline constexpr int kLongestFrame = 26;   // STX, 22 payload characters, ETX, two checksum digits
inline constexpr int kReplyRest = 9;       // reply bytes after STX

// ENQ handshake and frame, with every retry (a write).
inline double SendFrameBoundMs(const ProtocolTimeouts& t) {
    return t.enqAttempts * (t.writeMsPerByte + t.ackAfterEnqMs) +
           t.frameAttempts * (t.writeMsPerByte * kLongestFrame + t.ackAfterFrameMs);
}

// A whole message with its reply (a read), every attempt and rejected reply
// included, and the wait for the repetition a rejected reply draws.
inline double ExchangeBoundMs(const ProtocolTimeouts& t) {
    const double oneReplyMs = t.replyStxMs + kReplyRest * t.replyMsPerByte;
    return t.messageAttempts * (SendFrameBoundMs(t) + t.rejectedReplies * (oneReplyMs + t.writeMsPerByte)) +
           (t.messageAttempts - 1) * oneReplyMs;
}

} // namespace sltx::soak
