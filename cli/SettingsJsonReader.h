#pragma once
// Reads a register set from the JSON form that read-all --json prints:
//   {"format_version": 1, "registers": [{"index": 0, "name": "HD Reset", "value": 1}, ...]}
// "format_version" may be missing (documents written before it was added);
// a version above kSettingsFormatVersion is refused.
// Every register 0 to 70 must appear exactly once with an integer value in
// its accepted range (SettingRange.h); "name" is optional and only for
// people, the index decides. Keys may come in any order; any other key is
// refused. The reserved row 71 comes out as 0. Never reads past the text,
// whatever bytes it holds; the first problem ends the read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/SettingsText.h"

namespace sltx::cli {

class SettingsJsonReader {
public:
    struct Error {
        int line = 0;    // 1-based; 0 when the problem has no one place (a missing register)
        int column = 0;  // 1-based, in characters
        std::string message;
    };

    // Register: every value within its register's accepted range.
    // Anything: any 32-bit value (--force).
    enum class RangeCheck { Register, Anything };

    // out is written only when the whole text is good.
    static bool Read(std::string_view text, Settings& out, Error& error, RangeCheck check = RangeCheck::Register);

private:
    // One scalar after a key: its kind, its text as written and where it starts.
    struct Scalar {
        enum class Kind { Integer, Number, String, Literal } kind = Kind::Literal;
        std::string_view lexeme;
        std::string decoded;  // strings only
        int64_t integer = 0;
        bool fits = true;     // integer within int64
        size_t position = 0;
    };
    struct Entry {
        bool hasIndex = false;
        bool hasName = false;
        bool hasValue = false;
        Scalar index;
        Scalar name;
        Scalar value;
        size_t position = 0;
    };

    explicit SettingsJsonReader(std::string_view text) : m_text(text) {}

    bool ReadDocument(Settings& out);
    bool ReadRegisterList(Settings& values);
    bool ReadEntry(Entry& entry);
    bool StoreEntry(const Entry& entry, Settings& values);
    bool ReadFormatVersion();
    bool ReadString(std::string& decoded);
    bool ReadEscape(std::string& decoded);
    bool ReadHex4(uint32_t& code);
    bool ReadScalar(Scalar& scalar);
    bool ReadNumber(Scalar& scalar);
    bool Expect(char c, const char* what);
    void SkipBlanks();
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

    // The line and column of a place in the text.
    Error ErrorAt(size_t position, const std::string& message) const;
    bool FailAt(size_t position, const std::string& message);
    bool FailHere(const std::string& message) { return FailAt(m_pos, message); }
    bool FailUnexpected(const char* expected);

    std::string_view m_text;
    size_t m_pos = 0;
    RangeCheck m_check = RangeCheck::Register;
    Error m_error;
    // Where each index was first given, to name the earlier place of a duplicate.
    std::array<size_t, reg::kCount> m_seenAt{};
    std::array<bool, reg::kCount> m_seen{};
};

} // namespace sltx::cli
