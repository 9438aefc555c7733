#pragma once
// JSON text helpers of the commands that print JSON.

#include <string>

namespace sltx::cli {

// A JSON string literal: quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& text);

} // namespace sltx::cli
