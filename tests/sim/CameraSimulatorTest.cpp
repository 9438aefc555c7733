// The simulator core byte for byte: protocol answers, register memory,
// factory set, defect detection and table, the write-enable key and every
// fault option.

#include <gtest/gtest.h>

#include <random>

#include "camera/CameraInfo.h"
#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"
#include "comm/CameraConnection.h"
#include "sim/CameraSimulator.h"
#include "sim/SimRegisterDefaults.h"

namespace sltx::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Wraps a payload in the simulator's own frame builder, so the frames fed in and the answers
// expected are encoded the same way.
Bytes Frame(const std::string& payload) {
    return CameraSimulator::BuildFrame(payload);
}

// Uses the same builder as Frame: a reply has the same shape as a command frame (STX, data, ETX,
// two checksum digits), which AnswersTheWorkedExamplesByteForByte spells out byte by byte.
Bytes Reply(const std::string& data) {
    return CameraSimulator::BuildFrame(data);
}

// Joins byte runs in the order given, so an expected answer can be written as its pieces, for
// example ACK, ACK, reply.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Each control byte is held as a one-element vector, so it can be passed to Feed and compared with
// Feed's result without conversion.
const Bytes kAck = {ctl::kAck};
const Bytes kNak = {ctl::kNak};
const Bytes kEnq = {ctl::kEnq};

// ENQ and frame fed to the simulator; the reply (if any) acknowledged.
Bytes Exchange(CameraSimulator& sim, const std::string& payload) {
    // The ENQ's answer starts the collected bytes, and the frame's ACK and any reply are appended
    // to it. The closing ACK's output is dropped: an ACK to a reply gets nothing back, as
    // RejectedReplyIsRepeatedUntilAcknowledged checks.
    Bytes answer = sim.Feed(kEnq.data(), kEnq.size());
    Bytes frame = Frame(payload);
    Bytes rest = sim.Feed(frame.data(), frame.size());
    answer.insert(answer.end(), rest.begin(), rest.end());
    // Acknowledging the reply ends the exchange, so the next call starts from an idle simulator.
    sim.Feed(kAck.data(), kAck.size());
    return answer;
}

// The six reply characters of a read exchange that went right.
std::string ReadData(CameraSimulator& sim, const std::string& payload) {
    // A good read answer is exactly two ACKs (one for the ENQ, one for the frame) followed by one
    // reply of proto::kReplyLength bytes. Any other answer yields "bad answer", which can never
    // equal six reply characters.
    Bytes answer = Exchange(sim, payload);
    if (answer.size() != 2 + static_cast<size_t>(proto::kReplyLength) || answer[0] != ctl::kAck ||
        answer[1] != ctl::kAck) {
        return "bad answer";
    }
    // Index 2 is the reply's STX, so indexes 3 to 8 are the six data characters. For example, ACK
    // ACK STX "123400" ETX "D0" gives "123400".
    return std::string(answer.begin() + 3, answer.begin() + 9);
}

