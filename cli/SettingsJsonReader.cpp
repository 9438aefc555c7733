/*
 * Turns a JSON text into a full register set with a hand-written, single-pass parser over a
 * string_view, stopping at the first problem. Read builds a reader, and ReadDocument walks the
 * top-level object, handing "registers" to ReadRegisterList and "format_version" to
 * ReadFormatVersion. Each list element is gathered by ReadEntry into an Entry of raw scalars, then
 * checked and stored by StoreEntry. All steps share the cursor m_pos and the m_seen/m_seenAt
 * tables. Every Fail* call records m_error with its line and column and returns false, which each
 * caller passes straight up.
 */
#include "cli/SettingsJsonReader.h"

#include "camera/RegisterTable.h"
#include "cli/SettingRange.h"

namespace sltx::cli {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kRegistersKey = "registers";
constexpr std::string_view kIndexKey = "index";
constexpr std::string_view kNameKey = "name";
constexpr std::string_view kValueKey = "value";
constexpr size_t kLongestQuotedLexeme = 24;  // longer values are shortened in messages
constexpr int kMissingListed = 8;  // missing indices named in one message
constexpr int kDecimalBase = 10;
constexpr int kHexBase = 16;
// Once the magnitude is above this bound, another decimal digit could overflow int64, so
// ReadNumber stops adding digits and clears fits.
constexpr int64_t kInt64Guard = INT64_MAX / kDecimalBase - 1;
constexpr unsigned char kFirstPrintable = 0x20;
// A byte whose top two bits are 10 continues a UTF-8 sequence; ErrorAt tests bytes with this mask
// and value so each character adds one column.
constexpr unsigned char kUtf8ContinuationMask = 0xC0;
constexpr unsigned char kUtf8Continuation = 0x80;
constexpr uint32_t kHighSurrogateFirst = 0xD800;
constexpr uint32_t kLowSurrogateFirst = 0xDC00;
constexpr uint32_t kLowSurrogateLast = 0xDFFF;
constexpr uint32_t kSurrogateBits = 10;
constexpr uint32_t kSupplementaryFirst = 0x10000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + kDecimalBase;
    if (c >= 'A' && c <= 'F') return c - 'A' + kDecimalBase;
    return -1;
}

// Encodes one code point as UTF-8 in one to four bytes. For example, 0xE9 takes the two-byte
// branch: 0xC0|(0xE9>>6) gives 0xC3, and 0x80|(0xE9&0x3F) gives 0xA9.
void AppendUtf8(std::string& out, uint32_t code) {
    constexpr uint32_t kOneByteLast = 0x7F;
    constexpr uint32_t kTwoBytesLast = 0x7FF;
    constexpr uint32_t kThreeBytesLast = 0xFFFF;
    constexpr uint32_t kSixBits = 0x3F;
    if (code <= kOneByteLast) {
        out += static_cast<char>(code);
    } else if (code <= kTwoBytesLast) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & kSixBits));
    } else if (code <= kThreeBytesLast) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & kSixBits));
        out += static_cast<char>(0x80 | (code & kSixBits));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & kSixBits));
        out += static_cast<char>(0x80 | ((code >> 6) & kSixBits));
        out += static_cast<char>(0x80 | (code & kSixBits));
    }
}

// A value as the file wrote it, short enough for a message; bytes that are
// not printable ASCII are shown as '?'.
std::string Shown(std::string_view lexeme) {
    std::string out;
    for (const char c : lexeme.substr(0, kLongestQuotedLexeme)) {
        const auto u = static_cast<unsigned char>(c);
        out += (u >= kFirstPrintable && u < 0x7F) ? c : '?';
    }
    if (lexeme.size() > kLongestQuotedLexeme) out += "...";
    return out;
}

// Names a register by index and table name in messages, as in register 5 "NAME".
std::string RegisterLabel(int index) {
    return "register " + std::to_string(index) + " \"" + GetRegisterName(index) + "\"";
}

} // namespace

// Uses a fresh reader for each call, so the seen tables and the cursor start empty. On failure out
// is left untouched and only error is filled.
bool SettingsJsonReader::Read(std::string_view text, Settings& out, Error& error, RangeCheck check) {
    SettingsJsonReader reader(text);
    reader.m_check = check;
    if (reader.ReadDocument(out)) return true;
    error = reader.m_error;
    return false;
}

