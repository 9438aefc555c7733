#pragma once
// Holder of the one status code of the camera data object and the messages
// the codes stand for.

#include <cstdint>
#include <string>

// Status codes; a failing operation stores one and returns minus it.
namespace sltx::status {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kKeepInner = 1;        // fail, keeping the code an inner call stored
inline constexpr int32_t kBadPortNumber = 2;
inline constexpr int32_t kPortNotOpen = 3;
inline constexpr int32_t kCannotOpenPort = 4;
inline constexpr int32_t kTimeout = 5;
inline constexpr int32_t kBadByteCount = 6;
inline constexpr int32_t kMissingOverlap = 7;
inline constexpr int32_t kPurgeFailed = 8;
inline constexpr int32_t kBreak = 9;
inline constexpr int32_t kFraming = 10;
inline constexpr int32_t kIoError = 11;
inline constexpr int32_t kModeError = 12;
inline constexpr int32_t kOverrun = 13;
inline constexpr int32_t kReceiveOverflow = 14;
inline constexpr int32_t kParity = 15;
inline constexpr int32_t kTransmitFull = 16;
inline constexpr int32_t kDeviceNotSelected = 17;
inline constexpr int32_t kParallelTimeout = 18;
inline constexpr int32_t kOutOfPaper = 19;
inline constexpr int32_t kUnexpectedChar = 20;
inline constexpr int32_t kBadReplySize = 21;
inline constexpr int32_t kNoStx = 22;
inline constexpr int32_t kNoEtx = 23;
inline constexpr int32_t kNotHex = 24;
inline constexpr int32_t kChecksumMismatch = 25;
inline constexpr int32_t kPayloadTooLong = 26;
inline constexpr int32_t kTooLongReceived = 27;
inline constexpr int32_t kHighest = 27;
} // namespace sltx::status

class CommStatus {
public:
    CommStatus() = default;
    virtual ~CommStatus() = default;

    // Records a failure: any code but 1 is stored. Returns minus the stored code.
    int32_t SetStatus(int32_t code);

    // "ERROR - %1" with the message of the stored code.
    std::string GetStatusMessage() const;

    // "ERROR - %1" with the message of any code; codes outside 0..27 use code 1.
    static std::string StatusMessageFor(int32_t code);

    int32_t m_status = 0;
};
