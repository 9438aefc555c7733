/*
 * Decodes the camera-information registers into vendor, model, serial number and version text.
 * Each register holds two characters, low byte first. Callers supply the register values through a
 * function, and the RegisterValues overload reads them through GetValue.
 */
#include "camera/CameraInfo.h"

#include "camera/RegisterValues.h"
#include "camera/RegisterIndex.h"

namespace sltx {
namespace {

constexpr int kNameWords = 8;                                         // 16 characters at most
constexpr int kVendorFirst = reg::kFirstCameraInfo;                   // 48 to 55
constexpr int kModelFirst = kVendorFirst + kNameWords;                // 56 to 63
constexpr int kSerialFirst = kModelFirst + kNameWords;                // 64 to 67
constexpr int kSerialPairWords = 3;                                   // 64, 65, 66: two characters each
constexpr int kSerialLast = kSerialFirst + kSerialPairWords;          // 67: seventh and maybe eighth
constexpr int kVersionFirst = kSerialLast + 1;                        // 68, 69
constexpr int kVersionChars = 4;
static_assert(kVersionFirst + 1 == reg::kFirstCameraInfo + reg::kCameraInfoCount - 1,
              "the version takes the last two camera-information registers");
constexpr unsigned kByteMask = 0xFF;
constexpr unsigned kBitsPerByte = 8;

struct CharPair {
    char low;
    char high;
};

// The value 0x3231 splits into low '1' and high '2'; bits above the second byte are ignored.
CharPair Split(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return {static_cast<char>(v & kByteMask), static_cast<char>((v >> kBitsPerByte) & kByteMask)};
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A name ends at its first zero byte.
std::string DecodeName(const std::function<int32_t(int)>& valueOf, int first) {
    std::string name;
    for (int i = first; i < first + kNameWords; ++i) {
        const CharPair p = Split(valueOf(i));
        // A zero in either byte ends the name, so a 16-character name fills all eight registers
        // with no terminator.
        if (p.low == 0) break;
        name += p.low;
        if (p.high == 0) break;
        name += p.high;
    }
    return name;
}

// Every serial register contributes, each pair cut at its own first zero byte;
// the last one's high byte is the optional eighth digit.
std::string DecodeSerial(const std::function<int32_t(int)>& valueOf, bool& eightDigits) {
    std::string serial;
    for (int i = kSerialFirst; i < kSerialLast; ++i) {
        const CharPair p = Split(valueOf(i));
        // A zero low byte skips that register rather than ending the serial, and the registers
        // after it still count.
        if (p.low == 0) continue;
        serial += p.low;
        if (p.high != 0) serial += p.high;
    }
    const CharPair last = Split(valueOf(kSerialLast));
    if (last.low != 0) serial += last.low;
    // Registers 64 to 66 give up to six characters and 67 a seventh. The eighth is kept only when
    // it is a digit, and only then is eightDigits set.
    eightDigits = IsAsciiDigit(last.high);
    if (eightDigits) serial += last.high;
    return serial;
}

// "a.b.c.d", ending before the first zero character.
std::string DecodeVersion(const std::function<int32_t(int)>& valueOf) {
    const CharPair first = Split(valueOf(kVersionFirst));
    const CharPair second = Split(valueOf(kVersionFirst + 1));
    // The two version registers give four characters, low byte first in each.
    const char chars[kVersionChars] = {first.low, first.high, second.low, second.high};
    std::string version;
    for (int i = 0; i < kVersionChars; ++i) {
        if (i > 0) version += '.';
        if (chars[i] == 0) break;
        version += chars[i];
    }
    return version;
}

} // namespace

CameraInfo DecodeCameraInfo(const std::function<int32_t(int index)>& valueOf) {
    CameraInfo info;
    info.vendorName = DecodeName(valueOf, kVendorFirst);
    info.modelName = DecodeName(valueOf, kModelFirst);
    info.serialNumber = DecodeSerial(valueOf, info.eightDigits);
    info.version = DecodeVersion(valueOf);
    return info;
}

CameraInfo DecodeCameraInfo(const RegisterValues& values) {
    // The lambda holds a reference to values, so values needs to live only for the length of this
    // call.
    return DecodeCameraInfo([&values](int index) { return values.GetValue(index); });
}

} // namespace sltx