// Counts lines and columns from the start of the text up to position, stopping at the text's end.
// The column counts only bytes that start a UTF-8 character, so a two-byte letter adds one column,
// not two.
SettingsJsonReader::Error SettingsJsonReader::ErrorAt(size_t position, const std::string& message) const {
    Error error{1, 1, message};
    for (size_t i = 0; i < position && i < m_text.size(); ++i) {
        const auto c = static_cast<unsigned char>(m_text[i]);
        if (c == '\n') {
            ++error.line;
            error.column = 1;
        } else if ((c & kUtf8ContinuationMask) != kUtf8Continuation) {
            ++error.column;
        }
    }
    return error;
}

bool SettingsJsonReader::FailAt(size_t position, const std::string& message) {
    m_error = ErrorAt(position, message);
    return false;
}

// Describes the byte at the cursor: a printable ASCII character is quoted, and any other byte is
// given as its decimal number. At the end of the text the message instead says that the text ends.
bool SettingsJsonReader::FailUnexpected(const char* expected) {
    if (AtEnd()) return FailHere(std::string("the text ends where ") + expected + " should follow");
    const auto c = static_cast<unsigned char>(Peek());
    const std::string found = (c >= kFirstPrintable && c < 0x7F) ? std::string("'") + Peek() + "'"
                                                                  : "byte " + std::to_string(c);
    return FailHere(std::string("expected ") + expected + ", found " + found);
}

void SettingsJsonReader::SkipBlanks() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++m_pos;
}

// Skips blanks before comparing. Peek yields '\0' at the end, and the AtEnd test keeps a NUL byte
// in the text from matching c == '\0'.
bool SettingsJsonReader::Expect(char c, const char* what) {
    SkipBlanks();
    if (Peek() != c || AtEnd()) return FailUnexpected(what);
    ++m_pos;
    return true;
}

bool SettingsJsonReader::ReadDocument(Settings& out) {
    // A leading UTF-8 byte order mark is skipped, so the text after it is parsed as if the mark
    // were absent.
    if (m_text.substr(0, kByteOrderMark.size()) == kByteOrderMark) m_pos = kByteOrderMark.size();
    SkipBlanks();
    if (AtEnd()) return FailHere("the file holds no JSON document");
    if (!Expect('{', "'{' (the document is one object with the key \"registers\")")) return false;

    Settings values{};
    bool haveList = false;
    bool haveVersion = false;
    SkipBlanks();
    // An empty object {} is accepted here; it then fails below for lacking a "registers" list.
    if (Peek() == '}' && !AtEnd()) {
        ++m_pos;
    } else {
        while (true) {
            SkipBlanks();
            const size_t keyAt = m_pos;
            std::string key;
            if (!ReadString(key)) return false;
            // Each of the two allowed keys may appear once, in either order. Any other key ends
            // the read at the key's position, with the key shortened by Shown.
            if (key == kFormatVersionKey) {
                if (haveVersion) return FailAt(keyAt, "the key \"" + key + "\" is given twice");
                if (!Expect(':', "':'") || !ReadFormatVersion()) return false;
                haveVersion = true;
            } else if (key == kRegistersKey) {
                if (haveList) return FailAt(keyAt, "the key \"registers\" is given twice");
                if (!Expect(':', "':'")) return false;
                if (!ReadRegisterList(values)) return false;
                haveList = true;
            } else {
                return FailAt(keyAt, "unknown key \"" + Shown(key) + "\"; the document holds only \"" +
                                         std::string(kFormatVersionKey) + "\" and \"registers\"");
            }
            SkipBlanks();
            if (Peek() == ',' && !AtEnd()) {
                ++m_pos;
                continue;
            }
            if (!Expect('}', "',' or '}'")) return false;
            break;
        }
    }
    SkipBlanks();
    if (!AtEnd()) return FailHere("unexpected text after the end of the document");
    if (!haveList) return FailAt(0, "the document has no \"registers\" list");

    // Collects the listed rows that no entry set. Up to kMissingListed of them are named; with 10
    // missing, the message names eight and adds " and 2 more".
    std::string missing;
    int missingCount = 0;
    int firstMissing = -1;
    for (int i = 0; i < reg::kCount; ++i) {
        if (!IsListedRow(i) || m_seen[static_cast<size_t>(i)]) continue;
        if (firstMissing < 0) firstMissing = i;
        if (missingCount < kMissingListed) missing += (missingCount == 0 ? "" : ", ") + std::to_string(i);
        ++missingCount;
    }
    if (missingCount > kMissingListed) missing += " and " + std::to_string(missingCount - kMissingListed) + " more";
    if (missingCount == 1) {
        m_error = {0, 0, RegisterLabel(firstMissing) + " is missing"};
        return false;
    }
    if (missingCount > 1) {
        m_error = {0, 0, "registers " + missing + " are missing"};
        return false;
    }
    // The reserved row is not a listed row, so no entry can set it; it is forced to 0 before the
    // result is copied out.
    values[reg::kReserved] = 0;
    out = values;
    return true;
}

