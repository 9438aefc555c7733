// Protocol half of CameraConnection: the camera's enquiry handshake, framed
// messages with a checksum, acknowledgements, bounded retries and the
// 14-character register commands.

#include <cctype>
#include <cstdio>
#include <cstring>

#include "comm/CameraConnection.h"
#include "platform/Deadline.h"

namespace {

using namespace sltx::status;
using sltx::Result;
using sltx::Status;

constexpr int kFrameOverhead = 4;   // STX, ETX and two checksum digits
constexpr int kMaxFrame = sltx::proto::kMaxPayload + kFrameOverhead;
constexpr int kChecksumDigits = 2;
constexpr int kReplyEtxOffset = 7;
constexpr int kReplyChecksumOffset = 8;
constexpr int kValueBytes = 3;
constexpr int kHexDigitsPerByte = 2;
constexpr int32_t kByteMask = 0xFF;
constexpr int32_t kByteRadix = 256;
constexpr int kHexLetterOffset = 55;   // 'A' - 10

// Writes a byte as two upper-case hexadecimal digits.
void PutHexByte(char* out, uint32_t byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[(byte >> 4) & 0x0F];
    out[1] = kDigits[byte & 0x0F];
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

uint8_t CameraConnection::Checksum(const uint8_t* bytes, int32_t count) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<uint8_t>(~sum & kByteMask);
}

int32_t CameraConnection::ParseHex(const char* chars, int32_t count) {
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(chars[i]);
        const uint32_t digit = std::isdigit(c) ? static_cast<uint32_t>(c - '0')
                                               : static_cast<uint32_t>(std::toupper(c) - kHexLetterOffset);
        value = value * 16 + digit;
    }
    return static_cast<int32_t>(value);
}

int32_t CameraConnection::OrderValueBytes(int32_t area, int32_t minimum, int32_t maximum, int32_t value) {
    constexpr uint32_t kCommonWrite = 0x01;
    constexpr uint32_t kCommonRead = 0x81;
    const uint32_t code = static_cast<uint32_t>(area) & kByteMask;
    if (code != kCommonWrite && code != kCommonRead) {
        return value;
    }
    const uint32_t lo = static_cast<uint32_t>(minimum);
    const uint32_t hi = static_cast<uint32_t>(maximum);
    const uint32_t v = static_cast<uint32_t>(value);
    constexpr uint32_t kThirdByte = 0x00FF0000;
    constexpr uint32_t kSecondByte = 0x0000FF00;
    if (((lo | hi) & kThirdByte) != 0) {
        // three bytes wide: swap the lowest and the third byte
        return static_cast<int32_t>(((v & kByteMask) << 16) | (v & kSecondByte) | ((v & kThirdByte) >> 16));
    }
    if (((lo | hi) & kSecondByte) != 0) {
        // two bytes wide: swap the two low bytes
        return static_cast<int32_t>(((v & kByteMask) << 8) | ((v & kSecondByte) >> 8));
    }
    return value;
}

void CameraConnection::BuildCommand(char* out, uint8_t mode, uint8_t fixed, uint8_t area, uint8_t address,
                               int32_t minimum, int32_t maximum, int32_t value) {
    const uint8_t header[] = {mode, fixed, area, address};
    char* p = out;
    for (uint8_t byte : header) {
        PutHexByte(p, byte);
        p += kHexDigitsPerByte;
    }
    int32_t h = OrderValueBytes(area, minimum, maximum, value);
    for (int i = 0; i < kValueBytes; ++i) {
        PutHexByte(p, static_cast<uint32_t>(h & kByteMask));
        p += kHexDigitsPerByte;
        h /= kByteRadix;   // signed, truncating toward zero
    }
    *p = '\0';
}

Status CameraConnection::CheckReply(const uint8_t* reply, int32_t length) {
    if (reply == nullptr || length != sltx::proto::kReplyLength) {
        return Status(kBadReplySize);
    }
    if (reply[0] != sltx::ctl::kStx) {
        return Status(kNoStx);
    }
    if (reply[kReplyEtxOffset] != sltx::ctl::kEtx) {
        return Status(kNoEtx);
    }
    const char* digits = reinterpret_cast<const char*>(reply + kReplyChecksumOffset);
    if (!IsHexDigit(digits[0]) || !IsHexDigit(digits[1])) {
        return Status(kNotHex);
    }
    if (Checksum(reply, kReplyChecksumOffset) != (ParseHex(digits, kChecksumDigits) & kByteMask)) {
        return Status(kChecksumMismatch);
    }
    return Status();
}

