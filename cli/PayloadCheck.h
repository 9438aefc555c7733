#pragma once
// What send and query accept as a raw message: 1 to 22 printable ASCII
// characters (blank to '~'), the most one message frame carries.

#include <string>

namespace sltx::cli {

inline constexpr size_t kLongestPayload = 22;

// False with the reason in error.
bool CheckPayload(const std::string& payload, std::string& error);

} // namespace sltx::cli
