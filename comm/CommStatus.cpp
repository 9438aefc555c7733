/*
 * Turns a status code into the text the user sees: the code indexes a table of message strings,
 * and the chosen message is set into the error wrapper string.
 */
#include "comm/CommStatus.h"

#include <array>

#include "res/StringIds.h"
#include "res/StringTable.h"

namespace sltx {
namespace {

// String id of each status code's message, indexed by the code.
constexpr std::array<int, status::kHighest + 1> kStatusStringIds = {
    62101, 62102, 62103, 62104, 62105, 62106, 62107, 62108, 62109, 62110, 62111, 62112, 62113, 62114,
    62115, 62116, 62117, 62118, 62119, 62120, 62121, 62122, 62123, 62124, 62125, 62126, 62128, 62129,
};

} // namespace

std::string StatusMessageFor(int32_t code) {
    // Negative codes and codes above the highest fall back to the software-error message, which
    // keeps the index within the table; code 40, for example, shows code 1's message.
    if (code < 0 || code > status::kHighest) {
        code = status::kSoftwareError;
    }
    const std::string message = FormatString(kStatusStringIds[static_cast<size_t>(code)]);
    return FormatString(str::kErrorWrapper, message);
}

} // namespace sltx
