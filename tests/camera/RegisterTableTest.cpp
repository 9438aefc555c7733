/*
 * Pins the shared register table row by row: which indices carry the write-all and read flags, the
 * display name of all 72 rows, ranges and defaults, the one- or two-byte width a command value
 * needs, write and read areas and addresses, and that ToCamera and FromCamera return their input
 * unchanged. The tests read g_registerTable and its accessors directly, so editing any row fails
 * here with the offending index in the message.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "camera/RegisterTable.h"

namespace {

// Counts rows whose flags share at least one bit with flag, so a mask of several bits counts each
// matching row once.
int CountRows(uint8_t flag) {
    int n = 0;
    for (const RegisterEntry& e : g_registerTable) n += (e.flags & flag) ? 1 : 0;
    return n;
}

// Width of a register command value: two bytes when the range needs bits 8 to 15.
int WidthOf(int index) {
    // The cast to unsigned before the shift keeps the sign bits, so a negative bound such as -1
    // gives 0xFF and needs two bytes; 1088 = 0x0440 gives 0x04, while 255 gives 0 and fits in one
    // byte.
    const auto highByte = [](int32_t v) { return (static_cast<uint32_t>(v) >> 8) & 0xFF; };
    return (highByte(GetMin(index, false)) || highByte(GetMax(index, false))) ? 2 : 1;
}

TEST(RegisterTable, WriteAllAndReadFlagCounts) {
    // 71 readable rows out of 72 leave one row without RF_READ; the check at the end of this test
    // shows it is kReserved, whose flags are all clear.
    EXPECT_EQ(CountRows(RF_WRITE_ALL), 36);
    EXPECT_EQ(CountRows(RF_READ), 71);
    std::vector<int> writeAll;
    for (int i = 0; i < sltx::reg::kCount; ++i)
        if (g_registerTable[i].flags & RF_WRITE_ALL) writeAll.push_back(i);
    // The expected write-all indices number 16 + 18 + 2 = 36, matching the count above; 16, 17, 36
    // to 39 and everything from 42 on are left out.
    std::vector<int> expected;
    for (int i = 0; i <= 15; ++i) expected.push_back(i);
    for (int i = 18; i <= 35; ++i) expected.push_back(i);
    expected.push_back(40);
    expected.push_back(41);
    EXPECT_EQ(writeAll, expected);
    EXPECT_EQ(g_registerTable[sltx::reg::kReserved].flags, 0);
}

// The display name of every row, index 0 to 71, as the status bar and the
// command-line tool show it.
TEST(RegisterTable, DisplayNameOfEveryRow) {
    const char* const names[] = {
        "HD Reset", "Trigger Mode", "Trigger Source", "Output Flash out/VD", "Burst Frame Number",
        "Shutter Speed", "Burst Frame Number", "Shutter Speed", "Gain Level", "Trigger Polarity",
        "Programable Shutter", "Configration", "Accel Output", "Data Bit", "Black Level",
        "Cameralink Clk Frequency", "Adjust Gain", "Adjust Gain", "Partial Scan ON/OFF", "Partial Scan Start",
        "Partial Scan Width", "Partial Scan Start", "Partial Scan Width", "Partial Scan Start",
        "Partial Scan Width", "Partial Scan Start", "Partial Scan Width", "Partial Scan Start",
        "Partial Scan Width", "Partial Scan Start", "Partial Scan Width", "Partial Scan Start",
        "Partial Scan Width", "Partial Scan Start", "Partial Scan Width", "Factory Set",
        "White Spot Correction ON/OFF", "White Spot Detect Threshlevel", "White Spot Detect",
        "White Spot Detect Threshlevel", "Test Patarn", "Flipping H/V", "Sub Voltage", "Sub Voltage",
        "Sub Voltage", "Sub Voltage", "Sub Voltage", "Sub Voltage", "Camera Information", "Camera Information",
        "Camera Information", "Camera Information", "Camera Information", "Camera Information",
        "Camera Information", "Camera Information", "Camera Information", "Camera Information",
        "Camera Information", "Camera Information", "Camera Information", "Camera Information",
        "Camera Information", "Camera Information", "Camera Information", "Camera Information",
        "Camera Information", "Camera Information", "Camera Information", "Camera Information",
        "Camera Information", "(Reserved)",
    };
    // Ties the list length to the register count at compile time, so adding or removing a register
    // stops the build until its name is listed here.
    static_assert(std::size(names) == sltx::reg::kCount);
    for (int i = 0; i < sltx::reg::kCount; ++i) EXPECT_EQ(GetRegisterName(i), names[i]) << "index " << i;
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
        // Worked width: index 17 has maximum 1023 = 0x03FF, whose high byte is 3, so it needs two
        // bytes; index 16 tops out at 255 and fits in one.
        EXPECT_EQ(WidthOf(c.index), c.width) << "index " << c.index;
    }
    int twoByteRows = 0;
    // Walks every row rather than only the sampled cases, so a range change anywhere in the table
    // moves this total.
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
        // The values include a negative and one above 16 bits, to show that both conversions pass
        // any int32 through unchanged for every row.
        for (int32_t v : {-1, 0, 7, 65535, 1 << 20}) {
            EXPECT_EQ(ToCamera(i, v), v);
            EXPECT_EQ(FromCamera(i, v), v);
        }
    }
}

} // namespace
