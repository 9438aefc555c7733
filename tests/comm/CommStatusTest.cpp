// Status-code rules, the messages the codes stand for, and the order in which
// line-error flags decide the code.

#include <gtest/gtest.h>

#include "comm/CameraConnection.h"

namespace {

TEST(CommStatus, CodeOneKeepsTheInnerCodeAndNeverStoresItself) {
    CommStatus fresh;
    EXPECT_EQ(fresh.SetStatus(1), 0);
    EXPECT_EQ(fresh.m_status, 0);

    CommStatus error;
    EXPECT_EQ(error.SetStatus(7), -7);
    EXPECT_EQ(error.SetStatus(1), -7);
    EXPECT_EQ(error.m_status, 7);
    EXPECT_EQ(error.SetStatus(5), -5);
    EXPECT_EQ(error.m_status, 5);
}

TEST(CommStatus, MessagesAreWrappedAndOutOfRangeCodesReadAsSoftwareError) {
    EXPECT_EQ(CommStatus::StatusMessageFor(28), "ERROR - This should be a software error.");
    EXPECT_EQ(CommStatus::StatusMessageFor(-3), "ERROR - This should be a software error.");
    EXPECT_EQ(CommStatus::StatusMessageFor(26), "ERROR - Illegal message size of transmission data. ");
    EXPECT_EQ(CommStatus::StatusMessageFor(5), "ERROR - Communication time out detected.\nCheck the connection.");
    EXPECT_EQ(CommStatus::StatusMessageFor(27), "ERROR - Too long message received.");
    CommStatus error;
    error.SetStatus(20);
    EXPECT_EQ(error.GetStatusMessage(), "ERROR - Unexpected character received from camera unit.");
}

TEST(CommStatus, FirstLineErrorFlagInTheFixedOrderDecides) {
    struct Case {
        uint32_t flags;
        int32_t code;
    };
    const Case cases[] = {
        {0x0018, 9},  {0x8004, 12}, {0x0000, 5},  {0x0020, 5},  {0x8000, 12}, {0x0010, 9},
        {0x0008, 10}, {0x0400, 11}, {0x0002, 13}, {0x0001, 14}, {0x0004, 15}, {0x0100, 16},
        {0x0800, 17}, {0x0200, 18}, {0x1000, 19}, {0x040A, 10}, {0x0403, 11}, {0x0007, 13},
        {0x0005, 14}, {0x1904, 15}, {0x1A00, 17}, {0x1200, 18},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CameraConnection::StatusFromCommErrors(c.flags), c.code) << std::hex << "flags 0x" << c.flags;
    }
}

} // namespace
