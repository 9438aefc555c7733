#include <gtest/gtest.h>

#include <set>

#include "comm/CommStatus.h"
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

TEST(StatusCodes, RuleOfCodeOneKeepsTheInnerCode) {
    CommStatus e;
    EXPECT_EQ(e.SetStatus(1), 0);
    EXPECT_EQ(e.m_status, 0);
    EXPECT_EQ(e.SetStatus(7), -7);
    EXPECT_EQ(e.SetStatus(1), -7);
    EXPECT_EQ(e.m_status, 7);
}

TEST(StatusCodes, MessagesAreWrappedAndOutOfRangeCodesFallBack) {
    const std::string software = "ERROR - This should be a software error.";
    EXPECT_EQ(CommStatus::StatusMessageFor(28), software);
    EXPECT_EQ(CommStatus::StatusMessageFor(-3), software);
    EXPECT_EQ(CommStatus::StatusMessageFor(26), "ERROR - Illegal message size of transmission data. ");
    EXPECT_EQ(CommStatus::StatusMessageFor(5), "ERROR - Communication time out detected.\nCheck the connection.");
    EXPECT_EQ(CommStatus::StatusMessageFor(27), "ERROR - Too long message received.");
    for (int code = 0; code <= sltx::status::kHighest; ++code) {
        EXPECT_NE(CommStatus::StatusMessageFor(code), "ERROR - ") << "code " << code << " has no text";
    }
}

} // namespace
