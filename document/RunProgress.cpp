/*
 * Builds status texts for camera runs by putting a count of total text into a run's format string.
 * The stopped text nests the count in the stopped-after text first.
 */
#include "document/RunProgress.h"

#include "camera/CameraStringIds.h"
#include "res/StringTable.h"

namespace sltx {

std::string CountText(int n, int total) {
    // FormatString fills %1 with n; the loop then replaces each "%2" with total. For example, n 3
    // and total 10 give the count text with 3 and 10.
    const std::string count = FormatString(str::kCountOfTotal, std::to_string(n));
    std::string text;
    // "%2" is the total.
    for (std::size_t i = 0; i < count.size(); ++i) {
        if (count[i] == '%' && i + 1 < count.size() && count[i + 1] == '2') {
            text += std::to_string(total);
            ++i;
        } else {
            text.push_back(count[i]);
        }
    }
    return text;
}

std::string RunProgressText(int textId, int n, int total) { return FormatString(textId, CountText(n, total)); }

std::string RunStoppedText(int textId, int done, int total) {
    // Layered: count, then stopped-after text, then the run's own text.
    return FormatString(textId, FormatString(str::kStoppedAfter, CountText(done, total)));
}

} // namespace sltx
