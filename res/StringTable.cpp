/*
 * Builds one constant table of id and text pairs from per-layer include files, and finds entries
 * by a linear search. LoadString, HasString and FormatString sit on that search. StringCount and
 * StringIdAt expose the raw table order.
 */
#include "res/StringTable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace sltx {
namespace {

struct StringEntry {
    int id;
    std::string_view text;
};

// One include file per layer; each line is STR(id, "text").
#define STR(id, text) StringEntry{id, text},
constexpr StringEntry kEntries[] = {
#include "res/strings/app.inc"
#include "res/strings/camera.inc"
#include "res/strings/comm.inc"
#include "res/strings/panel.inc"
#include "res/strings/service.inc"
};
#undef STR

constexpr std::size_t kEntryCount = sizeof(kEntries) / sizeof(kEntries[0]);

// Returns the first entry with the id, so a duplicate of that id later in the table is never
// found.
const StringEntry* Find(int id) {
    const auto* end = kEntries + kEntryCount;
    const auto* it = std::find_if(kEntries, end, [id](const StringEntry& e) { return e.id == id; });
    return it == end ? nullptr : it;
}

} // namespace

std::string_view LoadString(int id) {
    const StringEntry* e = Find(id);
    return e ? e->text : std::string_view{};
}

bool HasString(int id) { return Find(id) != nullptr; }

// Only the two characters "%1" are replaced: "a%1b" with "X" gives "aXb". A lone trailing "%" or
// "%2" is copied as it is.
std::string ReplacePercentOne(std::string_view text, std::string_view arg1) {
    std::string out;
    out.reserve(text.size() + arg1.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '1') {
            out.append(arg1);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// An id missing from the table gives an empty result.
std::string FormatString(int id, std::string_view arg1) { return ReplacePercentOne(LoadString(id), arg1); }

int StringCount() { return static_cast<int>(kEntryCount); }

// There is no range check, so i must lie between 0 and StringCount() - 1.
int StringIdAt(int i) { return kEntries[i].id; }

} // namespace sltx
