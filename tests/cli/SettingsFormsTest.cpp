// The text forms of a register set without a process: the JSON reader on
// good and bad documents (with the place of each problem), the accepted
// ranges, and the comparison listing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"
#include "cli/DesktopPortSettings.h"
#include "cli/OptionParser.h"
#include "cli/PayloadCheck.h"
#include "cli/RegisterNames.h"
#include "cli/SettingRange.h"
#include "cli/SettingsDiff.h"
#include "cli/SettingsJsonReader.h"
#include "cli/SettingsText.h"

namespace sltx::cli {
namespace {

// Table defaults with a few registers moved, so that a mix-up of rows shows.
Settings SampleSettings() {
    Settings values{};
    // Each row starts from GetDefault with true passed as it stands, before a few rows are moved
    // off it.
    for (int i = 0; i < reg::kCount; ++i) values[static_cast<size_t>(i)] = GetDefault(i, true);
    // 768 is the top of the Gain Level range ("outside 0 to 768" below), so the sample sits on a
    // range edge.
    values[reg::kGainLevel] = 768;
    values[reg::kShutterSpeed] = 9;
    values[reg::kWhiteSpotDetect] = 7;  // a detection that ended in error, as the camera reports it
    values[reg::kFirstCameraInfo] = 0x4E4F;
    return values;
}

// Replaces only the first occurrence of from. A missing from fails the test but still returns json
// unchanged, so the case then runs on the good text.
std::string WithValue(std::string json, const std::string& from, const std::string& to) {
    const size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) json.replace(at, from.size(), to);
    return json;
}

TEST(SettingsJsonReader, ReadsWhatTheJsonFormWritesInAnyLayout) {
    const Settings sample = SampleSettings();
    // The reader must return exactly what the JSON form wrote, row for row.
    const std::string json = SettingsAsJson(sample);
    Settings read{};
    SettingsJsonReader::Error error;
    ASSERT_TRUE(SettingsJsonReader::Read(json, read, error)) << error.line << ":" << error.column << " " << error.message;
    EXPECT_EQ(read, sample);

    // Key order, blanks, a byte-order mark, no names and entries in reverse order.
    std::string reordered = "\xEF\xBB\xBF{ \"registers\" :\r\n[\n";
    // Starting at kCount - 2 leaves out the last index, and the loop writes from there down to 0
    // with a comma after all but index 0; the read must still succeed.
    for (int i = reg::kCount - 2; i >= 0; --i) {
        reordered += "\t{\"value\":" + std::to_string(sample[static_cast<size_t>(i)]) + ",\"index\":" + std::to_string(i) +
                     "}" + (i > 0 ? ",\n" : "\n");
    }
    reordered += "] }  \n";
    Settings again{};
    // Filled with -1 so a row the reader does not write cannot pass by matching a zero in the
    // sample.
    again.fill(-1);
    ASSERT_TRUE(SettingsJsonReader::Read(reordered, again, error)) << error.line << ":" << error.column << " " << error.message;
    EXPECT_EQ(again, sample);  // the reserved row comes out as 0
    EXPECT_EQ(again[reg::kReserved], 0);
}

TEST(SettingsJsonReader, RefusesBadDocumentsNamingThePlaceAndTheRegister) {
    const std::string good = SettingsAsJson(SampleSettings());
    // Line 2 holds register 0, line N+2 register N; the value of register 8 starts in column 47.
    const std::string gainEntry = "{\"index\": 8, \"name\": \"Gain Level\", \"value\": 768}";
    // Each case gives a label, the text, the expected line and column (0 when no place is checked)
    // and a piece of the message. The columns follow from the layout: in "open string" the string
    // runs on to the next quote, through "Gain Level, ", ending at column 37, so the unquoted
    // value at column 38 is refused. The top-level key after `{"format_version": 1, ` starts at
    // column 23, and a format value at column 20.
    const struct {
        const char* what;
        std::string text;
        int line;
        int column;
        const char* message;
    } cases[] = {
        {"empty", "", 1, 1, "no JSON document"},
        {"not an object", "[1, 2]", 1, 1, "expected '{'"},
        {"cut short", good.substr(0, good.find("},\n", good.size() / 2) + 2), 0, 0, "ends where"},
        {"text after the end", good + "x", 74, 1, "after the end of the document"},
        {"missing comma", WithValue(good, "768},", "768}"), 11, 3, "expected ',' or ']'"},
        {"unknown top key", WithValue(good, "\"registers\"", "\"register\""), 1, 23, "unknown key \"register\""},
        {"newer format", WithValue(good, "\"format_version\": 1", "\"format_version\": 2"), 1, 20,
         "the document is of format version 2; this program reads up to version 1"},
        {"format as text", WithValue(good, "\"format_version\": 1", "\"format_version\": \"1\""), 1, 20,
         "\"format_version\" \"1\" is not a version number"},
        {"format twice", WithValue(good, "\"format_version\": 1,", "\"format_version\": 1, \"format_version\": 1,"),
         1, 23, "the key \"format_version\" is given twice"},
        {"unknown entry key", WithValue(good, gainEntry, "{\"index\": 8, \"gain\": 1, \"value\": 768}"), 10, 16,
         "unknown key \"gain\""},
        {"key twice", WithValue(good, gainEntry, "{\"index\": 8, \"value\": 1, \"value\": 768}"), 10, 28,
         "given twice in one register entry"},
        {"missing index", WithValue(good, gainEntry + ",\n", ""), 0, 0, "register 8 \"Gain Level\" is missing"},
        {"duplicate index", WithValue(good, "\"index\": 9,", "\"index\": 8,"), 11, 13,
         "register 8 \"Gain Level\" is given twice (first on line 10)"},
        {"reserved index", WithValue(good, "\"index\": 70,", "\"index\": 71,"), 72, 13, "index 71 is not a register"},
        {"index as text", WithValue(good, "\"index\": 8,", "\"index\": \"8\","), 10, 13, "index \"8\" is not an integer"},
        {"value out of range", WithValue(good, "768}", "769}"), 10, 47, "register 8 \"Gain Level\": value 769 is outside 0 to 768"},
        {"value below range", WithValue(good, "\"index\": 4, \"name\": \"Burst Frame Number\", \"value\": 1",
                                        "\"index\": 4, \"name\": \"Burst Frame Number\", \"value\": 0"),
         6, 55, "value 0 is outside 1 to 65535"},
        {"value as text", WithValue(good, "768}", "\"768\"}"), 10, 47, "value \"768\" is not an integer"},
        {"fraction", WithValue(good, "768}", "7.5}"), 10, 47, "value 7.5 is not an integer"},
        {"huge", WithValue(good, "768}", "123456789012345678901234567890}"), 10, 47, "is outside 0 to 768"},
        {"null", WithValue(good, "768}", "null}"), 10, 47, "value null is not an integer"},
        {"list as value", WithValue(good, "768}", "[768]}"), 10, 47, "not lists or objects"},
        {"no value", WithValue(good, ", \"value\": 768}", "}"), 10, 3, "register 8 \"Gain Level\" has no \"value\""},
        {"leading zero", WithValue(good, "768}", "0768}"), 10, 47, "leading zero"},
        {"open string", WithValue(good, "\"Gain Level\"", "\"Gain Level"), 10, 38, "expected ',' or '}'"},
        {"bad escape", WithValue(good, "\"Gain Level\"", "\"Gain\\q\""), 10, 29, "unknown escape"},
        {"half a character", WithValue(good, "\"Gain Level\"", "\"\\ud800x\""), 10, 25, "half a character"},
        {"control character", WithValue(good, "\"Gain Level\"", "\"Gain\tLevel\""), 10, 29, "control character"},
    };
    for (const auto& c : cases) {
        Settings out{};
        out.fill(-1);
        SettingsJsonReader::Error error;
        EXPECT_FALSE(SettingsJsonReader::Read(c.text, out, error)) << c.what;
        EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": [" << error.message << "]";
        if (c.line != 0) {
            EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
            EXPECT_EQ(error.column, c.column) << c.what << ": " << error.message;
        } else if (std::string(c.what) != "cut short") {
            EXPECT_EQ(error.line, 0) << c.what;
        }
        // The -1 fill shows any failure leaves out untouched, so the reader must not store values
        // while it reads.
        for (int32_t v : out) ASSERT_EQ(v, -1) << c.what << ": values changed although the read failed";
    }
}

TEST(SettingsJsonReader, NamesEveryMissingRegisterUpToAFew) {
    Settings out{};
    SettingsJsonReader::Error error;
    // Only register 0 is given, so registers 1 to 70 are missing: the message names the first
    // eight and counts the other 62.
    EXPECT_FALSE(SettingsJsonReader::Read("{\"registers\": [{\"index\": 0, \"value\": 1}]}", out, error));
    EXPECT_EQ(error.message, "registers 1, 2, 3, 4, 5, 6, 7, 8 and 62 more are missing");
    // An empty object fails on the missing list itself, before any register is named.
    EXPECT_FALSE(SettingsJsonReader::Read("{}", out, error));
    EXPECT_EQ(error.message, "the document has no \"registers\" list");
}

// Written registers are held to the table's range, so that nothing reaches the
// camera cut to its width; read-only ones take what a camera can report.
TEST(SettingRange, WrittenRegistersKeepTheTableRangeReadOnlyOnesTheReplyWidth) {
    for (int i = 0; i < reg::kCount; ++i) {
        const ValueRange range = AcceptedRange(i);
        // For the reserved row only the maximum of 0 is checked; it is never sent.
        if (i == reg::kReserved) {
            EXPECT_EQ(range.maximum, 0);
        } else if (g_registerTable[static_cast<size_t>(i)].flags & RF_WRITE_ALL) {
            EXPECT_EQ(range.minimum, GetMin(i, true)) << i;
            EXPECT_EQ(range.maximum, GetMax(i, true)) << i;
        } else {
            EXPECT_EQ(range.minimum, 0) << i;
            // 0xFFFFFF is the largest 24-bit number, the widest value a reply can hold.
            EXPECT_EQ(range.maximum, 0xFFFFFF) << i;
        }
    }
}

TEST(SettingsDiff, ListsOnlyTheChosenRowsThatDifferInTheListingsColumns) {
    const Settings a = SampleSettings();
    Settings b = a;
    b[reg::kShutterSpeed] = 10;
    b[reg::kGainLevel] = 0;
    b[reg::kFactorySet] = 1;
    RowSet rows;
    rows.set();
    // A set compared with itself yields no difference.
    EXPECT_TRUE(CompareSettings(a, a, rows).empty());
    const std::vector<SettingDifference> all = CompareSettings(a, b, rows);
    ASSERT_EQ(all.size(), 3u);
    // Rows come in register order, each with the first set's value and then the second's.
    EXPECT_EQ(DifferenceLines(all), " 5  Shutter Speed                  9  10\n"
                                    " 8  Gain Level                     768  0\n"
                                    "35  Factory Set                    0  1\n");
    // Taking a row out of the chosen set drops its difference even though the values still differ.
    rows.reset(reg::kFactorySet);
    EXPECT_EQ(CompareSettings(a, b, rows).size(), 2u);
}

TEST(SettingsText, TextFormListsTheReadableRowsLikeReadAll) {
    const std::string text = SettingsAsText(SampleSettings());
    // rfind with position 0 checks for a prefix: the listing must begin with register 0's row.
    EXPECT_EQ(text.rfind(" 0  HD Reset                       1\n", 0), 0u) << text;
    EXPECT_NE(text.find(" 8  Gain Level                     768\n"), std::string::npos) << text;
    EXPECT_NE(text.find("70  Camera Information             0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("(Reserved)"), std::string::npos);
    // 71 lines, one for each register 0 to 70, with the reserved row left out.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 71);
}

TEST(SettingsText, JsonFormCarriesItsFormatVersionAndTheOldFormStillReads) {
    const std::string json = SettingsAsJson(SampleSettings());
    EXPECT_EQ(json.rfind("{\"format_version\": 1, \"registers\": [\n", 0), 0u) << json.substr(0, 60);
    // Documents written before the key existed.
    const std::string old = WithValue(json, "\"format_version\": 1, ", "");
    Settings read{};
    SettingsJsonReader::Error error;
    ASSERT_TRUE(SettingsJsonReader::Read(old, read, error)) << error.message;
    EXPECT_EQ(read, SampleSettings());
}

TEST(SettingsText, MarkedListingFlagsEachValueOutsideItsRange) {
    Settings values = SampleSettings();
    // One value above its range and one below, so both directions are marked.
    values[reg::kGainLevel] = 99999;
    values[reg::kShutterSpeed] = -5;
    const std::string text = SettingsAsMarkedText(values);
    EXPECT_NE(text.find(" 8  Gain Level                     99999  <- outside 0 to 768\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 5  Shutter Speed                  -5  <- outside 0 to 255\n"), std::string::npos) << text;
    // Exactly two markers: every other row of the sample is in range.
    EXPECT_EQ(std::count(text.begin(), text.end(), '<'), 2);
    const std::vector<RangeViolation> violations = OutOfRange(values);
    ASSERT_EQ(violations.size(), 2u);
    // Violations come in register order, so Shutter Speed (5) comes before Gain Level (8) even
    // though gain was changed first.
    EXPECT_EQ(DescribeViolation(violations[0]), "register 5 \"Shutter Speed\" holds -5, outside 0 to 255");
    EXPECT_EQ(DescribeViolation(violations[1]), "register 8 \"Gain Level\" holds 99999, outside 0 to 768");
    EXPECT_TRUE(OutOfRange(SampleSettings()).empty());
    Settings reserved = SampleSettings();
    reserved[reg::kReserved] = 1;  // never sent: no range to keep
    EXPECT_TRUE(OutOfRange(reserved).empty());
}

TEST(SettingsJsonReader, ForceTakesAnyThirtyTwoBitValueButNotTheReservedRow) {
    const std::string json = WithValue(SettingsAsJson(SampleSettings()), "\"value\": 768}", "\"value\": 99999}");
    Settings read{};
    SettingsJsonReader::Error error;
    // With the default check, 99999 is refused as above Gain Level's 768.
    EXPECT_FALSE(SettingsJsonReader::Read(json, read, error));
    // RangeCheck::Anything accepts the same value and stores it as written.
    ASSERT_TRUE(SettingsJsonReader::Read(json, read, error, SettingsJsonReader::RangeCheck::Anything)) << error.message;
    EXPECT_EQ(read[reg::kGainLevel], 99999);
}

TEST(OptionParser, SharedSyntaxOfEveryCommand) {
    // --json is a flag; -o and --format take a value, either as the next argument or after '='.
    constexpr std::array accepted = {AcceptedOption{"--json", false}, AcceptedOption{"-o", true}, AcceptedOption{"--format", true}};
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::vector<std::string> operands;
        std::string output;   // value of -o
        std::string format;   // value of --format
        bool json;
        bool help;
        std::string error;
    } cases[] = {
        {{"a.sl", "--json"}, true, {"a.sl"}, "", "", true, false, ""},
        {{"-o", "x.json", "--format=json"}, true, {}, "x.json", "json", false, false, ""},
        {{"--format", "sl", "-"}, true, {"-"}, "", "sl", false, false, ""},
        {{"--", "--json", "-o"}, true, {"--json", "-o"}, "", "", false, false, ""},
        {{"x", "--help"}, true, {"x"}, "", "", false, true, ""},
        {{"-h"}, true, {}, "", "", false, true, ""},
        {{"--", "--help"}, true, {"--help"}, "", "", false, false, ""},
        {{"--format="}, true, {}, "", "", false, false, ""},
        {{"--json=1"}, false, {}, "", "", false, false, "option --json takes no value"},
        {{"--xml"}, false, {}, "", "", false, false, "unknown option '--xml'"},
        {{"--xml=1"}, false, {}, "", "", false, false, "unknown option '--xml'"},
        {{"-o"}, false, {}, "", "", false, false, "option -o needs a value"},
    };
    for (const auto& c : cases) {
        ParsedOptions parsed;
        std::string error;
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        ASSERT_EQ(OptionParser::Parse(c.args, accepted, parsed, error), c.ok) << joined << error;
        EXPECT_EQ(error, c.error) << joined;
        // For refused arguments only the message is checked.
        if (!c.ok) continue;
        EXPECT_EQ(parsed.operands, c.operands) << joined;
        EXPECT_EQ(parsed.Value("-o").value_or(""), c.output) << joined;
        EXPECT_EQ(parsed.Value("--format").value_or(""), c.format) << joined;
        EXPECT_EQ(parsed.Has("--json"), c.json) << joined;
        EXPECT_EQ(parsed.help, c.help) << joined;
        // AsksForHelp must agree with the parsed help flag in every accepted case.
        EXPECT_EQ(OptionParser::AsksForHelp(c.args), c.help) << joined;
    }
}

TEST(PayloadCheck, OneToTwentyTwoPrintableAsciiCharacters) {
    const struct {
        std::string payload;
        std::string error;  // empty: accepted
    } cases[] = {
        {"01FF8108000000", ""},
        {" ~", ""},
        {std::string(22, 'A'), ""},
        {"", "the payload is empty; give 1 to 22 printable ASCII characters"},
        {std::string(23, 'A'), "the payload has 23 characters; a message carries at most 22"},
        {"\xC3\xA9", "character 1 of the payload (byte 0xC3) is not printable ASCII"},
        {"ab\x7F", "character 3 of the payload (byte 0x7F) is not printable ASCII"},
        {"a\tb", "character 2 of the payload (byte 0x09) is not printable ASCII"},
        {std::string("a\0b", 3), "character 2 of the payload (byte 0x00) is not printable ASCII"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The result is true exactly when no error is expected, and error must then stay empty.
        EXPECT_EQ(CheckPayload(c.payload, error), c.error.empty()) << c.payload;
        EXPECT_EQ(error, c.error) << c.payload;
    }
}

TEST(RegisterNames, NamesMatchInAnyCaseAndRepeatedNamesNeedTheNumber) {
    const struct {
        // "  GAIN__level " and "gain-level" still find register 8: case, hyphens, underscores and
        // surrounding blanks do not matter. A part of a name such as "Gain" finds nothing, and a
        // name shared by several registers is refused with their numbers listed.
        std::string text;
        int index;          // -1: refused
        std::string error;
    } cases[] = {
        {"Gain Level", 8, ""},
        {"gain-level", 8, ""},
        {"  GAIN__level ", 8, ""},
        {"Shutter Speed", -1, "the name 'Shutter Speed' belongs to registers 5 and 7; give the number"},
        {"HD Reset", 0, ""},
        {"Gain", -1, "'Gain' is neither a register number (0 to 70) nor a register name ('sltxctl show' and "
                     "'read-all' list the names)"},
        {"Sub Voltage", -1, "the name 'Sub Voltage' belongs to registers 42, 43, 44, 45, 46 and 47; give the number"},
        {"adjust gain", -1, "the name 'adjust gain' belongs to registers 16 and 17; give the number"},
        {"(Reserved)", -1, "'(Reserved)' is neither a register number (0 to 70) nor a register name ('sltxctl show' "
                           "and 'read-all' list the names)"},
    };
    for (const auto& c : cases) {
        // index is checked only when the lookup succeeds.
        int index = -1;
        std::string error;
        EXPECT_EQ(FindRegisterByName(c.text, index, error), c.index >= 0) << c.text;
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index) << c.text;
        }
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Every name that is not repeated finds its own register.
    for (int i = 0; i < reg::kReserved; ++i) {
        const std::vector<int> named = RegistersNamed(GetRegisterName(i));
        ASSERT_FALSE(named.empty()) << i;
        if (named.size() == 1) {
            EXPECT_EQ(named.front(), i);
        }
    }
}

TEST(DesktopPortSettings, ReadsTheDesktopsIniFileAsQtWritesIt) {
    char path[] = "/tmp/sltx-desktop-settings-XXXXXX";
    // mkstemp creates the file and rewrites the X's in place; the descriptor is closed at once
    // because the ofstream reopens the file by path.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // In this format a space in a key is written as %20, so this is the "COM Port" key. The quoted
    // COM4 value must come back without quotes, and COMx, whose number is not a number, is
    // skipped.
    std::ofstream(path) << "[Settings]\nCOM%20Port=3\n\n[Ports]\nCOM3=/dev/serial/by-id/usb-FTDI_x-if00-port0\n"
                           "COM4=\"tcp://192.0.2.1:3001\"\nCOM11=/dev/ttyX\nCOMx=/dev/ttyY\n\n[Other]\nCOM5=/dev/ttyZ\n";
    const DesktopPortSettings settings = DesktopPortSettings::LoadFile(path);
    // Removed before the checks; settings already holds everything read.
    std::remove(path);
    EXPECT_EQ(settings.ComPort(), 3);
    EXPECT_EQ(settings.PortPath(3), "/dev/serial/by-id/usb-FTDI_x-if00-port0");
    EXPECT_EQ(settings.PortPath(4), "tcp://192.0.2.1:3001");
    EXPECT_EQ(settings.PortPath(5), "");   // another section
    EXPECT_EQ(settings.PortPath(11), "");  // beyond COM 10
    // A missing file yields port 0 rather than an error.
    EXPECT_EQ(DesktopPortSettings::LoadFile("/nonexistent/x.conf").ComPort(), 0);
}

} // namespace
} // namespace sltx::cli
