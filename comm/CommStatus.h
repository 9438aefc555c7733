#pragma once
// The camera's status codes, the messages they stand for, and the typed
// results every camera call returns: the code, with the value or count.

#include <cstdint>
#include <string>
#include <utility>

namespace sltx::status {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kSoftwareError = 1;    // a failure that names no cause of its own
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

namespace sltx {

// "ERROR - %1" with the message of a status code; codes outside 0..27 use code 1.
std::string StatusMessageFor(int32_t code);

// How a camera call ended: status code 0, or the code of what failed, with
// the system's reason where one is known (an open that failed).
struct [[nodiscard]] Status {
    int32_t code = status::kOk;
    std::string cause;

    Status() = default;
    Status(int32_t statusCode) : code(statusCode) {}   // NOLINT: a code is a status
    Status(int32_t statusCode, std::string why) : code(statusCode), cause(std::move(why)) {}

    bool Ok() const { return code == status::kOk; }
    bool Failed() const { return code != status::kOk; }
    // "ERROR - ..." as the user sees it.
    std::string Message() const { return StatusMessageFor(code); }
};

// A status with the value of a call that succeeded (or the part it got).
template <typename T>
struct [[nodiscard]] Result {
    Status status;
    T value{};

    Result() = default;
    Result(Status s) : status(std::move(s)) {}   // NOLINT: a failure is a result
    Result(Status s, T v) : status(std::move(s)), value(std::move(v)) {}

    bool Ok() const { return status.Ok(); }
    bool Failed() const { return status.Failed(); }
    int32_t Code() const { return status.code; }
};

} // namespace sltx
