#include <gtest/gtest.h>

#include <map>

#include "camera/CameraInfo.h"

namespace {

// Registers not named hold 0.
sltx::CameraInfo Decode(const std::map<int, int32_t>& regs) {
    return sltx::DecodeCameraInfo([&regs](int index) {
        const auto it = regs.find(index);
        return it == regs.end() ? 0 : it->second;
    });
}

TEST(DecodeCameraInfo, NamesEndAtTheFirstZeroByte) {
    const struct {
        std::map<int, int32_t> regs;
        std::string vendor, model;
    } cases[] = {
        {{}, "", ""},
        {{{56, 0x4C53}, {57, 0x0058}, {58, 0x4141}}, "", "SLX"},
        {{{56, 0}, {57, 0x4141}}, "", ""},
        {{{48, 0x4F4E}, {49, 0x5652}, {50, 0x4C41}, {51, 0x0045}}, "NORVALE", ""},
        // "SL-TX900NCK": the eleventh character sits alone in a low byte.
        {{{56, 0x4C53}, {57, 0x542D}, {58, 0x3958}, {59, 0x3030}, {60, 0x434E}, {61, 0x004B}}, "", "SL-TX900NCK"},
        // Eight full words give 16 characters and nothing of register 56 leaks into the vendor.
        {{{48, 0x4241}, {49, 0x4443}, {50, 0x4645}, {51, 0x4847}, {52, 0x4A49}, {53, 0x4C4B}, {54, 0x4E4D},
          {55, 0x504F}, {56, 0x5A5A}},
         "ABCDEFGHIJKLMNOP", "ZZ"},
        // A zero high byte ends the name although later registers hold text.
        {{{56, 0x0041}, {57, 0x4242}}, "", "A"},
    };
    for (const auto& c : cases) {
        const sltx::CameraInfo info = Decode(c.regs);
        EXPECT_EQ(info.vendorName, c.vendor);
        EXPECT_EQ(info.modelName, c.model);
    }
}

TEST(DecodeCameraInfo, SerialNumberOfSevenOrEightDigits) {
    const struct {
        std::map<int, int32_t> regs;
        std::string serial;
        bool eightDigits;
    } cases[] = {
        {{{64, 0x3231}, {65, 0x3433}, {66, 0x3635}, {67, 0x3537}}, "12345675", true},
        {{{64, 0x3231}, {65, 0x3433}, {66, 0x3635}, {67, 0x0037}}, "1234567", false},
        {{{64, 0x3231}, {65, 0x3433}, {66, 0x3635}, {67, 0x4137}}, "1234567", false},
        // Each pair is cut at its own zero byte and the next register still counts.
        {{{64, 0x0031}, {65, 0x0000}, {66, 0x3635}, {67, 0x3937}}, "15679", true},
        {{}, "", false},
    };
    for (const auto& c : cases) {
        const sltx::CameraInfo info = Decode(c.regs);
        EXPECT_EQ(info.serialNumber, c.serial);
        EXPECT_EQ(info.eightDigits, c.eightDigits) << c.serial;
    }
}

TEST(DecodeCameraInfo, VersionEndsBeforeTheFirstZeroByte) {
    const struct {
        int32_t r68, r69;
        std::string version;
    } cases[] = {
        {0x3031, 0x3332, "1.0.2.3"},
        {0x3000, 0x3332, ""},
        {0x0031, 0x3332, "1."},
        {0x3031, 0x0032, "1.0.2."},
        {0x3031, 0x3300, "1.0."},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode({{68, c.r68}, {69, c.r69}}).version, c.version);
}

} // namespace
