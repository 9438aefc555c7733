#pragma once
// The camera's serial number as the factory enters it: the entry check, the
// four register values that hold it and the spin control's step.
// Seven characters: all decimal digits. Eight characters: a three-character
// prefix (digits, the third may be X, Y or Z) and a five-digit running number.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sltx::panel {

inline constexpr int kSevenDigitLength = 7;
inline constexpr int kEightDigitLength = 8;
inline constexpr int kFirstSerialRegister = 64;
inline constexpr int kSerialRegisterCount = 4;       // registers 64 to 67, two characters each
inline constexpr int kWriteEnableKey = 0x5A3C;       // register 70 unlocks the information area
inline constexpr int kSerialSpinMax = 9999999;

enum class SerialCheck { Ok, WrongLength, NotDecimal };

int RequiredSerialLength(bool eightDigits);

// Length counts characters (UTF-8 code points), so a non-ASCII character
// gets the decimal-number answer rather than a wrong-length one.
SerialCheck CheckSerialEntry(std::string_view text, bool eightDigits);

// Register values for a checked entry: character 2k in the low byte, 2k + 1 in
// the high byte; a missing eighth character counts as 0.
std::array<int32_t, kSerialRegisterCount> SerialRegisterValues(std::string_view text);

// The decimal value of a text: leading blanks and an optional sign skipped,
// digits up to the first non-digit, 0 without digits. Saturates at the
// 64-bit limits, so a text of any length is safe.
int64_t ReadDecimal(std::string_view text);

// The entry after one spin step (+1 up, -1 down).
std::string StepSerialEntry(std::string_view text, bool eightDigits, int step);

} // namespace sltx::panel
