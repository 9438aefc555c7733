// Serial-number entry: the check, the register values of a checked entry,
// the decimal reader and the spin step take any text without fault; an entry
// that passes has the required length and its values carry its characters.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "panel/SerialNumber.h"

namespace {
void Check(bool condition) {
    if (!condition) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    using namespace sltx::panel;
    const bool eightDigits = (data[0] & 1) != 0;
    const int step = (data[0] & 2) ? 1 : -1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (CheckSerialEntry(text, eightDigits) == SerialCheck::Ok) {
        Check(text.size() == static_cast<size_t>(RequiredSerialLength(eightDigits)));
        const auto values = SerialRegisterValues(text);
        for (size_t i = 0; i < text.size(); ++i) {
            const int32_t v = values[i / 2];
            const char c = static_cast<char>((i % 2 == 0 ? v : v >> 8) & 0xFF);
            Check(c == text[i]);
        }
    }
    ReadDecimal(text);
    const std::string stepped = StepSerialEntry(text, eightDigits, step);
    // A prefix (three characters) and five digits, or seven digits.
    Check(stepped.size() <= text.size() + sltx::panel::kSevenDigitLength);
    return 0;
}
