#pragma once
// The program's string table: every user-visible text, looked up by its
// resource id. Texts are UTF-8 and stored exactly as the camera tool shows
// them, leading and trailing blanks included.

#include <string>
#include <string_view>

namespace sltx {

// Text of a string id; empty when the id is not in the table.
std::string_view LoadString(int id);

// True when the id is in the table.
bool HasString(int id);

// Text of a string id with every "%1" replaced by the argument.
std::string FormatString(int id, std::string_view arg1 = {});

// Replaces every "%1" in a text by the argument.
std::string ReplacePercentOne(std::string_view text, std::string_view arg1);

// Number of entries and the id of entry i (for checks over the whole table).
int StringCount();
int StringIdAt(int i);

} // namespace sltx
