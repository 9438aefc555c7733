/*
 * Simulates the camera end of the serial link. Each received byte goes through ProcessByte's state
 * machine (Idle, Payload, ChecksumDigits, AwaitReplyAck): an ENQ is answered by AnswerEnquiry, and
 * a complete frame is checked in FinishFrame and carried out by Execute on the seven-slot register
 * memory. Acknowledgements, replies and pauses collect in a SimOutput, which Feed flattens into
 * plain bytes. The options and the chaos injector decide which faults shape each answer, while
 * m_stats and the payload log record what arrived. The constructor and Reset both go through
 * LoadStartupContents, so memory starts the same way each time.
 */
#include "sim/CameraSimulator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "comm/CameraConnection.h"
#include "sim/SimRegisterDefaults.h"

namespace sltx::sim {
namespace {

constexpr uint32_t kByteMask = 0xFF;
constexpr uint32_t kWordMask = 0xFFFF;
constexpr int kBitsPerByte = 8;
constexpr size_t kChecksumDigits = 2;
constexpr size_t kValueBytes = 3;
// A register payload is four header bytes (mode, fixed byte, area, address) then three value
// bytes, each written as two hex characters, so value byte i starts at character 2*(4+i), that is
// 8, 10 and 12.
constexpr size_t kHeaderBytes = 4;

// Information area layout, in registers (two characters each, the first in the low byte).
constexpr uint8_t kVendorAddress = 0x00;
// Vendor and model take 8 registers (16 characters) each, at 00-07 and 08-0F; serial takes 4
// registers at 10-13 and firmware 2 at 14-15, so the fields sit end to end without overlap.
constexpr uint8_t kModelAddress = 0x08;
constexpr uint8_t kSerialAddress = 0x10;
constexpr uint8_t kFirmwareAddress = 0x14;
constexpr int kNameRegisters = 8;
constexpr int kSerialRegisters = 4;
constexpr int kFirmwareRegisters = 2;

// Fault shapes.
constexpr std::string_view kNonHexData = "ZZZZZZ";
constexpr size_t kShortReplyLength = 5;   // STX and four data characters
// Bytes put before a reply's STX, repeated in this order when more noise bytes are asked for than
// it holds.
constexpr std::array<uint8_t, 4> kNoisePattern = {0x00, 0x7E, 0xFF, 0x55};

// Chaos fault shapes: pauses as fractions of the reader's time-out, an ACK with
// its top bit flipped by the line, a reply in three pieces.
constexpr uint32_t kPauseUnderNum = 3;
// Pauses are chaosWaitMs*3/4 (under) and chaosWaitMs*5/4 (over) in integer arithmetic: a 400 ms
// wait gives 300 ms and 500 ms.
constexpr uint32_t kPauseOverNum = 5;
constexpr uint32_t kPauseDen = 4;
constexpr uint8_t kSpoiltAck = ctl::kAck | 0x80;
constexpr int kChaosNoiseBytes = 4;
// A split reply is cut into three pieces of ceil(size/3) bytes, with a pause of chaosWaitMs/4
// between them.
constexpr size_t kSplitPieces = 3;
constexpr uint32_t kSplitGapDen = 4;

// Defect coordinates stay inside a 2048 x 1088 sensor.
constexpr int kSensorColumns = 2048;
constexpr int kSensorLines = 1088;
constexpr int kDefectStepX = 173;
constexpr int kDefectOffsetX = 41;
constexpr int kDefectStepY = 97;
constexpr int kDefectOffsetY = 13;

// An area's index in this table is its memory slot, found by SlotFor; any code not listed here,
// the defect table code included, has no memory.
constexpr std::array<uint8_t, 7> kAreaCodes = {area::kCommon, area::kDsp,    area::kTg,  area::kCmos,
                                               area::kDetect, area::kSpot, area::kInfo};

// The cast to unsigned char comes first, because std::isxdigit is undefined for negative char
// values other than EOF.
bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Returns true for an empty view, so callers check the length first.
bool AllHex(std::string_view text) {
    for (char c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// Reads the two characters at offset as one hexadecimal byte in either case, so "3f" gives 0x3F;
// callers must have checked them with AllHex, since other characters give a wrong value.
uint8_t HexByte(std::string_view text, size_t offset) {
    unsigned value = 0;
    for (size_t i = 0; i < 2; ++i) {
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[offset + i])));
        value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return static_cast<uint8_t>(value);
}

// Six upper-case hex digits with b0 first; the 8-byte buffer holds them and the terminator.
std::string HexBytes(uint8_t b0, uint8_t b1, uint8_t b2) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", b0, b1, b2);
    return text;
}

// Index 0 is the least significant byte: ByteOf(0x123456, 1) is 0x34.
uint8_t ByteOf(uint32_t value, int index) {
    return static_cast<uint8_t>((value >> (index * kBitsPerByte)) & kByteMask);
}

// Two characters per register, the first in the low byte, zero-filled.
void StoreText(std::array<uint32_t, CameraSimulator::kAddressCount>& info, uint8_t first, int registers,
               const std::string& text) {
    // Characters past the text's end are stored as zero, and text beyond 2*registers characters is
    // dropped; "ABC" in two registers stores 'B'<<8|'A' and then 'C'.
    for (int k = 0; k < registers; ++k) {
        size_t at = static_cast<size_t>(2 * k);
        uint32_t low = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
        uint32_t high = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        info[first + k] = low | (high << kBitsPerByte);
    }
}

} // namespace

