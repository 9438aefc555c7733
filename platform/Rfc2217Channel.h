#pragma once
// A serial port shared over Telnet with the COM Port Control Option
// (rfc2217://HOST:PORT): the line speed and framing travel to the server,
// which sets them on its port and answers with what it applied. Data bytes
// travel with IAC doubled; a receive purge is passed on to the server.
//
// Every wait for the server is bounded. Answers the server never sends (a
// modem-line request on a pseudo-terminal) are not waited for.
//
// A receive purge drops what has come in. Only when that was something (the
// camera said more than the exchange took) is the purge passed on to the
// server, and its answer awaited before the next exchange starts: ser2net
// may carry out a purge after the bytes that follow it are on their way to
// the camera, and would then drop the camera's answer to them. A clean line
// costs no round trip; a server that does not answer purges is not waited
// for again.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ByteChannel.h"
#include "platform/TcpStream.h"
#include "platform/TelnetCodec.h"

namespace sltx {

class Rfc2217Channel : public ByteChannel, private telnet::DecoderEvents {
public:
    // How long the open waits for the server's answer to the option offers.
    // A server that serves one client at a time may take a few seconds to
    // let go of the previous one before it accepts the next.
    static constexpr uint32_t kNegotiationWaitMs = 6000;
    // How long Configure waits for the answers to the line settings.
    static constexpr uint32_t kSettingsAnswerWaitMs = 3000;
    // How long a purge passed on to the server waits for its answer.
    static constexpr uint32_t kPurgeAnswerWaitMs = 500;


    // Takes a connected stream and offers the options at once.
    explicit Rfc2217Channel(std::unique_ptr<TcpStream> stream);

    // Waits until the server has answered the COM port option offer. False
    // when the connection ended first (a server whose port another client
    // holds says so and closes) or the deadline passed without an answer.
    bool AwaitNegotiation(const Deadline& deadline);

    bool Configure(const LineSettings& settings) override;
    void RaiseModemLines() override;
    IoResult Write(const uint8_t* buffer, size_t count, const Deadline& deadline) override;
    IoResult Read(uint8_t* buffer, size_t count, const Deadline& deadline) override;
    bool DiscardInput() override;
    bool DiscardOutput() override { return true; }   // what was sent is in the network
    void DrainOutput(const Deadline& deadline) override;
    LineErrorCounts TakeLineErrors() override;
    bool HasHungUp() const override { return m_hungUp; }
    int Fd() const override { return m_stream->Fd(); }

private:
    // Negotiation state of one option on one side (RFC 1143 reduced to what
    // a client of a serial port server needs).
    enum class OptionState : uint8_t { No, Asked, Yes, Refused };
    static constexpr size_t kOptionCount = 256;
    static constexpr size_t kCommandCount = 16;

    // Receives one block (or what is queued, with a deadline already past)
    // and decodes it. Complete when something came.
    IoResult::End Pump(const Deadline& deadline);
    // Pumps until done() holds, the deadline passes or the connection ends.
    template <typename Done>
    bool PumpUntil(Done done, const Deadline& deadline);
    // Drops what comes until the line has been quiet for kOpenQuietMs.
    void DropUntilQuiet();
    // Sends Telnet control bytes (negotiation, COM port commands).
    // Bounded by the deadline and by kControlSendMs, whichever comes first.
    bool SendControl(const std::vector<uint8_t>& bytes, const Deadline& deadline);
    void AppendComPort(std::vector<uint8_t>& out, uint8_t command, const std::vector<uint8_t>& parameters) const;

    void OnData(uint8_t byte) override;
    void OnNegotiation(uint8_t verb, uint8_t option) override;
    void OnSubnegotiation(const std::vector<uint8_t>& body) override;

    std::unique_ptr<TcpStream> m_stream;
    telnet::Decoder m_decoder;
    std::vector<uint8_t> m_input;   // decoded data not yet read
    size_t m_inputHead = 0;
    std::vector<uint8_t> m_replies; // negotiation answers gathered while decoding
    std::array<OptionState, kOptionCount> m_local{};    // options we perform
    std::array<OptionState, kOptionCount> m_remote{};   // options the server performs
    // The server's last answer to each COM port command, by command number.
    std::array<std::optional<uint32_t>, kCommandCount> m_answers{};
    int m_purgeAnswers = 0;            // purge answers received so far
    bool m_serverAnswersPurge = true;  // until a purge answer fails to come
    bool m_hungUp = false;
    bool m_owedIac = false;            // the second half of a doubled IAC has not left yet
    LineErrorCounts m_lineErrors;
};

} // namespace sltx
