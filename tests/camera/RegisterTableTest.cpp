#include <gtest/gtest.h>

#include "camera/RegisterTable.h"

namespace {

int CountRows(uint8_t flag) {
    int n = 0;
    for (const RegisterEntry& e : g_registerTable) n += (e.flags & flag) ? 1 : 0;
    return n;
}

// Width of a register command value: two bytes when the range needs bits 8 to 15.
int WidthOf(int index) {
    const auto highByte = [](int32_t v) { return (static_cast<uint32_t>(v) >> 8) & 0xFF; };
    return (highByte(GetMin(index, false)) || highByte(GetMax(index, false))) ? 2 : 1;
}

TEST(RegisterTable, WriteAllAndReadFlagCounts) {
    EXPECT_EQ(CountRows(RF_WRITE_ALL), 36);
    EXPECT_EQ(CountRows(RF_READ), 71);
    std::vector<int> writeAll;
    for (int i = 0; i < sltx::reg::kCount; ++i)
        if (g_registerTable[i].flags & RF_WRITE_ALL) writeAll.push_back(i);
    std::vector<int> expected;
    for (int i = 0; i <= 15; ++i) expected.push_back(i);
    for (int i = 18; i <= 35; ++i) expected.push_back(i);
    expected.push_back(40);
    expected.push_back(41);
    EXPECT_EQ(writeAll, expected);
    EXPECT_EQ(g_registerTable[sltx::reg::kReserved].flags, 0);
}

TEST(RegisterTable, DisplayNamesOfSharedAndSingleRows) {
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {5, "Shutter Speed"},       {7, "Shutter Speed"},       {4, "Burst Frame Number"},
        {6, "Burst Frame Number"},  {16, "Adjust Gain"},        {17, "Adjust Gain"},
        {37, "White Spot Detect Threshlevel"}, {39, "White Spot Detect Threshlevel"},
        {38, "White Spot Detect"},  {40, "Test Patarn"},        {48, "Camera Information"},
        {70, "Camera Information"}, {71, "(Reserved)"},         {0, "HD Reset"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetRegisterName(c.index), c.name) << "index " << c.index;
    for (int i = 0; i < sltx::reg::kCount; ++i) EXPECT_FALSE(GetRegisterName(i).empty()) << "index " << i;
}

TEST(RegisterTable, RangesDefaultsAndCommandWidths) {
    const struct {
        int index, defaultValue, minimum, maximum, width;
    } cases[] = {
        {16, 40, 0, 255, 1},   {17, 300, 0, 1023, 2}, {8, 0, 0, 768, 2},    {10, 4359, 0, 65535, 2},
        {20, 1088, 1, 1088, 2}, {19, 1, 1, 1088, 2},  {45, 109, 102, 115, 1}, {71, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDefault(c.index, true), c.defaultValue) << "index " << c.index;
        EXPECT_EQ(GetMin(c.index, true), c.minimum) << "index " << c.index;
        EXPECT_EQ(GetMax(c.index, true), c.maximum) << "index " << c.index;
        EXPECT_EQ(WidthOf(c.index), c.width) << "index " << c.index;
    }
    int twoByteRows = 0;
    for (int i = 0; i < sltx::reg::kCount; ++i) twoByteRows += WidthOf(i) == 2 ? 1 : 0;
    // 4, 7, 8, 10, 17, 19 to 34 and the 23 information/key words 48 to 70.
    EXPECT_EQ(twoByteRows, 5 + 16 + 23);
}

TEST(RegisterTable, AreasAddressesAndIdentityConversions) {
    EXPECT_EQ(g_registerTable[5].writeArea, 0x01);
    EXPECT_EQ(g_registerTable[5].address, 0x08);
    EXPECT_EQ(g_registerTable[48].writeArea, 0x10);
    EXPECT_EQ(g_registerTable[48].readArea, 0x90);
    EXPECT_EQ(g_registerTable[69].address, 0x15);
    EXPECT_EQ(g_registerTable[70].address, 0x60);
    EXPECT_EQ(g_registerTable[35].address, 0x45);
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        for (int32_t v : {-1, 0, 7, 65535, 1 << 20}) {
            EXPECT_EQ(ToCamera(i, v), v);
            EXPECT_EQ(FromCamera(i, v), v);
        }
    }
}

} // namespace
