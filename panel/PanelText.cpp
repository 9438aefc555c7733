/*
 * Copies a format string, putting the next text argument in place of each "%s" or "%d";
 * FormatPanelString feeds it a string-table entry.
 */
#include "panel/PanelText.h"

#include "res/StringTable.h"

namespace sltx::panel {

std::string FillPlaces(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const char kind = format[i + 1];
            if (kind == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
            // Once the arguments run out, a place is copied as it is: "%d of %s" with {"7"} gives
            // "7 of %s". A lone trailing "%" is copied too.
            if ((kind == 's' || kind == 'd') && next != args.end()) {
                out.append(*next++);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

std::string FormatPanelString(int id, std::initializer_list<std::string_view> args) {
    return FillPlaces(sltx::LoadString(id), args);
}

} // namespace sltx::panel
