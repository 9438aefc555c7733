// The Telnet stream of a serial port server: data with doubled IAC,
// negotiations and subnegotiations, decoded the same however TCP cuts the
// stream into blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/TelnetCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace tn = sltx::telnet;

// Writes each event as text, data bytes grouped: "D:41 FF|N:FD 2C|S:2C 65 ...".
class EventLog : public tn::DecoderEvents {
public:
    // A data byte opens a "D:" group only when none is open, and later bytes of the same run are
    // joined with a space. Bytes 41, FF, 42 therefore log "D:41 FF 42", even when they arrive in
    // separate Feed calls.
    void OnData(uint8_t byte) override {
        m_text += m_inData ? " " : "D:";
        m_inData = true;
        m_text += Hex(byte);
    }
    // Closes any open data group first, so the command stands as its own "N:verb option|" entry
    // between the data runs.
    void OnNegotiation(uint8_t verb, uint8_t option) override {
        EndData();
        m_text += "N:" + Hex(verb) + " " + Hex(option) + "|";
    }
    // The body is logged as delivered, option byte first. For example, the COM port answer logs
    // "S:2C 65 00 00 FF|".
    void OnSubnegotiation(const Bytes& body) override {
        EndData();
        m_text += "S:";
        for (size_t i = 0; i < body.size(); ++i) m_text += (i ? " " : "") + Hex(body[i]);
        m_text += "|";
    }
    // Closes a trailing data group, so every logged event ends in "|". Call it after the last
    // Feed.
    std::string Text() {
        EndData();
        return m_text;
    }

private:
    // Two uppercase hex digits; the three-byte buffer holds them and the terminator.
    static std::string Hex(uint8_t b) {
        char s[3];
        std::snprintf(s, sizeof s, "%02X", b);
        return s;
    }
    void EndData() {
        if (m_inData) m_text += "|";
        m_inData = false;
    }
    std::string m_text;
    bool m_inData = false;
};

// cuts must be ascending offsets inside the stream. For a 5-byte stream with cuts {2}, Feed gets 2
// bytes and then 3. One decoder and one log span all blocks, so any state left mid-command must
// carry over.
std::string DecodeInBlocks(const Bytes& stream, const std::vector<size_t>& cuts) {
    tn::Decoder decoder;
    EventLog log;
    size_t from = 0;
    for (size_t cut : cuts) {
        decoder.Feed(stream.data() + from, cut - from, log);
        from = cut;
    }
    decoder.Feed(stream.data() + from, stream.size() - from, log);
    return log.Text();
}

struct StreamCase {
    const char* what;
    Bytes stream;
    const char* events;
};

TEST(TelnetCodec, DecodesTheSameForEveryCutOfTheStream) {
    const StreamCase cases[] = {
        {"plain data", {0x02, 0x30, 0x03}, "D:02 30 03|"},
        {"doubled IAC is one data byte", {0x41, 0xFF, 0xFF, 0x42}, "D:41 FF 42|"},
        {"negotiation between data", {0x06, 0xFF, 0xFD, 0x2C, 0x05}, "D:06|N:FD 2C|D:05|"},
        {"COM port answer with IAC in its value",
         {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xF0},
         "S:2C 65 00 00 FF|"},
        {"two-byte commands carry nothing", {0xFF, 0xF1, 0x30, 0xFF, 0xF9, 0x31}, "D:30 31|"},
        {"unterminated subnegotiation gives way to the next command",
         {0xFF, 0xFA, 0x2C, 0x65, 0xFF, 0xFB, 0x01, 0x33}, "N:FB 01|D:33|"},
        {"empty subnegotiation is dropped", {0xFF, 0xFA, 0xFF, 0xF0, 0x34}, "D:34|"},
    };
    // Each case is decoded whole, split at every single offset, and byte by byte. The event text
    // must be identical every time.
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeInBlocks(c.stream, {}), c.events);
        for (size_t cut = 1; cut < c.stream.size(); ++cut) {
            EXPECT_EQ(DecodeInBlocks(c.stream, {cut}), c.events) << "cut at " << cut;
        }
        std::vector<size_t> everyByte;
        for (size_t cut = 1; cut < c.stream.size(); ++cut) everyByte.push_back(cut);
        EXPECT_EQ(DecodeInBlocks(c.stream, everyByte), c.events) << "byte by byte";
    }
}

// 10000 body bytes exceed kMaxSubnegotiation. The decoder must stop storing at its limit, yet
// still find IAC SE and resume data.
TEST(TelnetCodec, OverlongSubnegotiationIsCutNotGrown) {
    Bytes stream = {0xFF, 0xFA, 0x2C};
    stream.insert(stream.end(), 10000, 0x55);
    stream.insert(stream.end(), {0xFF, 0xF0, 0x36});
    const std::string events = DecodeInBlocks(stream, {});
    // Option byte plus what fits, then the data after it.
    EXPECT_EQ(std::count(events.begin(), events.end(), ' '), static_cast<long>(tn::kMaxSubnegotiation) - 1);
    // The final "D:36|" shows the byte after IAC SE comes out as data.
    EXPECT_EQ(events.substr(events.size() - 5), "D:36|");
}

// Only 0xFF among all 256 values is doubled, so 256 bytes become 257 on the wire, and the last two
// are FF.
TEST(TelnetCodec, EncodingDoublesIacAndDecodesBack) {
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    Bytes wire;
    tn::AppendEscaped(wire, all.data(), all.size());
    EXPECT_EQ(wire.size(), 257u);
    EXPECT_EQ(wire[255], 0xFF);
    EXPECT_EQ(wire[256], 0xFF);

    Bytes sub;
    const Bytes baud = {0x00, 0x01, 0xC2, 0xFF};
    // The trailing FF of the value is doubled inside the body, framed by IAC SB option and IAC SE.
    tn::AppendSubnegotiation(sub, tn::kOptionComPort, baud.data(), baud.size());
    EXPECT_EQ(sub, (Bytes{0xFF, 0xFA, 0x2C, 0x00, 0x01, 0xC2, 0xFF, 0xFF, 0xFF, 0xF0}));

    tn::Decoder decoder;
    EventLog log;
    decoder.Feed(wire.data(), wire.size(), log);
    decoder.Feed(sub.data(), sub.size(), log);
    const std::string text = log.Text();
    // Decoding restores a single FF after FE, and the subnegotiation body carries its FF
    // undoubled.
    EXPECT_NE(text.find(" FE FF|S:2C 00 01 C2 FF|"), std::string::npos) << text;
}

} // namespace
