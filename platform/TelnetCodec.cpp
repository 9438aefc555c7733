/*
 * Decodes a Telnet stream one byte at a time through a five-state machine, passing data bytes,
 * three-byte negotiations and finished subnegotiations to a DecoderEvents sink, and builds the
 * same forms for sending. The state, the verb and the partial subnegotiation persist between Feed
 * calls, so a command cut across blocks completes with the next block.
 */
#include "platform/TelnetCodec.h"

namespace sltx::telnet {

// Takes the byte after an IAC that is not a second IAC; the Iac and SubIac states both arrive
// here.
void Decoder::AfterIac(uint8_t byte) {
    switch (byte) {
    case kWill:
    case kWont:
    case kDo:
    case kDont:
        m_verb = byte;
        m_state = State::Verb;
        return;
    case kSb:
        // Cleared here so a new subnegotiation never carries bytes over from an earlier one.
        m_sub.clear();
        m_state = State::Sub;
        return;
    default:
        // NOP, GA, AYT and the other two-byte commands carry nothing for a serial line.
        m_state = State::Data;
        return;
    }
}

void Decoder::Feed(const uint8_t* bytes, size_t count, DecoderEvents& events) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        switch (m_state) {
        case State::Data:
            if (byte == kIac) {
                m_state = State::Iac;
            } else {
                events.OnData(byte);
            }
            break;
        case State::Iac:
            if (byte == kIac) {
                events.OnData(kIac);
                m_state = State::Data;
            } else {
                AfterIac(byte);
            }
            break;
        case State::Verb:
            // The byte after a verb is taken as the option whatever its value, IAC included.
            events.OnNegotiation(m_verb, byte);
            m_state = State::Data;
            break;
        case State::Sub:
            if (byte == kIac) {
                m_state = State::SubIac;
            } else if (m_sub.size() < kMaxSubnegotiation) {
                m_sub.push_back(byte);
            }
            break;
        case State::SubIac:
            if (byte == kIac) {
                if (m_sub.size() < kMaxSubnegotiation) {
                    m_sub.push_back(kIac);
                }
                m_state = State::Sub;
            } else if (byte == kSe) {
                // An empty IAC SB IAC SE is not reported.
                if (!m_sub.empty()) {
                    events.OnSubnegotiation(m_sub);
                }
                m_sub.clear();
                m_state = State::Data;
            } else {
                // An unterminated subnegotiation: drop it and take the byte as
                // the command it introduces.
                m_sub.clear();
                AfterIac(byte);
            }
            break;
        }
    }
}

void AppendEscaped(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        out.push_back(bytes[i]);
        // Example: {0x41, 0xFF} becomes {0x41, 0xFF, 0xFF}.
        if (bytes[i] == kIac) {
            out.push_back(kIac);
        }
    }
}

void AppendNegotiation(std::vector<uint8_t>& out, uint8_t verb, uint8_t option) {
    out.push_back(kIac);
    out.push_back(verb);
    out.push_back(option);
}

void AppendSubnegotiation(std::vector<uint8_t>& out, uint8_t option, const uint8_t* parameters, size_t count) {
    out.push_back(kIac);
    out.push_back(kSb);
    out.push_back(option);
    AppendEscaped(out, parameters, count);
    out.push_back(kIac);
    out.push_back(kSe);
}

} // namespace sltx::telnet
