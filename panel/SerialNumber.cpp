/*
 * Validates a factory serial entry, packs it into four 16-bit register values and steps it for the
 * spin control. Length is counted in UTF-8 characters through CharacterStarts. ReadDecimal parses
 * with saturation, and StepSerialEntry builds on it, replacing an out-of-range result with zeros.
 */
#include "panel/SerialNumber.h"

#include <cstdio>
#include <limits>
#include <vector>

namespace sltx::panel {
namespace {

constexpr std::size_t kPrefixLength = 3;
constexpr std::size_t kRunningLength = 5;
constexpr std::size_t kLetterPosition = 2;   // the prefix's third character
constexpr int64_t kRunningMax = 99999;
constexpr int kBitsPerCharacter = 8;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Byte offsets at which the UTF-8 characters of a text begin.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // ASCII bytes and lead bytes each begin a character; bytes of the form 10xxxxxx continue
        // the previous one, so a two-byte character gives one start.
        if ((byte & 0xC0) != 0x80) starts.push_back(i);   // not a continuation byte
    }
    return starts;
}

std::string Printf(const char* format, auto... args) {
    char buffer[32];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n < 0 ? std::string{} : std::string(buffer);
}

} // namespace

int RequiredSerialLength(bool eightDigits) { return eightDigits ? kEightDigitLength : kSevenDigitLength; }

SerialCheck CheckSerialEntry(std::string_view text, bool eightDigits) {
    const auto starts = CharacterStarts(text);
    // Length is checked first, so a text of the wrong length that also holds a letter reports
    // wrong length, not non-decimal.
    if (starts.size() != static_cast<std::size_t>(RequiredSerialLength(eightDigits))) return SerialCheck::WrongLength;
    // Same number of characters as bytes: anything non-ASCII fails below.
    if (starts.size() != text.size()) return SerialCheck::NotDecimal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsAsciiDigit(c)) continue;
        // Only the eight-character form allows X, Y or Z, and only at index 2: "12X34567" passes,
        // "1X234567" fails.
        if (eightDigits && i == kLetterPosition && (c == 'X' || c == 'Y' || c == 'Z')) continue;
        return SerialCheck::NotDecimal;
    }
    return SerialCheck::Ok;
}

std::array<int32_t, kSerialRegisterCount> SerialRegisterValues(std::string_view text) {
    std::array<int32_t, kSerialRegisterCount> values{};
    auto at = [text](std::size_t i) -> int32_t {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    };
    // For "1234567", value 0 is '1' (0x31) | '2' (0x32) << 8 = 0x3231, and value 3 is '7' | 0 =
    // 0x37, since the missing eighth character counts as 0.
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = at(2 * k) | (at(2 * k + 1) << kBitsPerCharacter);
    return values;
}

int64_t ReadDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Stops before value * 10 + digit could pass the 64-bit maximum; a negative text then
        // returns the minimum.
        if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string StepSerialEntry(std::string_view text, bool eightDigits, int step) {
    // Saturating add: the limits already lie far outside either range.
    auto add = [step](int64_t v) {
        if (step > 0 && v == std::numeric_limits<int64_t>::max()) return v;
        if (step < 0 && v == std::numeric_limits<int64_t>::min()) return v;
        return v + step;
    };
    if (eightDigits) {
        // Prefix and running number by characters, so a multi-byte character is never cut.
        const auto starts = CharacterStarts(text);
        const std::size_t count = starts.size();
        // With three characters or fewer, the whole text is the prefix; with five or fewer, the
        // running number is read from the start of the text.
        const std::size_t prefixEnd = count > kPrefixLength ? starts[kPrefixLength] : text.size();
        const std::size_t runningBegin = count > kRunningLength ? starts[count - kRunningLength] : 0;
        const std::string prefix(text.substr(0, prefixEnd));
        const int64_t running = add(ReadDecimal(text.substr(runningBegin)));
        // "12X00041" stepped up gives prefix "12X" and running number 41 + 1 = 42, so "12X00042".
        // Stepping 99999 up or 00000 down leaves the range and gives the prefix plus "00000".
        if (running >= 0 && running <= kRunningMax) return prefix + Printf("%05lld", static_cast<long long>(running));
        return prefix + "00000";
    }
    const int64_t number = add(ReadDecimal(text));
    // "0009999" stepped up gives "0010000"; 9999999 stepped up gives "0000000".
    if (number >= 0 && number <= kSerialSpinMax) return Printf("%07lld", static_cast<long long>(number));
    return Printf("%07d", 0);
}

} // namespace sltx::panel
