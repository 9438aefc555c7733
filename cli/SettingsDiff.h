#pragma once
// Register-by-register comparison of two register sets, and its listing:
// one line per register that differs, "index  name  first  second".

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/SettingsText.h"

namespace sltx::cli {

using RowSet = std::bitset<reg::kCount>;

struct SettingDifference {
    int index = 0;
    int32_t first = 0;
    int32_t second = 0;
};

// The rows the text forms carry (every readable register).
RowSet ListedRows();
// The rows a write-all verification reads back: every written one except
// "Factory Set", which goes out as 0 and which the camera clears by itself.
RowSet VerifiedRows();

// The rows in rows where first and second differ, in index order.
std::vector<SettingDifference> CompareSettings(const Settings& first, const Settings& second, const RowSet& rows);
std::string DifferenceLines(const std::vector<SettingDifference>& differences);

} // namespace sltx::cli
