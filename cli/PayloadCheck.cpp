/*
 * Checks a raw payload for send and query, stopping at the first problem. An empty payload is
 * refused first, then any byte outside blank to '~', then a length over kLongestPayload; each case
 * gets its own message.
 */
#include "cli/PayloadCheck.h"

#include <cstdio>

namespace sltx::cli {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

} // namespace

bool CheckPayload(const std::string& payload, std::string& error) {
    if (payload.empty()) {
        error = "the payload is empty; give 1 to 22 printable ASCII characters";
        return false;
    }
    for (size_t i = 0; i < payload.size(); ++i) {
        const auto c = static_cast<unsigned char>(payload[i]);
        if (c < kFirstPrintable || c > kLastPrintable) {
            char byte[8];
            // The bad byte is reported in hex with its one-based position; for example, a tab as
            // the third character gives "character 3 of the payload (byte 0x09)".
            std::snprintf(byte, sizeof byte, "0x%02X", c);
            error = "character " + std::to_string(i + 1) + " of the payload (byte " + byte +
                    ") is not printable ASCII";
            return false;
        }
    }
    // Length is checked after the characters, so a payload that is both too long and holds a bad
    // byte is reported for the byte.
    if (payload.size() > kLongestPayload) {
        error = "the payload has " + std::to_string(payload.size()) + " characters; a message carries at most " +
                std::to_string(kLongestPayload);
        return false;
    }
    return true;
}

} // namespace sltx::cli