// An empty list [] is syntactically fine; the completeness check in ReadDocument then reports
// every register as missing.
bool SettingsJsonReader::ReadRegisterList(Settings& values) {
    if (!Expect('[', "'[' (the list of registers)")) return false;
    SkipBlanks();
    if (Peek() == ']' && !AtEnd()) {
        ++m_pos;
        return true;
    }
    while (true) {
        Entry entry;
        if (!ReadEntry(entry) || !StoreEntry(entry, values)) return false;
        SkipBlanks();
        if (Peek() == ',' && !AtEnd()) {
            ++m_pos;
            continue;
        }
        return Expect(']', "',' or ']'");
    }
}

bool SettingsJsonReader::ReadEntry(Entry& entry) {
    SkipBlanks();
    entry.position = m_pos;
    if (!Expect('{', "'{' (a register entry)")) return false;
    SkipBlanks();
    if (Peek() == '}' && !AtEnd()) {
        ++m_pos;
        return true;
    }
    while (true) {
        SkipBlanks();
        const size_t keyAt = m_pos;
        std::string key;
        if (!ReadString(key)) return false;
        // present and slot point into the Entry field for the key just read, so the duplicate
        // check and the scalar read below serve all three keys.
        bool* present = nullptr;
        Scalar* slot = nullptr;
        if (key == kIndexKey) {
            present = &entry.hasIndex;
            slot = &entry.index;
        } else if (key == kNameKey) {
            present = &entry.hasName;
            slot = &entry.name;
        } else if (key == kValueKey) {
            present = &entry.hasValue;
            slot = &entry.value;
        } else {
            return FailAt(keyAt, "unknown key \"" + Shown(key) + "\" in a register entry (allowed: index, name, value)");
        }
        if (*present) return FailAt(keyAt, "the key \"" + key + "\" is given twice in one register entry");
        if (!Expect(':', "':'") || !ReadScalar(*slot)) return false;
        *present = true;
        SkipBlanks();
        if (Peek() == ',' && !AtEnd()) {
            ++m_pos;
            continue;
        }
        return Expect('}', "',' or '}'");
    }
}

// Checks run in a fixed order: index given, index an integer, index a listed row, index not seen
// before, name a string, value given, value an integer, value in range. The first check that fails
// decides the message, and nothing is stored before all of them pass.
bool SettingsJsonReader::StoreEntry(const Entry& entry, Settings& values) {
    if (!entry.hasIndex) return FailAt(entry.position, "a register entry without \"index\"");
    const Scalar& index = entry.index;
    if (index.kind != Scalar::Kind::Integer) {
        return FailAt(index.position, "index " + Shown(index.lexeme) + " is not an integer");
    }
    // fits must be checked before the integer value, because an oversized lexeme leaves a
    // truncated magnitude in integer.
    if (!index.fits || index.integer < 0 || index.integer >= reg::kCount || !IsListedRow(static_cast<int>(index.integer))) {
        return FailAt(index.position, "index " + Shown(index.lexeme) + " is not a register of this list (0 to " +
                                          std::to_string(ListedRowCount() - 1) + ")");
    }
    const int i = static_cast<int>(index.integer);
    const auto row = static_cast<size_t>(i);
    // The earlier entry's line comes from the index position saved in m_seenAt, found through
    // ErrorAt with an empty message.
    if (m_seen[row]) {
        const int earlierLine = ErrorAt(m_seenAt[row], {}).line;
        return FailAt(index.position, RegisterLabel(i) + " is given twice (first on line " + std::to_string(earlierLine) + ")");
    }
    if (entry.hasName && entry.name.kind != Scalar::Kind::String) {
        return FailAt(entry.name.position, RegisterLabel(i) + ": the name " + Shown(entry.name.lexeme) + " is not a string");
    }
    if (!entry.hasValue) return FailAt(entry.position, RegisterLabel(i) + " has no \"value\"");
    const Scalar& value = entry.value;
    if (value.kind != Scalar::Kind::Integer) {
        return FailAt(value.position, RegisterLabel(i) + ": value " + Shown(value.lexeme) + " is not an integer");
    }
    // With RangeCheck::Anything the bounds are the int32 limits, which keeps the cast below in
    // range in both modes.
    const ValueRange range = m_check == RangeCheck::Register ? AcceptedRange(i) : ValueRange{INT32_MIN, INT32_MAX};
    if (!value.fits || value.integer < range.minimum || value.integer > range.maximum) {
        return FailAt(value.position, RegisterLabel(i) + ": value " + Shown(value.lexeme) + " is outside " +
                                          std::to_string(range.minimum) + " to " + std::to_string(range.maximum));
    }
    // Marks the row seen only after every check has passed, so a rejected entry never counts as
    // given.
    m_seen[row] = true;
    m_seenAt[row] = index.position;
    values[row] = static_cast<int32_t>(value.integer);
    return true;
}

