// Window-independent logic of the service tools: the register editor's page
// listing and message builders, the defect list text, the threshold scroll
// rule and the manual command's input filter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/StringTable.h"
#include "camera/DefectDetection.h"
#include "camera/DefectList.h"
#include "camera/ManualCommandText.h"
#include "camera/RegisterEditorMessages.h"
#include "camera/ServiceStringIds.h"
#include "service/ThresholdScroll.h"

namespace {

using namespace sltx::editor;
namespace defects = sltx::defects;

// --- register editor ---------------------------------------------------

struct ListingCase {
    Area area;
    // Highest address the area lists. Every address above it on a page must come back as a
    // default, empty RowText.
    int lastListed;
    const char* placeholder;
};

// Walks every area across every page and rebuilds each expected row from the address alone. So the
// test assumes page n starts at n * 32, and that a row is either the two-digit hex address with
// the area's placeholder or blank.
TEST(RegisterEditorPageRows, ListEachAreasAddressesWithItsPlaceholder) {
    const ListingCase cases[] = {
        {Area::Common, 0x7E, "0000"}, {Area::Dsp, 0xFF, "00"},  {Area::Tg, 0xFF, "00"},
        {Area::Cmos, 0x7F, "00"},     {Area::Detect, 0xFF, "00"}, {Area::Info, 0x7F, "0000"},
        {Area::Spot, 0xFF, "00"},
    };
    for (const ListingCase& c : cases) {
        for (int page = 0; page < kPageCount; ++page) {
            const auto rows = PageRows(c.area, PageBase(page));
            for (int k = 0; k < kRowsPerPage; ++k) {
                // For example, Common on page 3 with k = 30 gives 0x7E, which is still listed with
                // "0000". With k = 31 it gives 0x7F, which is past lastListed and must be blank.
                const int address = page * 32 + k;
                char hex[3];
                // Three bytes hold two upper-case hex digits plus the terminator, the same form
                // PageRows is expected to print.
                std::snprintf(hex, sizeof hex, "%02X", address);
                const RowText expected = address <= c.lastListed ? RowText{hex, c.placeholder} : RowText{};
                EXPECT_EQ(rows[static_cast<size_t>(k)], expected)
                    << "area " << static_cast<int>(c.area) << " address " << address;
            }
        }
    }
}

// The 0x60 page is the only Common page where lastListed falls inside. Info (0x7F) and Dsp (0xFF)
// end exactly on their last row, so nothing there is blank.
TEST(RegisterEditorPageRows, CommonPage60LeavesOnlyTheLastRowBlank) {
    const auto rows = PageRows(Area::Common, 0x60);
    EXPECT_EQ(rows[30], (RowText{"7E", "0000"}));
    EXPECT_EQ(rows[31], RowText{});
    EXPECT_EQ(PageRows(Area::Info, 0x60)[31], (RowText{"7F", "0000"}));
    EXPECT_EQ(PageRows(Area::Dsp, 0xE0)[31], (RowText{"FF", "00"}));
}

TEST(RegisterEditorMessages, BuildTheCameraPayloads) {
    // Payload layout as checked here: mode (00 for Fpga, 01 for Eeprom), FF, area code, the
    // address, then the data padded with zeros to six digits. So Dsp "02", "1A" and "3C" become
    // "00FF021A3C0000".
    EXPECT_EQ(BuildWriteMessage(Mode::Fpga, Area::Dsp, "1A", "3C").payload, "00FF021A3C0000");
    EXPECT_EQ(BuildWriteMessage(Mode::Eeprom, Area::Common, "4B", "0001").payload, "01FF014B000100");
    // A read uses the area's read code and sends six zero digits in the data field.
    EXPECT_EQ(BuildReadMessage(Mode::Fpga, Area::Info, "05").payload, "00FF9005000000");
    // The write-enable message is a fixed string, not a BuildResult, so it has no error to check.
    EXPECT_EQ(WriteEnableMessage(), "00FF01605A3C00");
    // Digits go out exactly as typed: no case change, no byte swap.
    EXPECT_EQ(BuildWriteMessage(Mode::Fpga, Area::Info, "0a", "bEeF").payload, "00FF100abEeF00");
}

TEST(RegisterEditorMessages, EveryAreaUsesItsWriteAndReadCode) {
    struct Codes {
        Area area;
        const char* write;
        const char* read;
        const char* data;
    };
    const Codes cases[] = {
        {Area::Common, "01", "81", "1234"}, {Area::Dsp, "02", "82", "12"},   {Area::Tg, "03", "83", "12"},
        {Area::Cmos, "04", "84", "12"},     {Area::Detect, "05", "85", "12"}, {Area::Info, "10", "90", "1234"},
        {Area::Spot, "06", "86", "12"},
    };
    for (const Codes& c : cases) {
        // Pads the data to six digits, so "1234" becomes "123400" and "12" becomes "120000". Each
        // read code is the write code plus 0x80 in hex: 01 becomes 81 and 10 becomes 90.
        const std::string value = std::string(c.data) + std::string(6 - std::string(c.data).size(), '0');
        EXPECT_EQ(BuildWriteMessage(Mode::Eeprom, c.area, "7F", c.data).payload,
                  std::string("01FF") + c.write + "7F" + value);
        EXPECT_EQ(BuildReadMessage(Mode::Eeprom, c.area, "7F").payload, std::string("01FF") + c.read + "7F000000");
    }
}

// An address must be exactly two hex digits. Data must be four hex digits for Common and Info and
// two for the other areas. In the Common "4"/"12" case both fields are wrong, and Address is
// expected, which shows the address is checked first.
TEST(RegisterEditorMessages, RejectBadFieldsAddressFirst) {
    struct Bad {
        Area area;
        const char* address;
        const char* data;
        InputError expected;
    };
    const Bad cases[] = {
        {Area::Dsp, "1", "00", InputError::Address},      {Area::Dsp, "1G", "00", InputError::Address},
        {Area::Dsp, "", "00", InputError::Address},       {Area::Dsp, "123", "00", InputError::Address},
        {Area::Dsp, " 1", "00", InputError::Address},     {Area::Common, "4", "12", InputError::Address},
        {Area::Dsp, "10", "0000", InputError::Data},      {Area::Common, "10", "00", InputError::Data},
        {Area::Info, "10", "12", InputError::Data},       {Area::Spot, "10", "0G", InputError::Data},
        {Area::Common, "10", "", InputError::Data},       {Area::Common, "10", "12 4", InputError::Data},
    };
    for (const Bad& c : cases) {
        const BuildResult r = BuildWriteMessage(Mode::Fpga, c.area, c.address, c.data);
        EXPECT_EQ(r.error, c.expected) << c.address << " / " << c.data;
        // A rejected build must also leave the payload empty, so a caller cannot send half a
        // message.
        EXPECT_TRUE(r.payload.empty());
    }
    // A read has no data field, so only the address rule can fail.
    EXPECT_EQ(BuildReadMessage(Mode::Fpga, Area::Dsp, "G0").error, InputError::Address);
    EXPECT_EQ(BuildReadMessage(Mode::Fpga, Area::Dsp, "0").error, InputError::Address);
}

// Takes the area's width from the front of the reply (four characters for Common and Info, two
// otherwise). It neither validates them nor changes case, as "x?" shows.
TEST(RegisterEditorMessages, DataFromReplyTakesTheAreasDigitsUnchanged) {
    EXPECT_EQ(DataFromReply(Area::Common, "12AB56"), "12AB");
    EXPECT_EQ(DataFromReply(Area::Info, "12ab56"), "12ab");
    EXPECT_EQ(DataFromReply(Area::Dsp, "3C0000"), "3C");
    EXPECT_EQ(DataFromReply(Area::Spot, "x?0000"), "x?");
}

// --- defects ------------------------------------------------------------

TEST(DefectCoordinates, PayloadAddressesXAndYOfEachEntry) {
    // Entry n has X at register 2n and Y at 2n+1, read with code 91. So Y of entry 3 is 07, and
    // entry 127 gives FE and FF.
    EXPECT_EQ(defects::CoordinatePayload(defects::Coordinate::X, 0), "00FF9100000000");
    EXPECT_EQ(defects::CoordinatePayload(defects::Coordinate::Y, 3), "00FF9107000000");
    EXPECT_EQ(defects::CoordinatePayload(defects::Coordinate::X, 127), "00FF91FE000000");
    EXPECT_EQ(defects::CoordinatePayload(defects::Coordinate::Y, 127), "00FF91FF000000");
}

TEST(DefectListFormat, EmptyThreeAndFullTables) {
    // A default, empty table yields no text at all, not even a note.
    EXPECT_EQ(defects::FormatDefectList({}), "");

    defects::DefectTable three;
    // Coordinates are right-aligned to width 4, and the entry number to width 2 after "No.". From
    // entry 100 on, the number pushes the line one character wider, as the full table shows.
    three.points = {{12, 34}, {1234, 5}, {2047, 1087}};
    EXPECT_EQ(defects::FormatDefectList(three),
              "No. 1: x =   12,  y =   34\r\n"
              "No. 2: x = 1234,  y =    5\r\n"
              "No. 3: x = 2047,  y = 1087\r\n");

    defects::DefectTable full;
    for (int i = 0; i < defects::kMaxEntries; ++i) full.points.push_back({i, i});
    const std::string text = defects::FormatDefectList(full);
    std::vector<std::string> lines;
    // Collects only the pieces followed by CRLF, so the count equals the number of terminated
    // lines.
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // 128 lines confirms that kMaxEntries is 128 and that a full table gets no note.
    ASSERT_EQ(lines.size(), 128u);
    EXPECT_EQ(lines[98], "No.99: x =   98,  y =   98");
    EXPECT_EQ(lines[99], "No.100: x =   99,  y =   99");
    EXPECT_EQ(lines[127], "No.128: x =  127,  y =  127");
}

TEST(DefectListFormat, IncompleteTableEndsWithANoteInsteadOfACode) {
    defects::DefectTable cut;
    cut.points = {{1, 2}, {3, 4}};
    // A negative result marks the read as failed. The note carries "3", one past the two entries
    // read, and the code -5 itself must not appear.
    cut.result = -5;
    const std::string text = defects::FormatDefectList(cut);
    EXPECT_EQ(text, "No. 1: x =    1,  y =    2\r\n"
                    "No. 2: x =    3,  y =    4\r\n" +
                        sltx::FormatString(sltx::str::service::kDefectListIncomplete, "3") + "\r\n");
    EXPECT_EQ(text.find("-5"), std::string::npos);
}

// A read that was stopped did not fail: its entries stand without the note.
TEST(DefectListFormat, StoppedTableListsItsEntriesWithoutTheNote) {
    defects::DefectTable stopped;
    stopped.points = {{1, 2}};
    stopped.stopped = true;
    // A stopped table is not complete, yet it is formatted like a finished one.
    EXPECT_FALSE(stopped.complete());
    EXPECT_EQ(defects::FormatDefectList(stopped), "No. 1: x =    1,  y =    2\r\n");
}

TEST(DefectDetectionStatus, MapsEveryValueToItsOutcomeAndMessage) {
    using defects::DetectOutcome;
    EXPECT_EQ(defects::ClassifyDetectStatus(0), DetectOutcome::Finished);
    EXPECT_EQ(defects::ClassifyDetectStatus(1), DetectOutcome::Running);
    EXPECT_EQ(defects::ClassifyDetectStatus(2), DetectOutcome::Overflow);
    // Any value other than 0, 1 and 2 counts as Failed, including negative values and values above
    // 255.
    for (int other : {3, 7, 255, -1, 65535}) EXPECT_EQ(defects::ClassifyDetectStatus(other), DetectOutcome::Failed);
    EXPECT_EQ(sltx::LoadString(defects::DetectMessageId(DetectOutcome::Finished)), "Detect is finished.");
    EXPECT_EQ(sltx::LoadString(defects::DetectMessageId(DetectOutcome::Overflow)), "Number of detect is over.");
    EXPECT_EQ(sltx::LoadString(defects::DetectMessageId(DetectOutcome::Failed)), "Detect error");
    // Running has no message. Id 0 tells the caller there is nothing to show.
    EXPECT_EQ(defects::DetectMessageId(DetectOutcome::Running), 0);
}

TEST(ThresholdScroll, StepsClampAndIgnoredActions) {
    using defects::ScrollAction;
    struct Case {
        ScrollAction action;
        int current, thumb;
        std::optional<int> expected;
    };
    // The range is 0 to 255. A line step is 1 and a page step is 10, both clamped at the ends, so
    // 250 plus a page gives 255. Thumb actions take the thumb value, clamped, so 300 gives 255.
    // Other returns nullopt, meaning the scroll is ignored.
    const Case cases[] = {
        {ScrollAction::PageRight, 250, 250, 255}, {ScrollAction::LineLeft, 0, 0, 0},
        {ScrollAction::LineRight, 254, 254, 255}, {ScrollAction::LineRight, 255, 255, 255},
        {ScrollAction::PageLeft, 5, 5, 0},        {ScrollAction::PageLeft, 100, 100, 90},
        {ScrollAction::ThumbTrack, 10, 77, 77},   {ScrollAction::ThumbPosition, 10, 300, 255},
        {ScrollAction::Other, 10, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defects::ThresholdScrollTarget(c.action, c.current, 0, 255, c.thumb), c.expected)
            << static_cast<int>(c.action) << " at " << c.current;
    }
}

TEST(ThresholdScroll, OpeningAndScrollFormats) {
    // At opening the value is padded to width 2 and followed by a newline. After a scroll it is
    // unpadded, with one space on each side.
    EXPECT_EQ(defects::ThresholdTextAtOpening(5), " 5\n");
    EXPECT_EQ(defects::ThresholdTextAtOpening(123), "123\n");
    EXPECT_EQ(defects::ThresholdTextAfterScroll(5), " 5 ");
    EXPECT_EQ(defects::ThresholdTextAfterScroll(255), " 255 ");
}

// --- manual command -------------------------------------------------------

TEST(ManualCommandText, KeepsPrintableAsciiAndUpperCasesLettersOnly) {
    // Lower-case hex typed by hand goes out upper case.
    EXPECT_EQ(sltx::manual::FilterTransmissionText("01ff01080a0000"), "01FF01080A0000");
    EXPECT_EQ(sltx::manual::FilterTransmissionText("az AZ `{~ !?"), "AZ AZ `{~ !?");
    // Tab, CR, LF, other control bytes and DEL are dropped outright, not replaced with spaces.
    EXPECT_EQ(sltx::manual::FilterTransmissionText("a\tb\r\n\x01\x7f" "c"), "ABC");
    // Every byte of a multi-byte UTF-8 character is above 0x7F, so the whole character disappears.
    EXPECT_EQ(sltx::manual::FilterTransmissionText("x\xC3\xA9y\xEF\xBD\xBAz"), "XYZ");   // é and a katakana
    // UpperCaseAscii alone leaves non-ASCII bytes in place. Only the filter removes them.
    EXPECT_EQ(sltx::manual::UpperCaseAscii("ab\xC3\xA9"), "AB\xC3\xA9");
}

} // namespace
