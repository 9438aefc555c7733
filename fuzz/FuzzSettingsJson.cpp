// Reader of the .json text form of a register set: any text is either
// refused with a place and a reason and leaves the values alone, or read into
// values that lie in their accepted ranges and that the JSON form writes back
// to a text reading to the very same values.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "camera/RegisterIndex.h"
#include "cli/SettingRange.h"
#include "cli/SettingsJsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using sltx::cli::SettingsJsonReader;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sltx::cli::Settings values;
    values.fill(0x5A5A5A5A);
    SettingsJsonReader::Error error;
    if (!SettingsJsonReader::Read(text, values, error)) {
        for (int32_t v : values) {
            if (v != 0x5A5A5A5A) std::abort();
        }
        if (error.message.empty() || error.line < 0 || error.column < 0 || (error.line == 0) != (error.column == 0)) {
            std::abort();
        }
        return 0;
    }
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        const sltx::cli::ValueRange range = sltx::cli::AcceptedRange(i);
        const int32_t v = values[static_cast<size_t>(i)];
        if (v < range.minimum || v > range.maximum) std::abort();
    }
    sltx::cli::Settings again;
    again.fill(0);
    if (!SettingsJsonReader::Read(sltx::cli::SettingsAsJson(values), again, error) || again != values) std::abort();
    return 0;
}