// Accepts an integer from 1 to kSettingsFormatVersion. Zero, negatives, fractions, strings and
// literals are refused as not a version number, and higher versions are refused with their own
// message.
bool SettingsJsonReader::ReadFormatVersion() {
    SkipBlanks();
    Scalar version;
    if (!ReadScalar(version)) return false;
    if (version.kind != Scalar::Kind::Integer || !version.fits || version.integer < 1) {
        return FailAt(version.position, "\"" + std::string(kFormatVersionKey) + "\" " + Shown(version.lexeme) +
                                            " is not a version number");
    }
    if (version.integer > kSettingsFormatVersion) {
        return FailAt(version.position, "the document is of format version " + Shown(version.lexeme) +
                                            "; this program reads up to version " +
                                            std::to_string(kSettingsFormatVersion));
    }
    return true;
}

// Decodes escapes into decoded and copies every other byte unchanged, including bytes of 0x80 and
// above. Only bytes below 0x20 are refused. An unclosed string is reported at its opening quote.
bool SettingsJsonReader::ReadString(std::string& decoded) {
    SkipBlanks();
    if (Peek() != '"' || AtEnd()) return FailUnexpected("a string in double quotes");
    const size_t start = m_pos++;
    decoded.clear();
    while (true) {
        if (AtEnd()) return FailAt(start, "a string that is never closed");
        const char c = m_text[m_pos];
        if (c == '"') {
            ++m_pos;
            return true;
        }
        if (static_cast<unsigned char>(c) < kFirstPrintable) return FailHere("a control character inside a string");
        if (c == '\\') {
            if (!ReadEscape(decoded)) return false;
            continue;
        }
        decoded += c;
        ++m_pos;
    }
}

// Advances past the backslash and its letter before dispatching, so a simple escape returns with
// the cursor after it. Errors point at the backslash.
bool SettingsJsonReader::ReadEscape(std::string& decoded) {
    const size_t start = m_pos++;  // the backslash
    if (AtEnd()) return FailAt(start, "a string that is never closed");
    const char c = m_text[m_pos++];
    switch (c) {
    case '"': decoded += '"'; return true;
    case '\\': decoded += '\\'; return true;
    case '/': decoded += '/'; return true;
    case 'b': decoded += '\b'; return true;
    case 'f': decoded += '\f'; return true;
    case 'n': decoded += '\n'; return true;
    case 'r': decoded += '\r'; return true;
    case 't': decoded += '\t'; return true;
    case 'u': break;
    default: return FailAt(start, "an unknown escape in a string");
    }
    uint32_t code = 0;
    if (!ReadHex4(code)) return FailAt(start, "\\u needs four hexadecimal digits");
    if (code >= kLowSurrogateFirst && code <= kLowSurrogateLast) return FailAt(start, "a \\u escape that is half a character");
    if (code >= kHighSurrogateFirst && code < kLowSurrogateFirst) {
        uint32_t low = 0;
        if (m_text.substr(m_pos, 2) != "\\u") return FailAt(start, "a \\u escape that is half a character");
        m_pos += 2;
        if (!ReadHex4(low) || low < kLowSurrogateFirst || low > kLowSurrogateLast) {
            return FailAt(start, "a \\u escape that is half a character");
        }
        code = kSupplementaryFirst + (((code - kHighSurrogateFirst) << kSurrogateBits) | (low - kLowSurrogateFirst));
    }
    AppendUtf8(decoded, code);
    return true;
}