Status CameraConnection::WriteExactly(const uint8_t* buffer, int32_t count, uint32_t msPerByte) {
    const Result<int32_t> written = WriteBytes(buffer, count, msPerByte);
    if (written.value == count) {
        return Status();
    }
    return written.Failed() ? written.status : Status(kTimeout);
}

Status CameraConnection::WaitAck(uint32_t timeoutMs) {
    uint8_t byte = 0;
    const Result<int32_t> read = ReadBytes(&byte, 1, timeoutMs);
    if (read.value != 1) {
        // The read says why nothing came (5 for a plain time-out).
        return read.status;
    }
    if (byte != sltx::ctl::kAck) {
        return Status(kUnexpectedChar);
    }
    return Status();
}

Status CameraConnection::SendFrame(std::string_view payload) {
    const size_t length = payload.size();
    if (length > static_cast<size_t>(sltx::proto::kMaxPayload)) {
        return Status(kPayloadTooLong);
    }
    const ExchangeScope exchange(*this);
    if (exchange.Reopened().Failed()) {
        return exchange.Reopened();   // the line is lost and did not open again
    }
    (void)Purge(sltx::proto::kPurgeBoth);   // a stale byte must not pass for this exchange's ACK

    uint8_t frame[kMaxFrame];
    frame[0] = sltx::ctl::kStx;
    std::memcpy(frame + 1, payload.data(), length);
    frame[1 + length] = sltx::ctl::kEtx;
    const int32_t checked = static_cast<int32_t>(length) + 2;
    PutHexByte(reinterpret_cast<char*>(frame + checked), Checksum(frame, checked));
    const int32_t frameLength = checked + kChecksumDigits;

    Status attempt;
    bool enquiryAnswered = false;
    for (int i = 0; i < m_protocolTimeouts.enqAttempts && !enquiryAnswered; ++i) {
        const uint8_t enq = sltx::ctl::kEnq;
        // A short write has failed the attempt; no ACK is awaited for it.
        attempt = WriteExactly(&enq, 1, m_protocolTimeouts.writeMsPerByte);
        if (attempt.Ok()) {
            attempt = WaitAck(m_protocolTimeouts.ackAfterEnqMs);
        }
        enquiryAnswered = attempt.Ok();
        NoteUnanswered(attempt);
    }
    if (!enquiryAnswered) {
        return attempt;
    }
    // An ACK wait of this handshake, or of an exchange that gave up, went
    // unanswered: its ACK may come now and must not pass for the frame's.
    if (m_lateAckPossible) {
        DropLateAcks();
    }
    for (int i = 0; i < m_protocolTimeouts.frameAttempts; ++i) {
        attempt = WriteExactly(frame, frameLength, m_protocolTimeouts.writeMsPerByte);
        if (attempt.Ok()) {
            attempt = WaitAck(m_protocolTimeouts.ackAfterFrameMs);
        }
        if (attempt.Ok()) {
            // The camera answers a frame once: a late ACK of an earlier try is this one.
            m_lateAckPossible = false;
            return attempt;
        }
        NoteUnanswered(attempt);
    }
    return attempt;
}

void CameraConnection::NoteUnanswered(const Status& attempt) {
    // A wait that ended without any byte (not with a wrong one) may be answered late.
    if (attempt.Failed() && attempt.code != kUnexpectedChar) {
        m_lateAckPossible = true;
    }
}

void CameraConnection::DropLateAcks() {
    // An ENQ or frame that drew no answer in time may still be answered late,
    // in this exchange or after it gave up. Then the ACK just read may be that
    // late one and the ACK for the last ENQ is still on its way, or a late ACK
    // is about to meet the next exchange's ENQ: left in the line it would pass
    // for an ACK one step later, and a frame the camera refused or never
    // received would count as written. The camera answers within one ACK
    // wait, so whatever arrives during one more ACK wait is dropped. Not a
    // failing step: what the reads return is ignored.
    m_lateAckPossible = false;
    const sltx::Deadline deadline(m_protocolTimeouts.ackAfterEnqMs);
    for (int remaining = deadline.RemainingMs(); remaining > 0; remaining = deadline.RemainingMs()) {
        uint8_t byte = 0;
        if (ReadBytes(&byte, 1, static_cast<uint32_t>(remaining)).value != 1) {
            break;   // the line stayed quiet
        }
    }
}

