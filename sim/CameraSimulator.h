#pragma once
// The camera's side of the serial control protocol as a byte-in/byte-out state
// machine: feed it the bytes the camera received, send what it returns. It
// holds the camera's register memory (common, DSP, TG, CMOS, DETECT, SPOT and
// information areas, the defect table), runs the factory set and the defect
// detection, and injects the faults its options ask for. No threads, no time:
// the pseudo-terminal program, the Camera Link library and the test fixture
// drive it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/ChaosInjector.h"
#include "sim/SimOptions.h"
#include "sim/SimOutput.h"

namespace sltx::sim {

// Area codes of register commands (write codes; a read adds kReadFlag).
namespace area {
inline constexpr uint8_t kCommon = 0x01;
inline constexpr uint8_t kDsp = 0x02;
inline constexpr uint8_t kTg = 0x03;
inline constexpr uint8_t kCmos = 0x04;
inline constexpr uint8_t kDetect = 0x05;
inline constexpr uint8_t kSpot = 0x06;
inline constexpr uint8_t kInfo = 0x10;
inline constexpr uint8_t kReadFlag = 0x80;
inline constexpr uint8_t kDefectTable = 0x91;   // read only
} // namespace area

// Common-area addresses with a behaviour of their own.
namespace addr {
inline constexpr uint8_t kFactorySet = 0x45;
inline constexpr uint8_t kWhiteSpotDetect = 0x4D;
inline constexpr uint8_t kWriteEnableKey = 0x60;
} // namespace addr

inline constexpr uint32_t kWriteEnableKey = 0x5A3C;
inline constexpr uint16_t kDefectEndMark = 0xFFFF;

struct SimStats {
    int enquiries = 0;        // ENQ bytes received
    int frames = 0;           // frames with a good checksum
    int badChecksums = 0;     // frames NAKed for their checksum
    int replies = 0;          // reply frames sent, repetitions included
    int repetitions = 0;      // replies sent again after a NAK
    // Chaos faults injected, by kind (index: ChaosFault; slot None unused).
    std::array<int, kChaosFaultSlots> chaosFaults{};
};

class CameraSimulator {
public:
    static constexpr int kAddressCount = 256;

    explicit CameraSimulator(SimOptions options = {});

    // Processes received bytes and returns the bytes to send back.
    std::vector<uint8_t> Feed(const uint8_t* bytes, size_t count);
    std::vector<uint8_t> Feed(std::string_view bytes);
    // The same with the pauses the camera makes between them (chaos faults).
    SimOutput FeedTimed(const uint8_t* bytes, size_t count);

    // Start-up contents again, protocol idle, statistics and log cleared, the
    // chaos sequence back at its seed.
    void Reset();

    SimOptions& Options() { return m_options; }
    const SimOptions& Options() const { return m_options; }

    // Register memory by write area code (01..06, 10) and address; values as the
    // camera holds them (a common two-byte register as one 16-bit number).
    uint32_t Register(uint8_t areaCode, uint8_t address) const;
    void SetRegister(uint8_t areaCode, uint8_t address, uint32_t value);

    // Payloads of every frame received with a good checksum, in order.
    const std::vector<std::string>& PayloadLog() const { return m_payloadLog; }
    void ClearPayloadLog() { m_payloadLog.clear(); }
    const SimStats& Stats() const { return m_stats; }

    // True once the stop-after fault has made the camera fall silent.
    bool Stopped() const;

    // Coordinate of defect table entry (selector 0 x, 1 y); deterministic.
    static uint16_t DefectCoordinate(int entry, int selector);
    // STX, payload, ETX and the two checksum digits.
    static std::vector<uint8_t> BuildFrame(std::string_view payload);
    // One's complement of the 8-bit sum of the bytes.
    static uint8_t Checksum(const uint8_t* bytes, size_t count);

private:
    enum class State { Idle, Payload, ChecksumDigits, AwaitReplyAck };
    static constexpr int kAreaSlots = 7;

    void LoadStartupContents();
    void LoadRegisterDefaults();
    void LoadInformation();
    void ProcessByte(uint8_t byte, SimOutput& out);
    void ProcessIdleByte(uint8_t byte, SimOutput& out);
    void AnswerEnquiry(SimOutput& out);
    void FinishFrame(SimOutput& out);
    ChaosFault DrawChaos(ChaosEvent event);
    static bool IsReadCommand(const std::string& payload);
    // Executes a register command; false when the camera refuses it (NAK).
    bool Execute(const std::string& payload, bool& hasReply, std::string& replyData);
    bool ExecuteWrite(uint8_t areaCode, uint8_t address, const uint8_t value[3]);
    std::string ExecuteRead(uint8_t areaCode, uint8_t address);
    uint32_t ReadWithProgress(uint8_t address);
    void SendReply(SimOutput& out, ChaosFault fault = ChaosFault::None);
    static int SlotFor(uint8_t areaCode);

    SimOptions m_options;
    std::array<std::array<uint32_t, kAddressCount>, kAreaSlots> m_memory{};
    int m_factoryPollsLeft = 0;
    int m_detectPollsLeft = 0;

    State m_state = State::Idle;
    bool m_enqAccepted = false;   // an ENQ was acknowledged; frames may follow until one is
    std::string m_frame;          // payload characters of the frame being received
    std::string m_checksumDigits;
    std::string m_replyData;      // six data characters of the reply awaiting ACK

    std::vector<std::string> m_payloadLog;
    SimStats m_stats;
    int m_framesAnswered = 0;
    ChaosInjector m_chaos;
};

} // namespace sltx::sim
