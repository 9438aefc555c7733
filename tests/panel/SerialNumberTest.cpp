/*
 * Tests the serial-number entry helpers one at a time: the seven-digit and eight-character forms
 * are checked for length before content, packed into register values, stepped by a spin control,
 * and read as decimal with saturation.
 */
#include <gtest/gtest.h>

#include "panel/SerialNumber.h"

namespace sltx::panel {
namespace {

// Length is counted in characters, not bytes. The full-width cases below are longer in bytes than
// the required length, yet they fail as NotDecimal rather than WrongLength. Only an upper-case X,
// Y or Z is accepted in the third place of the eight-character form.
TEST(SerialEntry, CheckedByLengthThenCharacters) {
    struct Case {
        const char* text;
        bool eight;
        SerialCheck result;
    };
    const Case cases[] = {
        {"0012345", false, SerialCheck::Ok},
        {"12X34567", true, SerialCheck::Ok},
        {"00Y00000", true, SerialCheck::Ok},
        {"99Z99999", true, SerialCheck::Ok},
        {"1X234567", true, SerialCheck::NotDecimal},    // the letter in the second place
        {"12x34567", true, SerialCheck::NotDecimal},    // upper case only
        {"12W34567", true, SerialCheck::NotDecimal},
        {"123X4567", true, SerialCheck::NotDecimal},
        {"12X4567", false, SerialCheck::NotDecimal},    // no letter with seven digits
        {"123456 ", false, SerialCheck::NotDecimal},
        {"-123456", false, SerialCheck::NotDecimal},
        {"", true, SerialCheck::WrongLength},
        {"", false, SerialCheck::WrongLength},
        {"12345678", false, SerialCheck::WrongLength},
        {"1234567", true, SerialCheck::WrongLength},
        // A full-width digit is one character, not a decimal digit.
        {"123456\xEF\xBC\x97", false, SerialCheck::NotDecimal},
        {"12\xEF\xBC\xB8" "34567", true, SerialCheck::NotDecimal},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckSerialEntry(c.text, c.eight), c.result) << c.text;
    EXPECT_EQ(RequiredSerialLength(true), 8);
    EXPECT_EQ(RequiredSerialLength(false), 7);
}

// Each value packs two characters, with the first in the low byte. In "12X34567" the pair '1'
// (0x31) and '2' (0x32) gives 0x3231. A seven-character entry leaves a zero high byte in its last
// value, as 0x0035 for the lone '5'.
TEST(SerialEntry, RegisterValuesHoldTwoCharactersLowByteFirst) {
    using V = std::array<int32_t, 4>;
    EXPECT_EQ(SerialRegisterValues("0012345"), (V{0x3030, 0x3231, 0x3433, 0x0035}));
    EXPECT_EQ(SerialRegisterValues("12X34567"), (V{0x3231, 0x3358, 0x3534, 0x3736}));
}

// Stepping up from the maximum wraps to zero, but stepping down from zero stays at zero, and any
// out-of-range number gives zero. In the eight-character form only the number after the first
// three characters changes, so for "1234567" the prefix "123" stays and 34567 + 1 gives
// "12334568".
TEST(SerialEntry, SpinStepsWrapInsideTheirRange) {
    struct Case {
        const char* text;
        bool eight;
        int step;
        const char* result;
    };
    const Case cases[] = {
        {"0000000", false, +1, "0000001"},
        {"0000000", false, -1, "0000000"},
        {"9999999", false, +1, "0000000"},
        {"0000041", false, -1, "0000040"},
        {"  +41abc", false, +1, "0000042"},     // blanks and sign skipped, digits up to a non-digit
        {"abc", false, +1, "0000001"},          // no digits read as 0
        {"", false, -1, "0000000"},
        {"99999999999999999999999999", false, +1, "0000000"},   // beyond 64 bits
        {"-99999999999999999999999999", false, -1, "0000000"},
        {"4294967296", false, +1, "0000000"},   // beyond 32 bits
        {"12X99999", true, +1, "12X00000"},
        {"12X00001", true, -1, "12X00000"},
        {"12X00000", true, -1, "12X00000"},
        {"12X34567", true, +1, "12X34568"},
        {"1234567", true, +1, "12334568"},      // prefix 123, running number from 34567
        {"12", true, +1, "1200013"},            // short text: prefix and number are all of it
        {"", true, +1, "00001"},
        {"AB\xC3\x9C" "00009", true, +1, "AB\xC3\x9C" "00010"},   // a two-byte character stays whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepSerialEntry(c.text, c.eight, c.step), c.result) << c.text << " step " << c.step;
}

// Leading blanks and one sign are skipped, and reading stops at the first non-digit. Values past
// the int64 range are clamped to INT64_MAX or INT64_MIN.
TEST(SerialEntry, ReadDecimalSaturates) {
    EXPECT_EQ(ReadDecimal(" -12x"), -12);
    EXPECT_EQ(ReadDecimal("+"), 0);
    EXPECT_EQ(ReadDecimal("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ReadDecimal("9223372036854775808"), INT64_MAX);
    EXPECT_EQ(ReadDecimal("-9223372036854775809"), INT64_MIN);
}

} // namespace
} // namespace sltx::panel