Status CameraConnection::WaitForReplyStart() {
    // One deadline for the whole wait: a camera that streams anything but STX
    // cannot hold the exchange longer than the reply time-out.
    const sltx::Deadline deadline(m_protocolTimeouts.replyStxMs);
    for (;;) {
        const int remaining = deadline.RemainingMs();
        if (remaining == 0) {
            return Status(kTimeout);
        }
        uint8_t byte = 0;
        const Result<int32_t> read = ReadBytes(&byte, 1, static_cast<uint32_t>(remaining));
        if (read.value != 1) {
            return read.status;   // time-out or line error
        }
        if (byte == sltx::ctl::kStx) {
            return Status();
        }
    }
}

void CameraConnection::DropRepeatedReply() {
    // The camera answers every NAK with its reply once more, the last one
    // included. That copy can still be on its way when the next attempt
    // purges the line; it would then be read as the answer to the ENQ and
    // fail the whole exchange. Receive it as any repeated reply and drop it.
    // This is no failing step: what the reads return is ignored.
    if (WaitForReplyStart().Ok()) {
        uint8_t rest[sltx::proto::kReplyLength - 1];
        (void)ReadBytes(rest, sltx::proto::kReplyLength - 1, m_protocolTimeouts.replyMsPerByte);
    }
}

Result<std::string> CameraConnection::SendAndReceive(std::string_view payload) {
    const ExchangeScope exchange(*this);
    if (exchange.Reopened().Failed()) {
        return exchange.Reopened();
    }
    Status last;
    bool replyRepeated = false;   // the previous attempt ended on a rejected reply
    for (int message = 0; message < m_protocolTimeouts.messageAttempts; ++message) {
        if (replyRepeated) {
            DropRepeatedReply();
        }
        last = SendFrame(payload);
        if (last.Failed()) {
            return last;
        }
        int rejected = 0;
        while (rejected < m_protocolTimeouts.rejectedReplies) {
            uint8_t received[sltx::proto::kReplyLength] = {};
            last = WaitForReplyStart();
            if (last.Failed()) {
                break;
            }
            received[0] = sltx::ctl::kStx;
            const int32_t rest = sltx::proto::kReplyLength - 1;
            const Result<int32_t> read = ReadBytes(received + 1, rest, m_protocolTimeouts.replyMsPerByte);
            if (read.value != rest) {
                last = read.status;
                break;
            }
            last = CheckReply(received, sltx::proto::kReplyLength);
            if (last.Failed()) {
                const uint8_t nak = sltx::ctl::kNak;
                const Result<int32_t> nakSent = WriteBytes(&nak, 1, m_protocolTimeouts.writeMsPerByte);
                if (nakSent.Failed()) {
                    last = nakSent.status;
                }
                ++rejected;
                continue;
            }
            const uint8_t ack = sltx::ctl::kAck;
            const Status ackSent = WriteExactly(&ack, 1, m_protocolTimeouts.writeMsPerByte);
            if (ackSent.Failed()) {
                last = ackSent;
                ++rejected;   // the camera will repeat a reply it saw no ACK for
                continue;
            }
            return {Status(), std::string(reinterpret_cast<const char*>(received + 1), sltx::proto::kReplyDataLength)};
        }
        replyRepeated = rejected >= m_protocolTimeouts.rejectedReplies;
    }
    return last;
}

Status CameraConnection::WriteRegister(uint8_t mode, uint8_t fixed, uint8_t area, uint8_t address, int32_t minimum,
                                       int32_t maximum, int32_t value) {
    char command[sltx::proto::kCommandBufferSize];
    BuildCommand(command, mode, fixed, area, address, minimum, maximum, value);
    return SendFrame(command);
}

Result<int32_t> CameraConnection::ReadRegister(uint8_t mode, uint8_t fixed, uint8_t area, uint8_t address,
                                               int32_t minimum, int32_t maximum) {
    char command[sltx::proto::kCommandBufferSize];
    BuildCommand(command, mode, fixed, area, address, minimum, maximum, 0);
    const Result<std::string> reply = SendAndReceive(command);
    if (reply.Failed()) {
        return reply.status;
    }
    if (reply.value.size() != static_cast<size_t>(sltx::proto::kReplyDataLength)) {
        return Status(kBadReplySize);
    }
    for (char c : reply.value) {
        if (!IsHexDigit(c)) {
            return Status(kNotHex);
        }
    }
    int32_t w = 0;
    int32_t weight = 1;
    for (int i = 0; i < kValueBytes; ++i) {
        w += ParseHex(reply.value.data() + i * kHexDigitsPerByte, kHexDigitsPerByte) * weight;
        weight *= kByteRadix;
    }
    return {Status(), OrderValueBytes(area, minimum, maximum, w)};
}
