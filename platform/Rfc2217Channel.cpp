#include "platform/Rfc2217Channel.h"

#include <algorithm>

namespace sltx {
namespace {

using telnet::kDo;
using telnet::kDont;
using telnet::kWill;
using telnet::kWont;

// COM Port Control Option commands (client to server); the server answers
// with the same number plus kServerAnswerOffset.
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyLineState = 6;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kServerAnswerOffset = 100;

// SET-CONTROL values.
constexpr uint8_t kControlNoFlowControl = 1;
constexpr uint8_t kControlHighestFlowValue = 3;   // 0..3 answer the outbound flow setting
constexpr uint8_t kControlDtrOn = 8;
constexpr uint8_t kControlRtsOn = 11;
// PURGE-DATA value: the server's receive buffer (bytes from the camera).
constexpr uint8_t kPurgeReceiveBuffer = 1;

// NOTIFY-LINESTATE bits.
constexpr uint32_t kLineOverrun = 0x02;
constexpr uint32_t kLineParity = 0x04;
constexpr uint32_t kLineFraming = 0x08;
constexpr uint32_t kLineBreak = 0x10;

constexpr int32_t kSmallestByteSize = 5;
constexpr int32_t kLargestByteSize = 8;
constexpr int32_t kLargestParityCode = 4;   // space
constexpr int32_t kLargestStopCode = 2;     // two stop bits

// Stop-bit codes (one, one and a half, two) to the option's STOPSIZE values.
constexpr uint8_t kStopSizeFor[] = {1, 3, 2};

constexpr uint32_t kControlSendMs = 1000;
// How long a receive purge may spend taking in what is queued: a server
// that floods the line must not hold the exchange.
constexpr uint32_t kDiscardTakeMs = 100;
constexpr size_t kReceiveBlock = 4096;
constexpr int kBitsPerByte = 8;
constexpr uint32_t kByteMask = 0xFF;

bool PerformedByUs(uint8_t option) {
    return option == telnet::kOptionBinary || option == telnet::kOptionSuppressGoAhead ||
           option == telnet::kOptionComPort;
}

bool PerformedByServer(uint8_t option) {
    return option == telnet::kOptionBinary || option == telnet::kOptionSuppressGoAhead;
}

std::vector<uint8_t> BigEndian(uint32_t value) {
    return {static_cast<uint8_t>(value >> (3 * kBitsPerByte)), static_cast<uint8_t>(value >> (2 * kBitsPerByte)),
            static_cast<uint8_t>(value >> kBitsPerByte), static_cast<uint8_t>(value & kByteMask)};
}

} // namespace

Rfc2217Channel::Rfc2217Channel(std::unique_ptr<TcpStream> stream) : m_stream(std::move(stream)) {
    std::vector<uint8_t> offers;
    for (uint8_t option : {telnet::kOptionComPort, telnet::kOptionBinary, telnet::kOptionSuppressGoAhead}) {
        telnet::AppendNegotiation(offers, kWill, option);
        m_local[option] = OptionState::Asked;
    }
    for (uint8_t option : {telnet::kOptionBinary, telnet::kOptionSuppressGoAhead}) {
        telnet::AppendNegotiation(offers, kDo, option);
        m_remote[option] = OptionState::Asked;
    }
    SendControl(offers, Deadline(kControlSendMs));
}

bool Rfc2217Channel::SendControl(const std::vector<uint8_t>& bytes, const Deadline& deadline) {
    if (m_hungUp) {
        return false;
    }
    // Never longer than the wait it serves: a server that does not read
    // cannot stretch an open or an exchange.
    const Deadline bounded(std::min<uint64_t>(kControlSendMs, static_cast<uint64_t>(deadline.RemainingMs())));
    const IoResult sent = m_stream->Send(bytes.data(), bytes.size(), bounded);
    // A command cut short would garble the Telnet stream from here on: the
    // connection is as good as gone.
    if (sent.end == IoResult::End::HungUp || (sent.count > 0 && sent.count < bytes.size())) {
        m_hungUp = true;
    }
    return sent.end == IoResult::End::Complete;
}

void Rfc2217Channel::AppendComPort(std::vector<uint8_t>& out, uint8_t command,
                                   const std::vector<uint8_t>& parameters) const {
    std::vector<uint8_t> body;
    body.push_back(command);
    body.insert(body.end(), parameters.begin(), parameters.end());
    telnet::AppendSubnegotiation(out, telnet::kOptionComPort, body.data(), body.size());
}

IoResult::End Rfc2217Channel::Pump(const Deadline& deadline) {
    if (m_hungUp) {
        return IoResult::End::HungUp;
    }
    std::array<uint8_t, kReceiveBlock> block{};
    const IoResult got = m_stream->ReceiveSome(block.data(), block.size(), deadline);
    if (got.count > 0) {
        m_decoder.Feed(block.data(), got.count, *this);
        if (!m_replies.empty()) {
            std::vector<uint8_t> replies;
            replies.swap(m_replies);
            SendControl(replies, deadline);
        }
    }
    if (got.end == IoResult::End::HungUp) {
        m_hungUp = true;
    }
    return got.end;
}

template <typename Done>
bool Rfc2217Channel::PumpUntil(Done done, const Deadline& deadline) {
    while (!done()) {
        // A server that keeps sending (endless negotiation, data) cannot
        // hold the wait past its deadline.
        if (Pump(deadline) != IoResult::End::Complete || deadline.Expired()) {
            return done();
        }
    }
    return true;
}

void Rfc2217Channel::OnData(uint8_t byte) { m_input.push_back(byte); }

void Rfc2217Channel::OnNegotiation(uint8_t verb, uint8_t option) {
    OptionState& local = m_local[option];
    OptionState& remote = m_remote[option];
    switch (verb) {
    case kDo:
        if (!PerformedByUs(option)) {
            telnet::AppendNegotiation(m_replies, kWont, option);
        } else if (local != OptionState::Yes) {
            if (local != OptionState::Asked) {
                telnet::AppendNegotiation(m_replies, kWill, option);
            }
            local = OptionState::Yes;
        }
        break;
    case kDont:
        if (local == OptionState::Yes) {
            telnet::AppendNegotiation(m_replies, kWont, option);
        }
        if (local == OptionState::Yes || local == OptionState::Asked) {
            local = OptionState::Refused;
        }
        break;
    case kWill:
        if (!PerformedByServer(option)) {
            telnet::AppendNegotiation(m_replies, kDont, option);
        } else if (remote != OptionState::Yes) {
            if (remote != OptionState::Asked) {
                telnet::AppendNegotiation(m_replies, kDo, option);
            }
            remote = OptionState::Yes;
        }
        break;
    case kWont:
        if (remote == OptionState::Yes) {
            telnet::AppendNegotiation(m_replies, kDont, option);
        }
        if (remote == OptionState::Yes || remote == OptionState::Asked) {
            remote = OptionState::Refused;
        }
        break;
    default:
        break;
    }
}

void Rfc2217Channel::OnSubnegotiation(const std::vector<uint8_t>& body) {
    // body: option, answer command, value bytes (big-endian).
    if (body.size() < 2 || body[0] != telnet::kOptionComPort || body[1] <= kServerAnswerOffset) {
        return;
    }
    const uint8_t command = body[1] - kServerAnswerOffset;
    uint32_t value = 0;
    for (size_t i = 2; i < body.size() && i < 2 + sizeof value; ++i) {
        value = (value << kBitsPerByte) | body[i];
    }
    if (command == kSetControl && value > kControlHighestFlowValue) {
        return;   // a modem-line or inbound flow answer, not the one Configure waits for
    }
    if (command == kNotifyLineState) {
        if ((value & kLineOverrun) != 0) ++m_lineErrors.overrun;
        if ((value & kLineParity) != 0) ++m_lineErrors.parity;
        if ((value & kLineFraming) != 0) ++m_lineErrors.frame;
        if ((value & kLineBreak) != 0) ++m_lineErrors.breaks;
        return;
    }
    if (command == kPurgeData) {
        ++m_purgeAnswers;
    }
    if (command < m_answers.size()) {
        m_answers[command] = value;
    }
}

bool Rfc2217Channel::AwaitNegotiation(const Deadline& deadline) {
    const OptionState& comPort = m_local[telnet::kOptionComPort];
    return PumpUntil([&] { return comPort == OptionState::Yes || comPort == OptionState::Refused; }, deadline) &&
           !m_hungUp;
}

bool Rfc2217Channel::Configure(const LineSettings& settings) {
    if (settings.baud <= 0 || settings.byteSize < kSmallestByteSize || settings.byteSize > kLargestByteSize ||
        settings.parity < 0 || settings.parity > kLargestParityCode || settings.stopBits < 0 ||
        settings.stopBits > kLargestStopCode) {
        return false;
    }
    const Deadline deadline(kSettingsAnswerWaitMs);
    if (!AwaitNegotiation(deadline) || m_local[telnet::kOptionComPort] != OptionState::Yes) {
        return false;   // no COM port control: the speed cannot be set
    }
    const uint32_t baud = static_cast<uint32_t>(settings.baud);
    const uint8_t dataSize = static_cast<uint8_t>(settings.byteSize);
    const uint8_t parity = static_cast<uint8_t>(settings.parity + 1);   // the option counts none as 1
    const uint8_t stopSize = kStopSizeFor[settings.stopBits];
    struct Wanted {
        uint8_t command;
        std::vector<uint8_t> parameters;
        uint32_t value;
    };
    const Wanted wanted[] = {
        {kSetBaudRate, BigEndian(baud), baud},
        {kSetDataSize, {dataSize}, dataSize},
        {kSetParity, {parity}, parity},
        {kSetStopSize, {stopSize}, stopSize},
        {kSetControl, {kControlNoFlowControl}, kControlNoFlowControl},
    };
    // All five at once: one round trip instead of five.
    std::vector<uint8_t> request;
    for (const Wanted& w : wanted) {
        m_answers[w.command].reset();
        AppendComPort(request, w.command, w.parameters);
    }
    if (!SendControl(request, deadline)) {
        return false;
    }
    const auto allAnswered = [&] {
        for (const Wanted& w : wanted) {
            if (!m_answers[w.command]) return false;
        }
        return true;
    };
    if (!PumpUntil(allAnswered, deadline)) {
        return false;
    }
    for (const Wanted& w : wanted) {
        if (*m_answers[w.command] != w.value) {
            return false;   // the server applied something else
        }
    }
    // Without BINARY both ways the stream is 7-bit text and CR is rewritten.
    if (m_local[telnet::kOptionBinary] == OptionState::Refused ||
        m_remote[telnet::kOptionBinary] == OptionState::Refused) {
        return false;
    }
    // The server opened its device for this connection and now passes on
    // whatever the camera left in it, also after answering a purge: a reply
    // to an exchange cut off by an earlier outage must not pass for the
    // first exchange's answer.
    DropUntilQuiet();
    m_lineErrors = {};
    return !m_hungUp;
}

void Rfc2217Channel::DropUntilQuiet() {
    const Deadline settle(kOpenSettleMs);
    while (!settle.Expired() && Pump(Deadline(kOpenQuietMs)) == IoResult::End::Complete) {
    }
    m_input.clear();
    m_inputHead = 0;
}

void Rfc2217Channel::RaiseModemLines() {
    if (m_local[telnet::kOptionComPort] != OptionState::Yes) {
        return;
    }
    std::vector<uint8_t> request;
    AppendComPort(request, kSetControl, {kControlDtrOn});
    AppendComPort(request, kSetControl, {kControlRtsOn});
    SendControl(request, Deadline(kControlSendMs));
}

IoResult Rfc2217Channel::Write(const uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    if (m_hungUp) {
        result.end = IoResult::End::HungUp;
        return result;
    }
    std::vector<uint8_t> wire;
    const bool owed = m_owedIac;
    if (owed) {
        wire.push_back(telnet::kIac);
    }
    telnet::AppendEscaped(wire, buffer, count);
    const IoResult sent = m_stream->Send(wire.data(), wire.size(), deadline);
    if (sent.end == IoResult::End::HungUp) {
        m_hungUp = true;
    }
    // Map the wire bytes that left back to the caller's bytes.
    size_t at = owed ? 1 : 0;
    m_owedIac = owed && sent.count == 0;
    for (size_t i = 0; i < count && at < sent.count; ++i) {
        const size_t size = buffer[i] == telnet::kIac ? 2 : 1;
        ++result.count;
        if (at + size > sent.count) {
            m_owedIac = true;   // its first half left; the second goes before anything else
        }
        at += size;
    }
    result.end = sent.end;
    return result;
}

IoResult Rfc2217Channel::Read(uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    for (;;) {
        while (result.count < count && m_inputHead < m_input.size()) {
            buffer[result.count++] = m_input[m_inputHead++];
        }
        if (m_inputHead == m_input.size()) {
            m_input.clear();
            m_inputHead = 0;
        }
        if (result.count == count) {
            return result;
        }
        IoResult::End end = Pump(deadline);
        if (end == IoResult::End::Complete && deadline.Expired() && m_inputHead == m_input.size()) {
            end = IoResult::End::TimedOut;   // only negotiation came, and the time is up
        }
        if (end != IoResult::End::Complete && m_inputHead == m_input.size()) {
            result.end = end;
            return result;
        }
    }
}

bool Rfc2217Channel::DiscardInput() {
    // Take in what is queued first, so that negotiation and answers in it are not lost.
    const Deadline take(kDiscardTakeMs);
    while (!take.Expired() && Pump(Deadline(0)) == IoResult::End::Complete) {
    }
    const bool dropped = m_inputHead < m_input.size();
    m_input.clear();
    m_inputHead = 0;
    if (!dropped || m_hungUp || m_local[telnet::kOptionComPort] != OptionState::Yes) {
        return true;   // a lost connection is reported by the next read or write
    }
    std::vector<uint8_t> request;
    AppendComPort(request, kPurgeData, {kPurgeReceiveBuffer});
    const int answered = m_purgeAnswers;
    if (!SendControl(request, Deadline(kControlSendMs)) || !m_serverAnswersPurge) {
        return true;
    }
    if (!PumpUntil([&] { return m_purgeAnswers > answered; }, Deadline(kPurgeAnswerWaitMs)) && !m_hungUp) {
        m_serverAnswersPurge = false;
    }
    // What came before the answer left the server before the purge.
    m_input.clear();
    m_inputHead = 0;
    return true;
}

void Rfc2217Channel::DrainOutput(const Deadline& deadline) {
    if (m_owedIac && !m_hungUp) {
        const IoResult sent = m_stream->Send(&telnet::kIac, 1, deadline);
        m_owedIac = sent.count == 0;
    }
}

LineErrorCounts Rfc2217Channel::TakeLineErrors() {
    const LineErrorCounts counts = m_lineErrors;
    m_lineErrors = {};
    return counts;
}

} // namespace sltx
