#pragma once
// What the manual command's transmission field accepts: printable ASCII
// only, letters turned into upper case, so the bytes sent are exactly the
// characters shown.

#include <string>
#include <string_view>

namespace sltx::manual {

// Keeps the bytes 0x20 to 0x7E and upper-cases a to z; drops everything
// else (control characters and every byte of a multi-byte UTF-8 character).
std::string FilterTransmissionText(std::string_view text);

// Upper-cases ASCII letters only; every other byte stays as it is.
std::string UpperCaseAscii(std::string_view text);

} // namespace sltx::manual
