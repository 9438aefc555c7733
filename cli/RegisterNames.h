#pragma once
// Registers named as the read-all listing names them. A name matches without
// regard to case, and a blank, '_' or '-' match each other ("gain-level",
// "Gain_Level"). A name that several registers carry is refused with their
// numbers: those registers are told apart by number only.

#include <string>
#include <vector>

namespace sltx::cli {

// Registers 0 to 70 whose name matches text.
std::vector<int> RegistersNamed(const std::string& text);

// The one register named text; false with a message in error when none or
// several carry the name.
bool FindRegisterByName(const std::string& text, int& index, std::string& error);

} // namespace sltx::cli
