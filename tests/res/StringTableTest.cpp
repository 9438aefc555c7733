/*
 * Checks the string table: no id appears twice, %1 substitution replaces every occurrence and
 * leaves a lone percent sign alone, and id 1 loads as an empty string.
 */
#include <gtest/gtest.h>

#include <set>

#include "res/StringTable.h"

namespace {

TEST(StringTable, IdsAreUnique) {
    std::set<int> seen;
    for (int i = 0; i < sltx::StringCount(); ++i) {
        EXPECT_TRUE(seen.insert(sltx::StringIdAt(i)).second) << "string id " << sltx::StringIdAt(i) << " twice";
    }
}

TEST(StringTable, ReplacesEveryPercentOneAndKeepsBlanks) {
    EXPECT_EQ(sltx::ReplacePercentOne("%1 and %1", "x"), "x and x");
    EXPECT_EQ(sltx::ReplacePercentOne("100%", "x"), "100%");
    EXPECT_EQ(sltx::LoadString(57344), " SL-TX(R)700_900NCK");
    EXPECT_TRUE(sltx::LoadString(1).empty());
}

} // namespace
