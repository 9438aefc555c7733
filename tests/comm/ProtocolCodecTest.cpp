// The pure parts of the camera protocol: checksum, hex digits, byte order of
// register values, register commands and the reply checks.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "comm/CameraConnection.h"

namespace {

uint8_t ChecksumOf(const std::string& bytes) {
    return CameraConnection::Checksum(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

// Reply frame around a body (STX, data, ETX) with its correct checksum digits.
std::string WithChecksum(const std::string& body) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", ChecksumOf(body));
    return body + digits;
}

std::string Command(uint8_t mode, uint8_t area, uint8_t address, int32_t minimum, int32_t maximum, int32_t value) {
    char out[sltx::proto::kCommandBufferSize];
    std::memset(out, '#', sizeof out);
    CameraConnection::BuildCommand(out, mode, sltx::proto::kFixedByte, area, address, minimum, maximum, value);
    return out;
}

// The camera's own time-outs and retry limits. Protocol tests run with
// scaled-down copies, so this is the one place that pins the real figures.
TEST(ProtocolTimeouts, ANewConnectionUsesTheCamerasTimeOutsAndRetryLimits) {
    const CameraConnection connection;
    const sltx::ProtocolTimeouts& t = connection.Timeouts();
    const struct {
        const char* what;
        long long actual;
        long long expected;
    } cases[] = {
        {"write, per byte", t.writeMsPerByte, 1000},
        {"ACK after ENQ", t.ackAfterEnqMs, 1000},
        {"ACK after the frame", t.ackAfterFrameMs, 3000},
        {"reply STX", t.replyStxMs, 4000},
        {"reply, per remaining byte", t.replyMsPerByte, 1000},
        {"ENQ attempts", t.enqAttempts, 4},
        {"frame attempts", t.frameAttempts, 4},
        {"rejected replies", t.rejectedReplies, 4},
        {"message attempts", t.messageAttempts, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(ProtocolCodec, ChecksumIsTheComplementOfTheByteSum) {
    EXPECT_EQ(CameraConnection::Checksum(nullptr, 0), 0xFF);
    EXPECT_EQ(ChecksumOf("\x02\x03"), 0xFA);                  // empty payload
    EXPECT_EQ(ChecksumOf("\x02" "01FF01080A0000" "\x03"), 0x13);
    EXPECT_EQ(ChecksumOf("\x02" "123400" "\x03"), 0xD0);
    EXPECT_EQ(ChecksumOf(std::string(300, '\xFF')), static_cast<uint8_t>(~(300u * 0xFFu)));
}

TEST(ProtocolCodec, ParseHexAcceptsBothCasesAndRejectsNothing) {
    struct Case {
        const char* text;
        int32_t count;
        int32_t value;
    };
    const Case cases[] = {
        {"D0", 2, 0xD0}, {"d0", 2, 0xD0}, {"fF", 2, 0xFF}, {"1234", 4, 0x1234}, {"09", 2, 9},
        {"", 0, 0},      {"AB", -1, 0},   {"G", 1, 'G' - 55}, {"AB", 1, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraConnection::ParseHex(c.text, c.count), c.value) << c.text << " / " << c.count;
    }
}

TEST(ProtocolCodec, OrderValueBytesSwapsOnlyCommonAreaValuesByWidth) {
    struct Case {
        int32_t area, minimum, maximum, value, ordered;
    };
    const Case cases[] = {
        {0x01, 0, 0xFF, 0x12, 0x12},                 // one byte: unchanged
        {0x81, 0, 0xFF, 0x3412, 0x3412},
        {0x01, 0, 0x0FFF, 0x0440, 0x4004},           // two bytes: low bytes swapped, rest dropped
        {0x81, 0x0100, 0x0200, 0x00AB3412, 0x1234},
        {0x01, 0, 0x010000, 0x7F123456, 0x563412},   // three bytes: first and third swapped, top dropped
        {0x01, -1, 0, 0x00000012, 0x120000},         // a negative minimum has bits 16..23 set
        {0x101, 0, 0x0FFF, 0x0440, 0x4004},          // only the low 8 bits of the area count
        {0x10, 0, 0x0FFF, 0x0440, 0x0440},           // other areas never
        {0x90, 0, 0xFFFFFF, 0x123456, 0x123456},
        {0x02, 0, 0xFFFF, -1, -1},
    };
    for (const Case& c : cases) {
        const int32_t once = CameraConnection::OrderValueBytes(c.area, c.minimum, c.maximum, c.value);
        EXPECT_EQ(once, c.ordered) << std::hex << "area " << c.area << " value " << c.value;
    }
    // For values that fit the register the rule is its own inverse.
    EXPECT_EQ(CameraConnection::OrderValueBytes(0x01, 0, 0x0FFF, 0x4004), 0x0440);
    EXPECT_EQ(CameraConnection::OrderValueBytes(0x81, 0, 0xFFFFFF, 0x563412), 0x123456);
}

TEST(ProtocolCodec, RegisterCommandsMatchTheCameraExamples) {
    struct Case {
        uint8_t mode, area, address;
        int32_t minimum, maximum, value;
        const char* payload;
        uint8_t checksum;
    };
    const Case cases[] = {
        {0x01, 0x01, 0x08, 0, 0xFF, 10, "01FF01080A0000", 0x13},       // one-byte write
        {0x01, 0x81, 0x0A, 0, 0x0FFF, 0, "01FF810A000000", 0x13},      // two-byte read
        {0x01, 0x90, 0x00, 0, 0xFFFF, 0, "01FF9000000000", 0x24},      // information read
        {0x01, 0x01, 0x1F, 0, 0x0FFF, 1088, "01FF011F044000", 0x0D},   // two-byte write
        {0x00, 0x10, 0x00, 0, 0xFFFF, 1088, "00FF1000400400", 0},      // information area: LSB first
        {0x00, 0x01, 0x00, 0, 0xFF, 255, "00FF0100FF0000", 0},
        {0x00, 0x01, 0x00, 0, 0xFF, -1, "00FF0100FF0000", 0},          // low byte only, division truncates
        {0x00, 0x01, 0x00, 0, 0xFFFFFF, 0x123456, "00FF0100123456", 0},
    };
    for (const Case& c : cases) {
        const std::string payload = Command(c.mode, c.area, c.address, c.minimum, c.maximum, c.value);
        EXPECT_EQ(payload, c.payload);
        if (c.checksum != 0) {
            EXPECT_EQ(ChecksumOf("\x02" + payload + "\x03"), c.checksum) << payload;
        }
    }
}

TEST(ProtocolCodec, CheckReplyReportsTheFirstFailingTest) {
    struct Case {
        std::string reply;
        int32_t status;
    };
    const std::string good = std::string("\x02" "123400" "\x03") + "D0";
    const Case cases[] = {
        {good, 0},
        {std::string("\x02" "123400" "\x03") + "d0", 0},
        {good.substr(0, 9), 21},
        {good + "0", 21},
        {"X123400\x03" "D0", 22},
        {"X123400X" "ZZ", 22},            // STX is tested before ETX and the digits
        {"\x02" "123400X" "ZZ", 23},
        {"\x02" "123400\x03" "DG", 24},
        {"\x02" "123400\x03" "D1", 25},
        {WithChecksum("\x02" "XYZXYZ\x03"), 0},   // data characters are not tested here
    };
    for (const Case& c : cases) {
        const sltx::Status result = CameraConnection::CheckReply(reinterpret_cast<const uint8_t*>(c.reply.data()),
                                                                 static_cast<int32_t>(c.reply.size()));
        EXPECT_EQ(result.code, c.status) << c.reply;
    }
}

} // namespace
