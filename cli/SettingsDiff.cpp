/*
 * Decides which register rows take part in a comparison and lists where two register sets differ.
 * ListedRows and VerifiedRows build RowSet masks, the second from the register table's flags.
 * CompareSettings walks all reg::kCount rows in order and keeps the masked rows whose values
 * differ, and DifferenceLines formats the result.
 */
#include "cli/SettingsDiff.h"

#include "camera/RegisterTable.h"

namespace sltx::cli {
namespace {

constexpr size_t kNameColumn = 30;  // as in the read-all listing
constexpr int kTwoDigits = 10;

} // namespace

RowSet ListedRows() {
    RowSet rows;
    for (int i = 0; i < reg::kCount; ++i) rows.set(static_cast<size_t>(i), IsListedRow(i));
    return rows;
}

RowSet VerifiedRows() {
    RowSet rows;
    for (int i = 0; i < reg::kCount; ++i) {
        const bool written = (g_registerTable[static_cast<size_t>(i)].flags & RF_WRITE_ALL) != 0;
        rows.set(static_cast<size_t>(i), written && i != reg::kFactorySet);
    }
    return rows;
}

std::vector<SettingDifference> CompareSettings(const Settings& first, const Settings& second, const RowSet& rows) {
    std::vector<SettingDifference> out;
    for (int i = 0; i < reg::kCount; ++i) {
        const auto row = static_cast<size_t>(i);
        if (rows.test(row) && first[row] != second[row]) out.push_back({i, first[row], second[row]});
    }
    return out;
}

std::string DifferenceLines(const std::vector<SettingDifference>& differences) {
    std::string out;
    for (const SettingDifference& d : differences) {
        std::string name = GetRegisterName(d.index);
        // A name shorter than 30 characters is padded so the values line up; a longer name is kept
        // whole and pushes its values to the right.
        if (name.size() < kNameColumn) name.append(kNameColumn - name.size(), ' ');
        // An index below 10 gets a leading blank so indices line up on the right: 7 prints as " 7"
        // and 12 as "12".
        out += (d.index < kTwoDigits ? " " : "") + std::to_string(d.index) + "  " + name + " " +
               std::to_string(d.first) + "  " + std::to_string(d.second) + "\n";
    }
    return out;
}

} // namespace sltx::cli
