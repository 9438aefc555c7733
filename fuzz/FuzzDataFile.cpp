// Data-file loader: any byte image either loads, and then saves to 312 bytes
// that load to the same values (the very same bytes when the header came in
// its one-byte length form), or is refused with a reason and leaves the
// values alone.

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
    sltx::SlDataFile::Values reloaded;
    reloaded.fill(0);
    if (sltx::SlDataFile::Decode(saved.data(), saved.size(), reloaded) != sltx::SlDataFile::LoadStatus::Ok ||
        reloaded != values) {
        std::abort();
    }
    // The header may also come in the archive's longer length forms; in the
    // one-byte form what loaded is exactly the file's first 312 bytes.
    if (data[0] == saved[0] && (size < saved.size() || std::memcmp(saved.data(), data, saved.size()) != 0)) {
        std::abort();
    }
    return 0;
}
