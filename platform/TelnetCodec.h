#pragma once
// The Telnet byte stream of a serial port server: data bytes with IAC (0xFF)
// doubled, option negotiation (IAC WILL/WONT/DO/DONT option) and
// subnegotiations (IAC SB option ... IAC SE). The decoder keeps its state
// between blocks, so a command split over two TCP segments is still one command.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sltx::telnet {

inline constexpr uint8_t kIac = 0xFF;
inline constexpr uint8_t kDont = 0xFE;
inline constexpr uint8_t kDo = 0xFD;
inline constexpr uint8_t kWont = 0xFC;
inline constexpr uint8_t kWill = 0xFB;
inline constexpr uint8_t kSb = 0xFA;
inline constexpr uint8_t kSe = 0xF0;

inline constexpr uint8_t kOptionBinary = 0;
inline constexpr uint8_t kOptionEcho = 1;
inline constexpr uint8_t kOptionSuppressGoAhead = 3;
inline constexpr uint8_t kOptionComPort = 44;

// Longest subnegotiation kept; the rest of a longer one is dropped (no
// answer of a serial port server is near it).
inline constexpr size_t kMaxSubnegotiation = 64;

class DecoderEvents {
public:
    virtual ~DecoderEvents() = default;
    virtual void OnData(uint8_t byte) = 0;
    virtual void OnNegotiation(uint8_t verb, uint8_t option) = 0;
    // The option byte first, then the parameters with IAC undoubled.
    virtual void OnSubnegotiation(const std::vector<uint8_t>& body) = 0;
};

class Decoder {
public:
    void Feed(const uint8_t* bytes, size_t count, DecoderEvents& events);

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    void AfterIac(uint8_t byte);

    State m_state = State::Data;
    uint8_t m_verb = 0;
    std::vector<uint8_t> m_sub;
};

// Appends data bytes with every IAC doubled.
void AppendEscaped(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count);
// IAC verb option.
void AppendNegotiation(std::vector<uint8_t>& out, uint8_t verb, uint8_t option);
// IAC SB option parameters IAC SE, IAC in the parameters doubled.
void AppendSubnegotiation(std::vector<uint8_t>& out, uint8_t option, const uint8_t* parameters, size_t count);

} // namespace sltx::telnet