// Gives two upper-case hex digits with a leading zero, for example 7 gives "07" and 14 gives "0E".
// It builds the address byte of the defect-table reads.
std::string Hex2(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// Only the last two characters of each frame, the checksum digits, are compared. The empty payload
// shows that a frame with no data still carries a checksum. "123400" and "341200" share "D0", so
// swapping the digit pairs leaves the checksum unchanged.
TEST(CameraSimulator, FramesOfTheWorkedExamplesCarryTheirChecksums) {
    struct Case { std::string payload; std::string checksum; };
    for (const Case& c : {Case{"01FF01080A0000", "13"}, Case{"01FF810A000000", "13"}, Case{"01FF9000000000", "24"},
                          Case{"01FF011F044000", "0D"}, Case{"", "FA"}, Case{"123400", "D0"}, Case{"341200", "D0"}}) {
        Bytes frame = Frame(c.payload);
        EXPECT_EQ(std::string(frame.end() - 2, frame.end()), c.checksum) << c.payload;
    }
}

// A lone ENQ is answered with a single ACK, even before any frame has been seen.
TEST(CameraSimulator, AnswersTheWorkedExamplesByteForByte) {
    CameraSimulator sim;
    EXPECT_EQ(sim.Feed(kEnq.data(), 1), kAck);

    // Writes: one-byte shutter speed 10, two-byte partial-scan start 1088.
    EXPECT_EQ(Exchange(sim, "01FF01080A0000"), Cat({kAck, kAck}));
    // In these payloads the third byte selects the area, with 0x80 added for a read (01 writes
    // common, 81 reads it). The fourth byte is the address, and the rest is the value: "0A" stores
    // 10.
    EXPECT_EQ(sim.Register(area::kCommon, 0x08), 10u);
    EXPECT_EQ(Exchange(sim, "01FF011F044000"), Cat({kAck, kAck}));
    // The value bytes 04 40 are read most significant first: 0x0440 is 1088.
    EXPECT_EQ(sim.Register(area::kCommon, 0x1F), 1088u);

    // Reads: register 7 (two bytes, most significant first) and information word 0.
    sim.SetRegister(area::kCommon, 0x0A, 0x1234);
    // The two-byte register's 0x1234 comes back as "123400": its four digits, most significant
    // first, then 00 as padding.
    EXPECT_EQ(Exchange(sim, "01FF810A000000"), Cat({kAck, kAck, Reply("123400")}));
    sim.SetRegister(area::kInfo, 0x00, 0x1234);
    // Information word 0 holds the same 0x1234 but replies "341200", low byte first.
    EXPECT_EQ(Exchange(sim, "01FF9000000000"), Cat({kAck, kAck, Reply("341200")}));
    EXPECT_EQ(Reply("123400"), Cat({{ctl::kStx}, Bytes{'1', '2', '3', '4', '0', '0'}, {ctl::kEtx, 'D', '0'}}));

    // The log keeps each accepted payload in arrival order, reads and writes alike.
    EXPECT_EQ(sim.PayloadLog(),
              (std::vector<std::string>{"01FF01080A0000", "01FF011F044000", "01FF810A000000", "01FF9000000000"}));
}

// Each case writes a value, checks the number stored, then reads it back. The reply data must
// equal the written value characters, so the byte order on the wire is the same in both
// directions. For example, TG "123400" is stored as 0x3412 and spot "AABBCC" as 0xCCBBAA.
TEST(CameraSimulator, ValueByteOrderFollowsAreaAndWidth) {
    CameraSimulator sim;
    struct Case { std::string write; uint8_t area; uint8_t address; uint32_t stored; std::string read; };
    const Case cases[] = {
        {"01FF0108FF0000", area::kCommon, 0x08, 255, "01FF8108000000"},     // one byte
        {"01FF0107044000", area::kCommon, 0x07, 1088, "01FF8107000000"},    // two bytes, MSB first
        {"01FF0170ABCD00", area::kCommon, 0x70, 0xABCD, "01FF8170000000"},  // unlisted: 16 bits
        {"00FF021A3C0000", area::kDsp, 0x1A, 0x3C, "00FF821A000000"},
        {"00FF0340123400", area::kTg, 0x40, 0x3412, "00FF8340000000"},      // LSB first
        {"00FF0401010000", area::kCmos, 0x01, 1, "00FF8401000000"},
        {"00FF05FF7F0000", area::kDetect, 0xFF, 0x7F, "00FF85FF000000"},
        {"00FF0600AABBCC", area::kSpot, 0x00, 0xCCBBAA, "00FF8600000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exchange(sim, c.write), Cat({kAck, kAck})) << c.write;
        EXPECT_EQ(sim.Register(c.area, c.address), c.stored) << c.write;
        // substr(8) skips the four two-character header fields, leaving the six value characters
        // to compare with the read reply.
        EXPECT_EQ(ReadData(sim, c.read), c.write.substr(8)) << c.read;
    }
}

// "14" and "12" are one away from the right checksum, "1G" is not hex and "  " is blank. Each of
// the four must draw a NAK.
TEST(CameraSimulator, BadChecksumIsRefusedAndNothingHappens) {
    CameraSimulator sim;
    for (const std::string digits : {"14", "12", "1G", "  "}) {
        Bytes frame = Frame("01FF01080A0000");   // checksum 13
        frame[frame.size() - 2] = static_cast<uint8_t>(digits[0]);
        frame[frame.size() - 1] = static_cast<uint8_t>(digits[1]);
        sim.Feed(kEnq.data(), 1);
        EXPECT_EQ(sim.Feed(frame.data(), frame.size()), kNak) << digits;
    }
    // A refused frame stores nothing and is not logged, but it is counted in badChecksums.
    EXPECT_EQ(sim.Register(area::kCommon, 0x08), 0u);
    EXPECT_TRUE(sim.PayloadLog().empty());
    EXPECT_EQ(sim.Stats().badChecksums, 4);
    // Lower-case checksum digits are as good as upper-case ones.
    Bytes frame = Frame("01FF01160A0000");
    frame[frame.size() - 1] = static_cast<uint8_t>(std::tolower(frame.back()));
    frame[frame.size() - 2] = static_cast<uint8_t>(std::tolower(frame[frame.size() - 2]));
    EXPECT_EQ(sim.Feed(frame.data(), frame.size()), kAck);
}

// The reply is sent again on each NAK and stops on the ACK. repetitions counts the two resends,
// and replies counts all three transmissions, the first included.
TEST(CameraSimulator, RejectedReplyIsRepeatedUntilAcknowledged) {
    CameraSimulator sim;
    sim.SetRegister(area::kCommon, 0x0A, 0x1234);
    sim.Feed(kEnq.data(), 1);
    Bytes frame = Frame("01FF810A000000");
    EXPECT_EQ(sim.Feed(frame.data(), frame.size()), Cat({kAck, Reply("123400")}));
    EXPECT_EQ(sim.Feed(kNak.data(), 1), Reply("123400"));
    EXPECT_EQ(sim.Feed(kNak.data(), 1), Reply("123400"));
    EXPECT_TRUE(sim.Feed(kAck.data(), 1).empty());
    EXPECT_TRUE(sim.Feed(kNak.data(), 1).empty());   // exchange over: a stray NAK is ignored
    EXPECT_EQ(sim.Stats().repetitions, 2);
    EXPECT_EQ(sim.Stats().replies, 3);
}

// Only the common area's rows are compared with the defaults table. The information area is
// decoded through DecodeCameraInfo, whose callback turns a program register index into an
// information-area address by subtracting reg::kFirstCameraInfo.
TEST(CameraSimulator, StartsWithTheRegisterDefaultsAndADecodableInformationArea) {
    SimOptions options;
    options.model = "SL-TXR900NCK";
    options.serial = "12X34567";
    CameraSimulator sim(options);
    for (const auto& row : SimRegisterDefaults()) {
        if (row.area == area::kCommon) {
            EXPECT_EQ(sim.Register(area::kCommon, row.address), static_cast<uint32_t>(row.defaultValue));
        }
    }
    const CameraInfo info = DecodeCameraInfo([&](int index) {
        return static_cast<int32_t>(sim.Register(area::kInfo, static_cast<uint8_t>(index - reg::kFirstCameraInfo)));
    });
    EXPECT_EQ(info.vendorName, options.vendor);
    EXPECT_EQ(info.modelName, "SL-TXR900NCK");
    EXPECT_EQ(info.serialNumber, "12X34567");
    EXPECT_TRUE(info.eightDigits);
    EXPECT_EQ(info.version, "1.0.2.3");
    // The information words travel least significant byte first: "SL" is 4C53.
    EXPECT_EQ(ReadData(sim, "01FF9008000000"), "534C00");
}

// The simulator's defaults must match g_registerTable row for row: the same count (reg::kReserved)
// and, at each index, the same area, address, default and bounds. A change to one table without
// the other fails here.
TEST(CameraSimulator, OwnRegisterCopyMatchesTheProgramsRegisterTable) {
    const auto rows = SimRegisterDefaults();
    ASSERT_EQ(rows.size(), static_cast<size_t>(reg::kReserved));
    for (int index = 0; index < reg::kReserved; ++index) {
        const RegisterEntry& entry = g_registerTable[static_cast<size_t>(index)];
        const SimRegisterDefault& row = rows[static_cast<size_t>(index)];
        EXPECT_EQ(row.area, entry.writeArea) << index;
        EXPECT_EQ(row.address, entry.address) << index;
        EXPECT_EQ(row.defaultValue, entry.defaultValue) << index;
        EXPECT_EQ(row.minimum, entry.minimum) << index;
        EXPECT_EQ(row.maximum, entry.maximum) << index;
    }
}

// For each count, two registers are changed, then writing 1 to common 0x45 restores their defaults
// (0x08 back to 0, 0x07 back to 1). Reads of 0x45 then return "010000" exactly polls times, then
// "000000", which stays. With 0 polls, the very first read already shows "000000".
TEST(CameraSimulator, FactorySetRestoresDefaultsAndReportsBusyForSomePolls) {
    for (int polls : {0, 1, 3}) {
        SimOptions options;
        options.factoryPolls = polls;
        CameraSimulator sim(options);
        Exchange(sim, "01FF01080A0000");
        Exchange(sim, "01FF0107044000");
        ASSERT_EQ(Exchange(sim, "01FF0145010000"), Cat({kAck, kAck}));
        EXPECT_EQ(sim.Register(area::kCommon, 0x08), 0u);
        EXPECT_EQ(sim.Register(area::kCommon, 0x07), 1u);
        for (int i = 0; i < polls; ++i) {
            EXPECT_EQ(ReadData(sim, "01FF8145000000"), "010000") << polls << " poll " << i;
        }
        EXPECT_EQ(ReadData(sim, "01FF8145000000"), "000000") << polls;
        EXPECT_EQ(ReadData(sim, "01FF8145000000"), "000000") << polls;
    }
}

// Each case starts a detection by writing 1 to 0x4D, then expects "010000" for the given number of
// polls. After that it expects the final code, which persists and is the same whichever leading
// byte the read uses. An overflow gives "020000" and an error gives "070000".
TEST(CameraSimulator, DetectionReportsRunningThenItsResult) {
    struct Case { int polls; uint32_t result; std::string finalData; };
    for (const Case& c : {Case{2, kDetectFinished, "000000"}, Case{1, kDetectOverflow, "020000"},
                          Case{3, kDetectError, "070000"}, Case{0, kDetectFinished, "000000"}}) {
        SimOptions options;
        options.detectPolls = c.polls;
        options.detectResult = c.result;
        CameraSimulator sim(options);
        ASSERT_EQ(Exchange(sim, "01FF014D010000"), Cat({kAck, kAck}));
        for (int i = 0; i < c.polls; ++i) {
            // Polled with the FPGA mode byte, as the program does.
            EXPECT_EQ(ReadData(sim, "00FF814D000000"), "010000") << c.polls;
        }
        EXPECT_EQ(ReadData(sim, "00FF814D000000"), c.finalData);
        EXPECT_EQ(ReadData(sim, "01FF814D000000"), c.finalData);
    }
}

// The NAK-driven resend is the same reply again, not a new read, so with detectPolls 1 the next
// real poll already gets the result.
TEST(CameraSimulator, RepeatedReplyDoesNotCountAsAnotherPoll) {
    SimOptions options;
    options.detectPolls = 1;
    CameraSimulator sim(options);
    Exchange(sim, "01FF014D010000");
    sim.Feed(kEnq.data(), 1);
    Bytes frame = Frame("00FF814D000000");
    EXPECT_EQ(sim.Feed(frame.data(), frame.size()), Cat({kAck, Reply("010000")}));
    EXPECT_EQ(sim.Feed(kNak.data(), 1), Reply("010000"));
    sim.Feed(kAck.data(), 1);
    EXPECT_EQ(ReadData(sim, "00FF814D000000"), "000000");
}

// Reads the defect table as the defects dialog does; -1 entries end it.
std::vector<std::pair<int, int>> ReadDefectTable(CameraSimulator& sim) {
    std::vector<std::pair<int, int>> entries;
    for (int i = 0; i < kMaxDefects; ++i) {
        const std::string x = ReadData(sim, "00FF91" + Hex2(2 * i) + "000000");
        if (x.substr(0, 4) == "FFFF") {
            break;
        }
        const std::string y = ReadData(sim, "00FF91" + Hex2(2 * i + 1) + "000000");
        EXPECT_EQ(x.substr(4), "00");
        entries.emplace_back(std::stoi(x.substr(0, 4), nullptr, 16), std::stoi(y.substr(0, 4), nullptr, 16));
    }
    return entries;
}

// The counts cover an empty table, a few entries, 127 entries and a full table. A full table ends
// at the kMaxDefects limit with no end mark needed. Every coordinate must equal DefectCoordinate
// and lie below 2048 for x and 1088 for y.
TEST(CameraSimulator, DefectTableHoldsItsEntriesThenTheEndMark) {
    for (int count : {0, 3, 127, kMaxDefects}) {
        SimOptions options;
        options.defects = count;
        CameraSimulator sim(options);
        const auto entries = ReadDefectTable(sim);
        ASSERT_EQ(entries.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(entries[static_cast<size_t>(i)].first, CameraSimulator::DefectCoordinate(i, 0));
            EXPECT_EQ(entries[static_cast<size_t>(i)].second, CameraSimulator::DefectCoordinate(i, 1));
            EXPECT_LT(entries[static_cast<size_t>(i)].first, 2048);
            EXPECT_LT(entries[static_cast<size_t>(i)].second, 1088);
        }
    }
    // The worked payload: entry 3's y.
    CameraSimulator sim;
    // Address 07 is 2*3+1, the y of entry 3, read directly without walking the table.
    EXPECT_EQ(std::stoi(ReadData(sim, "00FF9107000000").substr(0, 4), nullptr, 16), CameraSimulator::DefectCoordinate(3, 1));
}

// Before the key is written, an information-area write (third byte 10) gets ACK for the ENQ but
// NAK for the frame, and the word keeps its value.
TEST(CameraSimulator, InformationWritesNeedTheWriteEnableKey) {
    CameraSimulator sim;
    const uint32_t before = sim.Register(area::kInfo, 0x10);
    EXPECT_EQ(Exchange(sim, "01FF1010303000"), Cat({kAck, kNak}));
    EXPECT_EQ(sim.Register(area::kInfo, 0x10), before);

    // The key as the serial-number writer sends it (two-byte register, MSB first).
    EXPECT_EQ(Exchange(sim, "01FF01605A3C00"), Cat({kAck, kAck}));
    EXPECT_EQ(Exchange(sim, "01FF1010303000"), Cat({kAck, kAck}));
    EXPECT_EQ(sim.Register(area::kInfo, 0x10), 0x3030u);

    // Another value in common 60 locks the area again.
    EXPECT_EQ(Exchange(sim, "01FF0160000000"), Cat({kAck, kAck}));
    EXPECT_EQ(Exchange(sim, "01FF1011313100"), Cat({kAck, kNak}));
}

// The bit for common address 0x0C makes the simulator ACK writes there while keeping the old
// value, so a write that seems to succeed still reads back unchanged.
TEST(CameraSimulator, IgnoredWriteIsAcknowledgedButKeepsTheOldValue) {
    SimOptions options;
    options.ignoredWrites.set(0x0C);  // "Gain Level"
    CameraSimulator sim(options);
    const uint32_t gain = sim.Register(area::kCommon, 0x0C);
    const std::string before = ReadData(sim, "01FF810C000000");
    EXPECT_EQ(Exchange(sim, "01FF010C002A00"), Cat({kAck, kAck}));
    EXPECT_EQ(sim.Register(area::kCommon, 0x0C), gain);
    EXPECT_EQ(ReadData(sim, "01FF810C000000"), before);
    // Its neighbours still take their writes.
    EXPECT_EQ(Exchange(sim, "01FF0108090000"), Cat({kAck, kAck}));
    EXPECT_EQ(sim.Register(area::kCommon, 0x08), 9u);
}

// With locked set, the key write itself is refused with a NAK and common 0x60 stays 0, so the
// information area remains closed.
TEST(CameraSimulator, LockedCameraRefusesTheKeyItself) {
    SimOptions options;
    options.locked = true;
    CameraSimulator sim(options);
    EXPECT_EQ(Exchange(sim, "00FF01605A3C00"), Cat({kAck, kNak}));
    EXPECT_EQ(sim.Register(area::kCommon, addr::kWriteEnableKey), 0u);
    EXPECT_EQ(Exchange(sim, "01FF1010303000"), Cat({kAck, kNak}));
}

// Each case applies one option, then sends the ENQ, a read of common 0x0A (set to 0) and one NAK,
// and compares all the output together. corrupt-replies 1 spoils only the first copy and 2 spoils
// both. Silent and stop-after 0 answer nothing, and nak-enq leaves the frame unanswered.
// short-replies sends only five bytes per copy: STX and four data characters.
TEST(CameraSimulator, EachFaultOptionShowsOnAReadExchange) {
    struct Case {
        const char* name;
        void (*apply)(SimOptions&);
        Bytes expected;   // answer to ENQ, the read frame of register 7 and one NAK of the reply
    };
    const Bytes good = Reply("000000");
    Bytes corrupt = good;
    // Raising the last checksum digit from A to B gives a reply whose checksum is off by one.
    corrupt[corrupt.size() - 1] = 'B';   // checksum DA + 1 = DB
    Bytes nonHex = Reply("ZZZZZZ");
    const Case cases[] = {
        {"none", [](SimOptions&) {}, Cat({kAck, kAck, good, good})},
        {"silent", [](SimOptions& o) { o.silent = true; }, {}},
        {"nak-enq", [](SimOptions& o) { o.nakEnq = true; }, kNak},
        {"nak-frame", [](SimOptions& o) { o.nakFrame = true; }, Cat({kAck, kNak})},
        {"corrupt-replies 1", [](SimOptions& o) { o.corruptReplies = 1; }, Cat({kAck, kAck, corrupt, good})},
        {"corrupt-replies 2", [](SimOptions& o) { o.corruptReplies = 2; }, Cat({kAck, kAck, corrupt, corrupt})},
        {"non-hex", [](SimOptions& o) { o.nonHex = true; }, Cat({kAck, kAck, nonHex, nonHex})},
        {"noise 3", [](SimOptions& o) { o.noise = 3; },
         Cat({kAck, kAck, {0x00, 0x7E, 0xFF}, good, {0x00, 0x7E, 0xFF}, good})},
        {"short-replies", [](SimOptions& o) { o.shortReplies = true; },
         Cat({kAck, kAck, Bytes(good.begin(), good.begin() + 5), Bytes(good.begin(), good.begin() + 5)})},
        {"stop-after 0", [](SimOptions& o) { o.stopAfter = 0; }, {}},
    };
    // Guards the corrupt case: it is built on good's checksum being "DA".
    ASSERT_EQ(std::string(good.end() - 2, good.end()), "DA");
    for (const Case& c : cases) {
        SimOptions options;
        c.apply(options);
        CameraSimulator sim(options);
        sim.SetRegister(area::kCommon, 0x0A, 0);
        Bytes answer = sim.Feed(kEnq.data(), 1);
        Bytes frame = Frame("01FF810A000000");
        // Elements of a braced list are evaluated left to right, so the frame is fed before the
        // NAK.
        for (const Bytes& part : {sim.Feed(frame.data(), frame.size()), sim.Feed(kNak.data(), 1)}) {
            answer.insert(answer.end(), part.begin(), part.end());
        }
        EXPECT_EQ(answer, c.expected) << c.name;
    }
}

// The read and the write are the two frames answered. After that the simulator reports Stopped and
// stays silent, yet the written 10 remains stored.
TEST(CameraSimulator, StopAfterAnswersThatManyFramesThenFallsSilent) {
    SimOptions options;
    options.stopAfter = 2;
    CameraSimulator sim(options);
    EXPECT_EQ(ReadData(sim, "01FF8108000000"), "000000");
    EXPECT_EQ(Exchange(sim, "01FF01080A0000"), Cat({kAck, kAck}));
    EXPECT_TRUE(sim.Stopped());
    EXPECT_TRUE(Exchange(sim, "01FF8108000000").empty());
    EXPECT_EQ(sim.Register(area::kCommon, 0x08), 10u);
}

// Each of these is ACKed as a frame but stores nothing, whether it is empty, not hex, too short,
// has another leading byte, a non-hex value or an unhandled area. All seven still reach
// PayloadLog.
TEST(CameraSimulator, OtherPayloadsAreAcknowledgedWithoutEffect) {
    CameraSimulator sim;
    for (const std::string payload : {"", "HELLO", "01FF01080A00", "02FF01080A0000", "01FE01080A0000",
                                      "01FF0108ZZ0000", "01FF1110000000"}) {
        EXPECT_EQ(Exchange(sim, payload), Cat({kAck, kAck})) << payload;
    }
    EXPECT_EQ(sim.Register(area::kCommon, 0x08), 0u);
    EXPECT_EQ(sim.PayloadLog().size(), 7u);
    // A read of an area the camera does not have still gets a reply.
    EXPECT_EQ(ReadData(sim, "01FF8F00000000"), "000000");
}

// The fixed seed keeps the random bytes the same on every run. All 256 byte values come first,
// then 200 rounds of 0 to 39 random bytes. Each round is followed by a clean read that must get
// its ACK and a complete reply.
TEST(CameraSimulator, ResynchronisesAfterAnyByteSequence) {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    CameraSimulator sim;
    Bytes everyValue(256);
    for (int i = 0; i < 256; ++i) {
        everyValue[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    }
    sim.Feed(everyValue.data(), everyValue.size());
    for (int round = 0; round < 200; ++round) {
        Bytes garbage(static_cast<size_t>(byte(random) % 40));
        for (auto& b : garbage) {
            b = static_cast<uint8_t>(byte(random));
        }
        sim.Feed(garbage.data(), garbage.size());
        // A frame cut short by an ENQ is dropped: the ENQ starts a fresh exchange.
        EXPECT_EQ(sim.Feed(kEnq.data(), 1), kAck) << round;
        Bytes frame = Frame("01FF810A000000");
        Bytes reply = sim.Feed(frame.data(), frame.size());
        // The frame's ACK plus one full reply: a single byte left over from the garbage would
        // change this size.
        ASSERT_EQ(reply.size(), 1u + proto::kReplyLength) << round;
        EXPECT_EQ(reply[0], ctl::kAck);
        EXPECT_EQ(reply[1], ctl::kStx);
        // The ACK ends the exchange, so the next round's garbage arrives between exchanges.
        sim.Feed(kAck.data(), 1);
    }
}

} // namespace
} // namespace sltx::sim

namespace sltx::sim {
namespace {

// A camera sends its ACK when the frame arrives and its reply when it has the
// data: with a reply gap the two are separate pieces, the reply that much later.
TEST(CameraSimulator, ReplyGapSendsTheFramesAckAndTheReplyApart) {
    // The gap is in microseconds. The loop runs once with no gap, where ACK and reply arrive as
    // one piece, and once with 250, where the reply is a second piece that starts with STX after a
    // pause of 250.
    constexpr uint32_t kGapUs = 250;
    const std::string readDsp = "01FF8205000000";
    for (const uint32_t gap : {0u, kGapUs}) {
        SCOPED_TRACE(gap);
        SimOptions options;
        options.replyGapUs = gap;
        CameraSimulator sim(options);
        ASSERT_EQ(sim.Feed(kEnq.data(), kEnq.size()), kAck);
        const Bytes frame = Frame(readDsp);
        const SimOutput out = sim.FeedTimed(frame.data(), frame.size());
        ASSERT_EQ(out.Pieces().size(), gap == 0 ? 1u : 2u);
        EXPECT_EQ(out.Pieces()[0].bytes.front(), ctl::kAck);
        if (gap != 0) {
            EXPECT_EQ(out.Pieces()[0].bytes, kAck);
            EXPECT_EQ(out.Pieces()[1].pauseUs, kGapUs);
            EXPECT_EQ(out.Pieces()[1].bytes.front(), ctl::kStx);
        }
        // A write has no reply: its ACK alone, without a pause.
        const Bytes write = Frame("01FF02053C0000");
        // The read's reply is acknowledged and a new ENQ is sent before the write, so the write
        // opens an exchange of its own.
        sim.Feed(kAck.data(), kAck.size());
        sim.Feed(kEnq.data(), kEnq.size());
        const SimOutput written = sim.FeedTimed(write.data(), write.size());
        ASSERT_EQ(written.Pieces().size(), 1u);
        EXPECT_EQ(written.Pieces()[0].pauseUs, 0u);
    }
}

} // namespace
} // namespace sltx::sim
