/*
 * Turns a register name typed by the user into a register index. Both the typed text and each
 * table name go through Normalized and are compared whole, so "Gain_Level", "gain-level" and "GAIN
 * LEVEL" all become "gain level". RegistersNamed collects every match among the rows below
 * reg::kReserved. FindRegisterByName accepts exactly one match and builds an error message for
 * none or several.
 */
#include "cli/RegisterNames.h"

#include <cctype>

#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"

namespace sltx::cli {
namespace {

// Lower case, with every run of blanks, '_' and '-' as one blank, none at the ends.
std::string Normalized(const std::string& text) {
    std::string out;
    bool gap = false;
    for (const char c : text) {
        if (c == ' ' || c == '_' || c == '-' || c == '\t') {
            // gap becomes true only after a character has been written, so leading separators
            // vanish; trailing ones set gap, but no later character emits the blank.
            gap = !out.empty();
            continue;
        }
        if (gap) out += ' ';
        gap = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

std::vector<int> RegistersNamed(const std::string& text) {
    std::vector<int> found;
    const std::string wanted = Normalized(text);
    // Text made only of separators normalizes to empty and matches nothing; it is never compared
    // with the table's names.
    if (wanted.empty()) return found;
    for (int i = 0; i < reg::kReserved; ++i) {
        if (Normalized(GetRegisterName(i)) == wanted) found.push_back(i);
    }
    return found;
}

bool FindRegisterByName(const std::string& text, int& index, std::string& error) {
    const std::vector<int> found = RegistersNamed(text);
    if (found.size() == 1) {
        index = found.front();
        return true;
    }
    if (found.empty()) {
        error = "'" + text + "' is neither a register number (0 to " + std::to_string(reg::kReserved - 1) +
                ") nor a register name ('sltxctl show' and 'read-all' list the names)";
        return false;
    }
    std::string numbers;
    for (size_t i = 0; i < found.size(); ++i) {
        // Joins the matches with commas and "and" before the last; for example, 3, 5 and 9 give
        // "3, 5 and 9", and two matches give "3 and 5".
        numbers += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + std::to_string(found[i]);
    }
    error = "the name '" + text + "' belongs to registers " + numbers + "; give the number";
    return false;
}

} // namespace sltx::cli