// Leaves m_pos unmoved when it fails; the caller reports the error at the backslash.
bool SettingsJsonReader::ReadHex4(uint32_t& code) {
    constexpr size_t kDigits = 4;
    if (m_text.size() - m_pos < kDigits) return false;
    code = 0;
    for (size_t i = 0; i < kDigits; ++i) {
        const int digit = HexDigitValue(m_text[m_pos + i]);
        if (digit < 0) return false;
        code = code * kHexBase + static_cast<uint32_t>(digit);
    }
    m_pos += kDigits;
    return true;
}

// Records where the scalar starts before reading it; StoreEntry and ReadFormatVersion use that
// place for their messages.
bool SettingsJsonReader::ReadScalar(Scalar& scalar) {
    SkipBlanks();
    scalar.position = m_pos;
    const char c = Peek();
    if (AtEnd()) return FailUnexpected("a value");
    if (c == '"') {
        scalar.kind = Scalar::Kind::String;
        if (!ReadString(scalar.decoded)) return false;
        // For strings the lexeme keeps the quotes and escapes as written, while decoded holds the
        // unescaped text.
        scalar.lexeme = m_text.substr(scalar.position, m_pos - scalar.position);
        return true;
    }
    if (c == '-' || IsDigit(c)) return ReadNumber(scalar);
    // Matches true, false and null only by prefix, so a word such as "nullx" is read as null and
    // the leftover text then fails at the next ',' or '}' check.
    for (const std::string_view literal : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
        if (m_text.substr(m_pos, literal.size()) == literal) {
            scalar.kind = Scalar::Kind::Literal;
            scalar.lexeme = literal;
            m_pos += literal.size();
            return true;
        }
    }
    if (c == '{' || c == '[') return FailHere("a register entry holds only numbers and strings, not lists or objects");
    return FailUnexpected("a value");
}

// Follows the JSON number grammar: an optional minus sign, no leading zeros, then an optional
// fraction and exponent. Any fraction or exponent makes the kind Number even when its value is
// whole, so "1.0" and "1e2" are not integers here.
bool SettingsJsonReader::ReadNumber(Scalar& scalar) {
    const size_t start = m_pos;
    bool negative = false;
    if (Peek() == '-') {
        negative = true;
        ++m_pos;
    }
    if (!IsDigit(Peek()) || AtEnd()) return FailUnexpected("a digit");
    // "0" alone and "0.5" are fine; "01" is refused at the zero.
    if (Peek() == '0' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1])) {
        return FailHere("a number with a leading zero");
    }
    int64_t magnitude = 0;
    bool fits = true;
    while (!AtEnd() && IsDigit(Peek())) {
        // The rest of an oversized number is still scanned so the lexeme and the cursor cover all
        // of it; only the accumulation stops.
        if (magnitude > kInt64Guard) fits = false;
        if (fits) magnitude = magnitude * kDecimalBase + (Peek() - '0');
        ++m_pos;
    }
    bool integral = true;
    if (Peek() == '.' && !AtEnd()) {
        integral = false;
        ++m_pos;
        if (!IsDigit(Peek()) || AtEnd()) return FailUnexpected("a digit after the decimal point");
        while (!AtEnd() && IsDigit(Peek())) ++m_pos;
    }
    if ((Peek() == 'e' || Peek() == 'E') && !AtEnd()) {
        integral = false;
        ++m_pos;
        if ((Peek() == '+' || Peek() == '-') && !AtEnd()) ++m_pos;
        if (!IsDigit(Peek()) || AtEnd()) return FailUnexpected("a digit in the exponent");
        while (!AtEnd() && IsDigit(Peek())) ++m_pos;
    }
    scalar.kind = integral ? Scalar::Kind::Integer : Scalar::Kind::Number;
    scalar.lexeme = m_text.substr(start, m_pos - start);
    scalar.fits = fits;
    // For a Number, integer holds only the part before the point; callers check kind before they
    // use it.
    scalar.integer = negative ? -magnitude : magnitude;
    return true;
}

} // namespace sltx::cli