CameraSimulator::CameraSimulator(SimOptions options) : m_options(std::move(options)) {
    LoadStartupContents();
}

// The options are not reloaded, so a corruptReplies count that SendReply has spent stays spent,
// while memory, protocol state and statistics start over.
void CameraSimulator::Reset() {
    LoadStartupContents();
    m_state = State::Idle;
    m_frame.clear();
    m_checksumDigits.clear();
    m_replyData.clear();
    m_enqAccepted = false;
    m_payloadLog.clear();
    m_stats = {};
    m_framesAnswered = 0;
    m_chaos.Restart();
}

void CameraSimulator::LoadStartupContents() {
    // Every area is zeroed before the defaults and information are laid over it, and any factory
    // set or detection in progress is dropped.
    for (auto& slot : m_memory) {
        slot.fill(0);
    }
    LoadRegisterDefaults();
    LoadInformation();
    m_factoryPollsLeft = 0;
    m_detectPollsLeft = 0;
}

void CameraSimulator::LoadRegisterDefaults() {
    // Only rows for the common area are stored, and only at their listed addresses, so a factory
    // set leaves other common registers as they were.
    for (const auto& row : SimRegisterDefaults()) {
        if (row.area == area::kCommon) {
            m_memory[SlotFor(area::kCommon)][row.address] = static_cast<uint32_t>(row.defaultValue);
        }
    }
}

void CameraSimulator::LoadInformation() {
    auto& info = m_memory[SlotFor(area::kInfo)];
    StoreText(info, kVendorAddress, kNameRegisters, m_options.vendor);
    StoreText(info, kModelAddress, kNameRegisters, m_options.model);
    StoreText(info, kSerialAddress, kSerialRegisters, m_options.serial);
    StoreText(info, kFirmwareAddress, kFirmwareRegisters, m_options.firmware);
}

