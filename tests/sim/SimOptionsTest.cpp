// Option parsing shared by sltx-camsim and libclsersim.so.

#include <gtest/gtest.h>

#include "sim/SimOptions.h"

namespace sltx::sim {
namespace {

// Covers both "--opt value" and "--opt=value" (--defects=128), flags without values, and "E" for
// --detect-result, which maps to kDetectError.
TEST(SimOptions, ParsesEveryOptionOfTheCommandLine) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"--model", "SL-TXR900NCK", "--vendor", "ACME", "--serial", "12X34567", "--firmware",
                                 "2104", "--factory-polls", "0", "--detect-polls", "5", "--detect-result", "E",
                                 "--defects=128", "--locked", "--silent", "--nak-enq", "--nak-frame",
                                 "--corrupt-replies", "2", "--non-hex", "--noise", "4", "--short-replies",
                                 "--stop-after", "9", "--pace", "9600", "--reply-gap", "300", "--trace", "--exit-on-stdin-close",
                                 "--init-fails"},
                                o, error))
        << error;
    EXPECT_EQ(o.model, "SL-TXR900NCK");
    EXPECT_EQ(o.vendor, "ACME");
    EXPECT_EQ(o.serial, "12X34567");
    EXPECT_EQ(o.firmware, "2104");
    EXPECT_EQ(o.factoryPolls, 0);
    EXPECT_EQ(o.detectPolls, 5);
    EXPECT_EQ(o.detectResult, kDetectError);
    EXPECT_EQ(o.defects, 128);
    EXPECT_TRUE(o.locked && o.silent && o.nakEnq && o.nakFrame && o.nonHex && o.shortReplies && o.trace &&
                o.exitOnStdinClose && o.initFails);
    EXPECT_EQ(o.corruptReplies, 2);
    EXPECT_EQ(o.noise, 4);
    EXPECT_EQ(o.stopAfter, 9);
    EXPECT_EQ(o.paceBaud, 9600u);
    EXPECT_EQ(o.replyGapUs, 300u);
}

// Each list must be refused with a message. The cases are counts out of range or not numeric (129,
// -1, 3x), a missing value, serials of 6 and 9 characters, a long model, firmware "1.0", a value
// on a flag, an unknown option, a bare word and a non-numeric pace.
TEST(SimOptions, RefusesBadInputWithAMessage) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--defects", "129"}, {"--defects", "-1"}, {"--defects", "3x"}, {"--defects"}, {"--detect-result", "X"},
             {"--serial", "123456"}, {"--serial", "123456789"}, {"--model", "SL-TX900NCK-EXTRA-LONG"},
             {"--firmware", "1.0"}, {"--silent=1"}, {"--colour"}, {"model"}, {"--pace", "fast"}}) {
        SimOptions o;
        std::string error;
        EXPECT_FALSE(ParseSimOptions(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(SimOptions, IgnoredWritesTakeHexadecimalAddressesAndAddUp) {
    SimOptions o;
    std::string error;
    // Repeated options add bits to one set. Addresses are hexadecimal in either letter case, with
    // or without the 0x prefix: 0C, 0x45 and ff set three bits.
    ASSERT_TRUE(ParseSimOptions({"--ignore-writes", "0C", "--ignore-writes=0x45", "--ignore-writes", "ff"}, o, error))
        << error;
    EXPECT_EQ(o.ignoredWrites.count(), 3u);
    EXPECT_TRUE(o.ignoredWrites.test(0x0C) && o.ignoredWrites.test(0x45) && o.ignoredWrites.test(0xFF));
    // Refused values are empty, signed, above 0xFF, a bare prefix or not hex. The error names the
    // option and the set stays empty.
    for (const char* bad : {"", "-1", "100", "0x", "G1", "+5", "0x-1"}) {
        SimOptions untouched;
        EXPECT_FALSE(ParseSimOptions({"--ignore-writes", bad}, untouched, error)) << bad;
        EXPECT_NE(error.find("--ignore-writes"), std::string::npos) << bad;
        EXPECT_TRUE(untouched.ignoredWrites.none()) << bad;
    }
}

// Spaces and tabs separate arguments, and leading or trailing whitespace yields no empty entries.
// Double quotes keep a space inside one argument and are removed.
TEST(SimOptions, SplitsTheEnvironmentStringWithQuotes) {
    EXPECT_EQ(SplitOptionString("  --model SL-TXR900NCK\t--defects 3 "),
              (std::vector<std::string>{"--model", "SL-TXR900NCK", "--defects", "3"}));
    EXPECT_EQ(SplitOptionString("--vendor \"ACME CAMERAS\" --locked"),
              (std::vector<std::string>{"--vendor", "ACME CAMERAS", "--locked"}));
    EXPECT_TRUE(SplitOptionString("").empty());
}

TEST(SimOptions, HelpNamesEveryOption) {
    // The help text must also name the environment variable SLTX_CAMSIM.
    const std::string help = SimOptionsHelp("sltx-camsim");
    for (const char* name : {"--model", "--vendor", "--serial", "--firmware", "--factory-polls", "--detect-polls",
                             "--detect-result", "--defects", "--locked", "--silent", "--nak-enq", "--nak-frame",
                             "--corrupt-replies", "--non-hex", "--noise", "--short-replies", "--stop-after", "--pace",
                             "--trace", "--exit-on-stdin-close", "--init-fails", "--ignore-writes", "--help", "SLTX_CAMSIM"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

// One byte takes ten bit times. At 9600 baud that is 10e6/9600 = 1041.67 µs, which rounds to 1042.
// At 115200 it is 86.8 µs, which rounds to 87. A rate of 0 gives 0.
TEST(SimOptions, ByteTimeCountsTenBitsPerByte) {
    EXPECT_EQ(ByteTimeMicros(0), 0u);
    EXPECT_EQ(ByteTimeMicros(9600), 1042u);
    EXPECT_EQ(ByteTimeMicros(115200), 87u);
}

} // namespace
} // namespace sltx::sim
