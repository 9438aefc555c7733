#pragma once
// The ".sl" data file: a length-prefixed header string "SL-Q90 Data Version1.00"
// and the 72 register values as 32-bit little-endian integers in index order,
// 312 bytes in all. Values go out through ToCamera and come back through
// FromCamera. A save replaces the file atomically; a load checks the whole
// file before it stores any value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "camera/RegisterIndex.h"

class RegisterValues;

namespace sltx {

class SlDataFile {
public:
    static constexpr std::string_view kHeader = "SL-Q90 Data Version1.00";
    static constexpr size_t kValueSize = 4;
    static constexpr size_t kFileSize = 1 + kHeader.size() + reg::kCount * kValueSize;  // 312

    using Values = std::array<int32_t, reg::kCount>;  // in camera form, index order

    enum class LoadStatus {
        Ok,
        Empty,       // 0 bytes: nothing to load, not an error for the user
        Foreign,     // the header string is not this program's
        Truncated,   // ends inside the header string or the 72 values
        Unreadable,  // cannot be opened or read; see error
    };
    struct LoadResult {
        LoadStatus status = LoadStatus::Ok;
        int error = 0;  // errno for Unreadable
    };
    struct SaveResult {
        bool ok = true;
        int error = 0;  // errno of the step that failed
    };

    // The 312 bytes of a file holding these values.
    static std::vector<uint8_t> Encode(const Values& values);
    // Parses a file image; out is written only when the result is Ok.
    static LoadStatus Decode(const uint8_t* data, size_t size, Values& out);

    // Writes the file through a temporary file in the same folder, flushed to
    // disk and renamed over the target: on any failure the old file stays.
    static SaveResult WriteFile(const std::string& path, const Values& values);
    // The same atomic replacement for any file image (the text forms of a register set).
    static SaveResult WriteImage(const std::string& path, const std::vector<uint8_t>& image);
    // Reads and checks a file; out is written only when the result is Ok.
    static LoadResult ReadFile(const std::string& path, Values& out);

    // The same for the stored values: GetValue / SetValue with conversion on.
    // Load stores all 72 values, or none when the file is not complete.
    static SaveResult Save(const std::string& path, const RegisterValues& values);
    static LoadResult Load(const std::string& path, RegisterValues& values);
};

} // namespace sltx
