// Status-code rules, the messages the codes stand for, and the order in which
// line-error flags decide the code.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "comm/CameraConnection.h"

namespace {

// A status is its code alone: code 1 is a failure like any other, and a
// result carries the status of the call that made it next to its value.
TEST(CommStatus, StatusAndResultCarryTheCodeOfTheCall) {
    // A default-constructed Status means success, and success is code 0.
    const sltx::Status ok;
    EXPECT_TRUE(ok.Ok());
    EXPECT_EQ(ok.code, 0);

    // The named constant converts to a Status, and code 1 still reports Failed.
    const sltx::Status software = sltx::status::kSoftwareError;
    EXPECT_TRUE(software.Failed());
    EXPECT_EQ(software.code, 1);

    // The cause text is kept apart from the code: Message() depends on the code alone, so "why"
    // never shows in the user-facing text.
    const sltx::Status overlap(7, "why");
    EXPECT_EQ(overlap.code, 7);
    EXPECT_EQ(overlap.cause, "why");
    EXPECT_EQ(overlap.Message(), sltx::StatusMessageFor(7));

    // A Result built from a bare Status takes that status's code; Code() reads it back.
    const sltx::Result<int32_t> failed = sltx::Status(5);
    EXPECT_TRUE(failed.Failed());
    EXPECT_EQ(failed.Code(), 5);
    // Status first, value second: a successful call that carries its value.
    const sltx::Result<int32_t> read(sltx::Status(), 42);
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(read.value, 42);
}

// Every code's message exactly as the user reads it, blanks included.
TEST(CommStatus, EveryCodeHasItsMessageAndOutOfRangeCodesReadAsSoftwareError) {
    // The array index is the status code, so messages[5] is the time-out text and messages[26] the
    // illegal-size text that an over-long payload produces.
    const char* const messages[] = {
        "OK, No error present!",
        "This should be a software error.",
        "Communication port number invalid.",
        "Communication port not opened.",
        "Can not open communciation port.",
        "Communication time out detected.\nCheck the connection.",
        "Bad chacter size specified in sending/receiving data to the camera unit.",
        "Missing overlap operation for reading/writing data to the specified port.",
        "Purge operation failure for communication port.",
        "Serial line break condition detected.",
        "Framing error detected on camera communication.",
        "Serial communication I/O error.",
        "General software error (?). I do not know the cause.",
        "Character overrun detected on serial communciation.",
        "Receiver buffer full.",
        "Parity error detected in received data.",
        "Transmit buffer full.",
        "Unselected parallel device.",
        "Time out on parallel device.",
        "Paper empty.",
        "Unexpected character received from camera unit.",
        "Bad character size in received packet from camera unit.",
        "No STX character found in received data from camera unit.",
        "No ETX character found in received data.",
        "Invalid character type found in received data from camera unit.",
        "Check sum code mismatched in received data from camera unit.",
        "Illegal message size of transmission data. ",
        "Too long message received.",
    };
    // The table holds 28 entries, so kHighest must be 27. Adding a status code without adding its
    // message here stops the build instead of failing at run time.
    static_assert(std::size(messages) == sltx::status::kHighest + 1);
    for (int code = 0; code <= sltx::status::kHighest; ++code) {
        // Each message is the table text behind the fixed prefix "ERROR - ", compared byte for
        // byte, misspellings included.
        EXPECT_EQ(sltx::StatusMessageFor(code), std::string("ERROR - ") + messages[code]) << "code " << code;
    }
    // Negative codes and codes past kHighest (28 is the first) all fall back to the text of code 1
    // rather than indexing outside the table.
    for (int code : {-3, -1, 28, 1000}) {
        EXPECT_EQ(sltx::StatusMessageFor(code), "ERROR - This should be a software error.") << code;
    }
    // Status::Message goes through the same lookup, so code 20 gives the table's entry 20.
    EXPECT_EQ(sltx::Status(20).Message(), "ERROR - Unexpected character received from camera unit.");
}

TEST(CommStatus, FirstLineErrorFlagInTheFixedOrderDecides) {
    struct Case {
        uint32_t flags;
        int32_t code;
    };
    // No flag, or only the unlisted 0x0020, gives 5, the time-out. Single flags give 9 to 19. The
    // mixed words pin the precedence: 0x0018 gives 9, so 0x0010 beats 0x0008; 0x040A gives 10, so
    // 0x0008 beats 0x0400 and 0x0002; 0x0403 gives 11, 0x0007 gives 13, 0x0005 gives 14; 0x1904
    // gives 15, so 0x0004 beats 0x0100, 0x0800 and 0x1000; 0x1A00 gives 17 and 0x1200 gives 18;
    // 0x8004 gives 12.
    const Case cases[] = {
        {0x0018, 9},  {0x8004, 12}, {0x0000, 5},  {0x0020, 5},  {0x8000, 12}, {0x0010, 9},
        {0x0008, 10}, {0x0400, 11}, {0x0002, 13}, {0x0001, 14}, {0x0004, 15}, {0x0100, 16},
        {0x0800, 17}, {0x0200, 18}, {0x1000, 19}, {0x040A, 10}, {0x0403, 11}, {0x0007, 13},
        {0x0005, 14}, {0x1904, 15}, {0x1A00, 17}, {0x1200, 18},
    };
    for (const Case& c : cases) {
        // Printing the flags in hex makes a failing case easy to match with its row above.
        EXPECT_EQ(CameraConnection::StatusFromCommErrors(c.flags), c.code) << std::hex << "flags 0x" << c.flags;
    }
}

} // namespace
