#pragma once
// Fills the "%s" and "%d" places of a panel message, in order, with texts.

#include <initializer_list>
#include <string>
#include <string_view>

namespace sltx::panel {

// Every "%s" or "%d" takes the next argument; places beyond the arguments
// stay as they are; "%%" stands for one "%".
std::string FillPlaces(std::string_view format, std::initializer_list<std::string_view> args);

// The same with the string table's text of an id.
std::string FormatPanelString(int id, std::initializer_list<std::string_view> args);

} // namespace sltx::panel
