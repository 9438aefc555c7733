// Data-file loader: any byte image either loads, and then saves back to the
// very same 312 bytes, or is refused with a reason and leaves the values alone.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "camera/SlDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sltx::SlDataFile::Values values;
    values.fill(0x5A5A5A5A);
    const auto status = sltx::SlDataFile::Decode(data, size, values);
    if (status != sltx::SlDataFile::LoadStatus::Ok) {
        for (int32_t v : values) {
            if (v != 0x5A5A5A5A) std::abort();
        }
        if (size == 0 && status != sltx::SlDataFile::LoadStatus::Empty) std::abort();
        return 0;
    }
    const std::vector<uint8_t> saved = sltx::SlDataFile::Encode(values);
    if (saved.size() != sltx::SlDataFile::kFileSize) std::abort();
    // Only the one header loads, so what loaded is the file's first 312 bytes.
    if (size < saved.size() || std::memcmp(saved.data(), data, saved.size()) != 0) std::abort();
    return 0;
}
