/*
 * Filters and upper-cases text byte by byte, using ASCII ranges only, with no locale involved.
 */
#include "camera/ManualCommandText.h"

namespace sltx::manual {
namespace {

constexpr char kFirstPrintable = 0x20;
constexpr char kLastPrintable = 0x7E;
constexpr char kCaseOffset = 'a' - 'A';

// Only a to z change; subtracting the case gap turns 'q' into 'Q'.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - kCaseOffset) : c; }

} // namespace

std::string FilterTransmissionText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Bytes from 0x80 up fall outside this range whether char is signed or not, so they are
        // dropped.
        if (c >= kFirstPrintable && c <= kLastPrintable) out.push_back(UpperAscii(c));
    }
    return out;
}

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

} // namespace sltx::manual