// Linear search of kAreaCodes that returns -1 for any other code, the read flag included, so
// callers test the result before indexing m_memory.
int CameraSimulator::SlotFor(uint8_t areaCode) {
    for (size_t i = 0; i < kAreaCodes.size(); ++i) {
        if (kAreaCodes[i] == areaCode) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

uint32_t CameraSimulator::Register(uint8_t areaCode, uint8_t address) const {
    int slot = SlotFor(areaCode);
    // An unknown area reads as 0 rather than failing.
    return slot < 0 ? 0 : m_memory[slot][address];
}

void CameraSimulator::SetRegister(uint8_t areaCode, uint8_t address, uint32_t value) {
    int slot = SlotFor(areaCode);
    // Writes to an unknown area are dropped.
    if (slot >= 0) {
        m_memory[slot][address] = value;
    }
}

bool CameraSimulator::Stopped() const {
    // kNeverStop turns the fault off; otherwise the camera goes quiet once stopAfter frames have
    // been answered since the last Reset.
    return m_options.stopAfter != kNeverStop && m_framesAnswered >= m_options.stopAfter;
}

// Entry n's x is (n*173+41) mod 2048 and its y is (n*97+13) mod 1088; entry 2 gives x 387 and y
// 207.
uint16_t CameraSimulator::DefectCoordinate(int entry, int selector) {
    if (selector == 0) {
        return static_cast<uint16_t>((entry * kDefectStepX + kDefectOffsetX) % kSensorColumns);
    }
    return static_cast<uint16_t>((entry * kDefectStepY + kDefectOffsetY) % kSensorLines);
}

uint8_t CameraSimulator::Checksum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    // Bytes 02 and 03 sum to 5, giving 0xFA.
    return static_cast<uint8_t>(~sum & kByteMask);
}

std::vector<uint8_t> CameraSimulator::BuildFrame(std::string_view payload) {
    // STX, payload, ETX, two checksum digits.
    std::vector<uint8_t> frame(payload.size() + 2 + kChecksumDigits);
    frame[0] = ctl::kStx;
    for (size_t i = 0; i < payload.size(); ++i) {
        frame[1 + i] = static_cast<uint8_t>(payload[i]);
    }
    const size_t etxAt = payload.size() + 1;
    frame[etxAt] = ctl::kEtx;
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", Checksum(frame.data(), etxAt + 1));
    frame[etxAt + 1] = static_cast<uint8_t>(digits[0]);
    frame[etxAt + 2] = static_cast<uint8_t>(digits[1]);
    return frame;
}

std::vector<uint8_t> CameraSimulator::Feed(std::string_view bytes) {
    return Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::vector<uint8_t> CameraSimulator::Feed(const uint8_t* bytes, size_t count) {
    return FeedTimed(bytes, count).Flatten();
}

// Bytes are handled one at a time, so a message may arrive split across calls and the state
// machine resumes where it stopped.
SimOutput CameraSimulator::FeedTimed(const uint8_t* bytes, size_t count) {
    SimOutput out;
    for (size_t i = 0; i < count; ++i) {
        ProcessByte(bytes[i], out);
    }
    return out;
}

ChaosFault CameraSimulator::DrawChaos(ChaosEvent event) {
    // The injector is handed the current options before each draw, so changes made through
    // Options() reach the next event; each fault drawn is counted by kind.
    m_chaos.Configure(m_options.chaos, m_options.chaosSeed, m_options.chaosRate, m_options.chaosKinds);
    const ChaosFault fault = m_chaos.Draw(event);
    if (fault != ChaosFault::None) {
        ++m_stats.chaosFaults[static_cast<size_t>(fault)];
    }
    return fault;
}

bool CameraSimulator::IsReadCommand(const std::string& payload) {
    // A read command is a full-length, all-hex payload with a known mode, the fixed byte, and the
    // read flag in its area byte; it decides which chaos event a frame counts as.
    return payload.size() == static_cast<size_t>(proto::kCommandLength) && AllHex(payload) &&
           (HexByte(payload, 0) == proto::kModeFpga || HexByte(payload, 0) == proto::kModeEeprom) &&
           HexByte(payload, 2) == proto::kFixedByte && (HexByte(payload, 4) & area::kReadFlag) != 0;
}

void CameraSimulator::ProcessByte(uint8_t byte, SimOutput& out) {
    // With silent set nothing is parsed at all, and the state stays where it was.
    if (m_options.silent) {
        return;
    }
    switch (m_state) {
    case State::Idle:
        ProcessIdleByte(byte, out);
        return;
    case State::AwaitReplyAck:
        if (byte == ctl::kAck) {
            m_state = State::Idle;
        } else if (byte == ctl::kNak) {
            // A NAK of the reply sends the stored m_replyData again with no chaos fault, and the
            // machine keeps waiting for the ACK.
            ++m_stats.repetitions;
            SendReply(out);
        } else {
            // A new exchange (ENQ) or frame (STX) ends the wait for the reply's ACK.
            m_state = State::Idle;
            ProcessIdleByte(byte, out);
        }
        return;
    case State::Payload:
        if (byte == ctl::kEtx) {
            m_state = State::ChecksumDigits;
            m_checksumDigits.clear();
        } else if (byte == ctl::kStx || byte == ctl::kEnq) {
            // The PC gave up on this frame and started over.
            m_state = State::Idle;
            ProcessIdleByte(byte, out);
        } else if (m_frame.size() >= static_cast<size_t>(proto::kMaxPayload)) {
            // Longer than any message: not a frame, wait for the next ENQ or STX.
            m_state = State::Idle;
        } else {
            m_frame += static_cast<char>(byte);
        }
        return;
    case State::ChecksumDigits:
        if (byte == ctl::kStx || byte == ctl::kEnq) {
            m_state = State::Idle;
            ProcessIdleByte(byte, out);
            return;
        }
        // The checksum characters are collected as they come and tested only in FinishFrame.
        m_checksumDigits += static_cast<char>(byte);
        if (m_checksumDigits.size() == kChecksumDigits) {
            m_state = State::Idle;
            FinishFrame(out);
        }
        return;
    }
}

void CameraSimulator::ProcessIdleByte(uint8_t byte, SimOutput& out) {
    // Once stopped, ENQ and STX are ignored too, so the camera never answers again until Reset.
    if (Stopped()) {
        return;
    }
    if (byte == ctl::kEnq) {
        ++m_stats.enquiries;
        AnswerEnquiry(out);
    } else if (byte == ctl::kStx && m_enqAccepted) {
        m_frame.clear();
        m_state = State::Payload;
    }
    // Anything else between exchanges (a late ACK, line noise, a frame that no
    // acknowledged ENQ announced) is ignored.
}

void CameraSimulator::AnswerEnquiry(SimOutput& out) {
    // nakEnq refuses every enquiry before any chaos is drawn; Silence leaves m_enqAccepted as it
    // was.
    if (m_options.nakEnq) {
        m_enqAccepted = false;
        out.Put(ctl::kNak);
        return;
    }
    switch (DrawChaos(ChaosEvent::Enquiry)) {
    case ChaosFault::Nak:
        m_enqAccepted = false;
        out.Put(ctl::kNak);
        return;
    case ChaosFault::Silence:
        return;   // the ENQ was lost on the line
    case ChaosFault::WrongAck:
        m_enqAccepted = true;   // the camera sent its ACK; the line spoilt it
        out.Put(kSpoiltAck);
        return;
    case ChaosFault::PauseUnder:
        // Pause faults delay the ACK but still accept the enquiry.
        out.Pause(m_options.chaosWaitMs * kPauseUnderNum / kPauseDen);
        break;
    case ChaosFault::PauseOver:
        out.Pause(m_options.chaosWaitMs * kPauseOverNum / kPauseDen);
        break;
    default:
        break;
    }
    m_enqAccepted = true;
    out.Put(ctl::kAck);
}

void CameraSimulator::FinishFrame(SimOutput& out) {
    std::vector<uint8_t> frame = BuildFrame(m_frame);
    // The received digits are compared with a checksum from rebuilding the frame out of the
    // payload; AllHex runs first so HexByte reads only hex characters.
    const uint8_t sum = Checksum(frame.data(), frame.size() - kChecksumDigits);
    if (!AllHex(m_checksumDigits) || HexByte(m_checksumDigits, 0) != sum) {
        ++m_stats.badChecksums;
        out.Put(ctl::kNak);
        return;
    }
    const ChaosFault fault =
        DrawChaos(IsReadCommand(m_frame) ? ChaosEvent::Query : ChaosEvent::Command);
    // Silence is decided before counting, so a lost frame is neither logged nor counted toward
    // stopAfter.
    if (fault == ChaosFault::Silence) {
        return;   // the frame was lost on the line: not received, not answered
    }
    ++m_stats.frames;
    ++m_framesAnswered;
    m_payloadLog.push_back(m_frame);
    // A frame NAKed here is still logged and counted as answered.
    if (m_options.nakFrame || fault == ChaosFault::Nak) {
        out.Put(ctl::kNak);
        return;
    }
    bool hasReply = false;
    std::string replyData;
    // On any NAK, m_enqAccepted stays true, so another STX is taken without a new ENQ.
    if (!Execute(m_frame, hasReply, replyData)) {
        out.Put(ctl::kNak);
        return;
    }
    if (fault == ChaosFault::PauseUnder) {
        out.Pause(m_options.chaosWaitMs * kPauseUnderNum / kPauseDen);
    } else if (fault == ChaosFault::PauseOver) {
        out.Pause(m_options.chaosWaitMs * kPauseOverNum / kPauseDen);
    }
    // A spoilt ACK still means the camera acted on the frame and goes on as
    // if its ACK had arrived.
    out.Put(fault == ChaosFault::WrongAck ? kSpoiltAck : ctl::kAck);
    m_enqAccepted = false;   // the next message starts with its own ENQ
    // A read's reply follows its ACK after replyGapUs, and the machine then waits for the PC's ACK
    // of the reply.
    if (hasReply) {
        m_replyData = replyData;
        m_state = State::AwaitReplyAck;
        out.PauseMicros(m_options.replyGapUs);
        SendReply(out, fault);
    }
}

void CameraSimulator::SendReply(SimOutput& out, ChaosFault fault) {
    ++m_stats.replies;
    // With noise 2 and NoiseBeforeStx, six noise bytes go out, the pattern starting over after
    // four.
    const int noise = m_options.noise + (fault == ChaosFault::NoiseBeforeStx ? kChaosNoiseBytes : 0);
    for (int i = 0; i < noise; ++i) {
        out.Put(kNoisePattern[static_cast<size_t>(i) % kNoisePattern.size()]);
    }
    // nonHex replaces the data with six 'Z' characters, giving a well-formed frame whose data is
    // not hexadecimal.
    std::vector<uint8_t> frame = BuildFrame(m_options.nonHex ? kNonHexData : std::string_view(m_replyData));
    // corruptReplies counts down by one for each reply sent, so with 2 the next two replies,
    // repetitions included, carry a wrong checksum.
    const bool corrupt = m_options.corruptReplies > 0 || fault == ChaosFault::BadChecksum;
    if (m_options.corruptReplies > 0) {
        --m_options.corruptReplies;
    }
    if (corrupt) {
        // A different, still hexadecimal checksum.
        char digits[4];
        // Adding 1 in 8 bits always differs from the right sum, wrapping FF to 00.
        const uint8_t wrong = static_cast<uint8_t>(Checksum(frame.data(), frame.size() - kChecksumDigits) + 1);
        std::snprintf(digits, sizeof digits, "%02X", wrong);
        frame[frame.size() - 2] = static_cast<uint8_t>(digits[0]);
        frame[frame.size() - 1] = static_cast<uint8_t>(digits[1]);
    }
    if (m_options.shortReplies || fault == ChaosFault::TruncatedReply) {
        // Cutting to five bytes keeps STX and four data characters and drops the rest, ETX and
        // checksum included.
        frame.resize(kShortReplyLength);
    }
    if (fault == ChaosFault::SplitReply) {
        // Pieces of the reply with quiet gaps, each well inside the byte time-out.
        const size_t pieceLength = (frame.size() + kSplitPieces - 1) / kSplitPieces;
        for (size_t at = 0; at < frame.size(); at += pieceLength) {
            if (at > 0) {
                out.Pause(m_options.chaosWaitMs / kSplitGapDen);
            }
            const size_t end = std::min(frame.size(), at + pieceLength);
            out.Put(std::vector<uint8_t>(frame.begin() + static_cast<std::ptrdiff_t>(at),
                                         frame.begin() + static_cast<std::ptrdiff_t>(end)));
        }
        return;
    }
    out.Put(frame);
    // ReplyTwice sends the same frame back to back and counts both.
    if (fault == ChaosFault::ReplyTwice) {
        ++m_stats.replies;
        out.Put(frame);
    }
}

bool CameraSimulator::Execute(const std::string& payload, bool& hasReply, std::string& replyData) {
    hasReply = false;
    // Anything but a register command (a free text from the message terminal) is
    // acknowledged and has no effect.
    if (payload.size() != static_cast<size_t>(proto::kCommandLength) || !AllHex(payload)) {
        return true;
    }
    const uint8_t mode = HexByte(payload, 0);
    const uint8_t fixed = HexByte(payload, 2);
    const uint8_t areaCode = HexByte(payload, 4);
    const uint8_t address = HexByte(payload, 6);
    // An unknown mode or fixed byte is likewise acknowledged and ignored.
    if ((mode != proto::kModeFpga && mode != proto::kModeEeprom) || fixed != proto::kFixedByte) {
        return true;
    }
    // Any area byte with the read flag set makes a read, whatever the value characters hold.
    if ((areaCode & area::kReadFlag) != 0) {
        hasReply = true;
        replyData = ExecuteRead(areaCode, address);
        return true;
    }
    uint8_t value[kValueBytes];
    for (size_t i = 0; i < kValueBytes; ++i) {
        value[i] = HexByte(payload, 2 * (kHeaderBytes + i));
    }
    return ExecuteWrite(areaCode, address, value);
}

// Returns false only for an information write without the key or for the key written while locked;
// every other case is acknowledged.
bool CameraSimulator::ExecuteWrite(uint8_t areaCode, uint8_t address, const uint8_t value[3]) {
    const int slot = SlotFor(areaCode);
    if (slot < 0) {
        return true;   // no such area: acknowledged, nothing stored
    }
    // Outside the common area the value bytes are stored least significant first: value bytes 12
    // 34 56 store 0x563412.
    const uint32_t lsbFirst = value[0] | (value[1] << kBitsPerByte) | (value[2] << (2 * kBitsPerByte));
    if (areaCode == area::kInfo) {
        // Information writes need the write-enable key in common 60.
        if (Register(area::kCommon, addr::kWriteEnableKey) != kWriteEnableKey) {
            return false;
        }
        m_memory[slot][address] = lsbFirst;
        return true;
    }
    if (areaCode != area::kCommon) {
        m_memory[slot][address] = lsbFirst;
        return true;
    }
    // Common area: a two-byte register (or one the program does not list) takes
    // its value most significant byte first; a one-byte register is its first byte.
    const SimRegisterDefault* row = FindSimRegister(area::kCommon, address);
    // Value bytes 12 34 56 store 0x1234 in a two-byte register and 0x12 in a one-byte register;
    // the remaining bytes go unused.
    const bool twoBytes = row == nullptr || IsTwoByteRegister(*row);
    const uint32_t number = twoBytes ? ((value[0] << kBitsPerByte) | value[1]) : value[0];
    // With locked set, writing the key itself is refused, so Execute never stores it and
    // information writes stay refused.
    if (address == addr::kWriteEnableKey && number == kWriteEnableKey && m_options.locked) {
        return false;
    }
    // ignoredWrites is indexed by address, and a hit is acknowledged without storing anything.
    if (m_options.ignoredWrites.test(address)) {
        return true;   // acknowledged, the old value stays
    }
    m_memory[slot][address] = number;
    // Writing kDetectRunning to the factory set register reloads the defaults, then shows 1 while
    // factoryPolls reads remain, or 0 at once when there are none.
    if (address == addr::kFactorySet && number == kDetectRunning) {
        LoadRegisterDefaults();
        m_factoryPollsLeft = m_options.factoryPolls;
        m_memory[slot][address] = m_factoryPollsLeft > 0 ? 1 : 0;
    } else if (address == addr::kWhiteSpotDetect && number == kDetectRunning) {
        m_detectPollsLeft = m_options.detectPolls;
        m_memory[slot][address] = m_detectPollsLeft > 0 ? kDetectRunning : m_options.detectResult;
    }
    return true;
}

// Each read of a running factory set or detection uses one poll and returns the value from before
// that poll; the last poll changes the register for the next read. With factoryPolls 2, reads give
// 1, 1 and then 0.
uint32_t CameraSimulator::ReadWithProgress(uint8_t address) {
    auto& common = m_memory[SlotFor(area::kCommon)];
    const uint32_t value = common[address];
    if (address == addr::kFactorySet && value == 1 && m_factoryPollsLeft > 0) {
        if (--m_factoryPollsLeft == 0) {
            common[address] = 0;
        }
    } else if (address == addr::kWhiteSpotDetect && value == kDetectRunning && m_detectPollsLeft > 0) {
        if (--m_detectPollsLeft == 0) {
            common[address] = m_options.detectResult;
        }
    }
    return value;
}

std::string CameraSimulator::ExecuteRead(uint8_t readCode, uint8_t address) {
    // In the defect table, address 2n gives entry n's x and 2n+1 its y, high byte first and then a
    // zero byte; entries at or past the defects option read kDefectEndMark.
    if (readCode == area::kDefectTable) {
        const int entry = address / 2;
        const int selector = address % 2;
        const uint16_t coordinate = entry < m_options.defects ? DefectCoordinate(entry, selector) : kDefectEndMark;
        return HexBytes(ByteOf(coordinate, 1), ByteOf(coordinate, 0), 0);
    }
    const uint8_t areaCode = static_cast<uint8_t>(readCode & ~area::kReadFlag);
    // A read of an area that has no slot replies with six zeros.
    if (SlotFor(areaCode) < 0) {
        return HexBytes(0, 0, 0);
    }
    if (areaCode != area::kCommon) {
        const uint32_t value = Register(areaCode, address);
        // Other areas reply least significant byte first, the order ExecuteWrite stored them in.
        return HexBytes(ByteOf(value, 0), ByteOf(value, 1), ByteOf(value, 2));
    }
    const uint32_t value = ReadWithProgress(address);
    const SimRegisterDefault* row = FindSimRegister(area::kCommon, address);
    // Common two-byte registers (and unlisted ones) reply high byte, low byte, then zero, matching
    // the order the write took them; one-byte registers reply low byte first.
    if (row == nullptr || IsTwoByteRegister(*row)) {
        return HexBytes(ByteOf(value, 1), ByteOf(value, 0), 0);
    }
    return HexBytes(ByteOf(value, 0), ByteOf(value, 1), ByteOf(value, 2));
}

} // namespace sltx::sim
