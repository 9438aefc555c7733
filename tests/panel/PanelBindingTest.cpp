/*
 * Tests the fixed tables and pure functions that tie panel controls to camera registers, with no
 * window or camera involved. Lookups by control ID (FindRadio, FindSlider, FindArea) must find
 * every bound control and test false for any other ID. The tests also cover the label text each
 * slider shows for a value, the order sliders are refreshed in, and the model rule chosen from the
 * model name. They check the scroll arithmetic that turns a scroll action into a new position, and
 * how area 1's start and width are coupled.
 */
#include <gtest/gtest.h>

#include <set>

#include "camera/RegisterTable.h"
#include "panel/ModelRule.h"
#include "panel/PanelBinding.h"
#include "res/StringTable.h"

namespace sltx::panel {
namespace {

TEST(ValueLabelFormats, MatchTheCameraUnits) {
    struct Case {
        int slider;
        int value;
        const char* text;
    };
    // The D cases, and the panel tests' x1.3945 for 101 and x2.9531 for 500, all fit 1 + v/256
    // shown to four decimals; for example 128 gives 1.5 and 768 gives 4.0.
    const Case cases[] = {
        {1046, 0, "16.125 us"},   {1046, 1, "19.35 us"},    // B: (v + 1) x 3.225 + 12.9
        {1035, 0, "0 us"},        {1035, 1, "3.225 us"},    // C: v x 3.225
        {1024, 0, "x1.0000"},     {1024, 128, "x1.5000"},   {1024, 768, "x4.0000"},   // D
        {1028, 127, "127/255"},   {1028, 0, "0/255"},       // E, over 255 although the range ends at 127
        {1057, 1088, " 1088 "},   {1033, 7, " 7 "},         {1112, 2048, " 2048 "},   // A
        {1065, 64, " 64 "},       {1036, 1023, " 1023 "},
        {1046, 99, "335.4 us"},                            // %g drops trailing zeros
    };
    // The slider ID and value are streamed with each failure so the failing row can be identified.
    for (const Case& c : cases) EXPECT_EQ(FormatValueLabel(c.slider, c.value), c.text) << c.slider << " " << c.value;
    // A radio button ID has no value label, so it formats to the empty string.
    EXPECT_EQ(FormatValueLabel(1066, 5), "") << "a radio has no value label";
}

TEST(RadioBinding, ButtonsStandForTheirRegisterValues) {
    struct Case {
        int button, reg, value;
    };
    const Case cases[] = {
        {1066, 1, 0}, {1070, 1, 4},   {1120, 2, 1}, {1116, 9, 1},  {1005, 5, 0},  {1013, 5, 8},
        {1014, 5, 255},  // "VARIABLE" is 255, not 9
        {1193, 12, 9},   {1178, 13, 2}, {1185, 11, 2}, {1214, 15, 1}, {1123, 3, 2}, {1211, 41, 3},
        {1132, 40, 3},   {1023, 18, 8},
    };
    for (const Case& c : cases) {
        // The result is checked for presence before it is dereferenced, so an unbound button stops
        // this iteration instead of crashing.
        const auto r = FindRadio(c.button);
        ASSERT_TRUE(r) << c.button;
        EXPECT_EQ(r->registerIndex, c.reg) << c.button;
        EXPECT_EQ(r->value, c.value) << c.button;
    }
    // Slider IDs and the digit-choice buttons have no radio binding.
    EXPECT_FALSE(FindRadio(1163)) << "digit choice is a panel setting";
    EXPECT_FALSE(FindRadio(1164));
    EXPECT_FALSE(FindRadio(1057));
}

TEST(RadioBinding, EveryGroupValueIsInItsRegisterRangeAndButtonsAreUnique) {
    std::set<int> ids;
    // One ID set is shared by every group and the shutter group, so a button listed in two groups
    // fails the insert check.
    auto check = [&ids](const RadioGroup& g) {
        for (const RadioBinding& b : g.buttons) {
            EXPECT_TRUE(ids.insert(b.buttonId).second) << b.buttonId;
            EXPECT_EQ(b.registerIndex, g.registerIndex) << b.buttonId;
            EXPECT_GE(b.value, GetMin(b.registerIndex, true)) << b.buttonId;
            // The invisible "12bit" stands for a value beyond the register's range.
            if (b.buttonId != 1178) {
                // Button 1178 is exempt from the upper bound only; it must still meet the lower
                // bound.
                EXPECT_LE(b.value, GetMax(b.registerIndex, true)) << b.buttonId;
            }
        }
    };
    for (const RadioGroup& g : RadioGroups()) check(g);
    check(ShutterGroup());
    // 57 is the total number of distinct buttons across all radio groups plus the shutter group.
    EXPECT_EQ(ids.size(), 57u);
}

TEST(SliderBinding, SlidersLabelsAndAreas) {
    const auto burst = FindSlider(1057);
    ASSERT_TRUE(burst);
    EXPECT_EQ(burst->registerIndex, 4);
    EXPECT_EQ(burst->labelId, 1056);
    EXPECT_EQ(burst->format, LabelFormat::A);
    EXPECT_FALSE(burst->vertical);

    const auto gain = FindSlider(1024);
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->registerIndex, 8);
    EXPECT_EQ(gain->format, LabelFormat::D);

    // Area k: start register 17 + 2k, width 18 + 2k.
    for (const AreaBinding& a : Areas()) {
        const auto start = FindSlider(a.startSlider);
        const auto width = FindSlider(a.widthSlider);
        ASSERT_TRUE(start && width);
        EXPECT_EQ(start->registerIndex, 17 + 2 * a.area);
        EXPECT_EQ(width->registerIndex, 18 + 2 * a.area);
        EXPECT_EQ(start->labelId, a.startLabel);
        EXPECT_TRUE(start->vertical && width->vertical);
        // FindArea must map both sliders of a pair back to the same area and mark only the start
        // slider with isStart.
        const auto s = FindArea(a.startSlider);
        const auto w = FindArea(a.widthSlider);
        ASSERT_TRUE(s && w);
        EXPECT_EQ(s->area, a.area);
        EXPECT_TRUE(s->isStart);
        EXPECT_EQ(w->area, a.area);
        EXPECT_FALSE(w->isStart);
    }
    // 1154 is area 3's width slider, used by the panel tests as an enabled control under 3AREA.
    const auto area3width = FindArea(1154);
    ASSERT_TRUE(area3width);
    EXPECT_EQ(area3width->area, 3);
    EXPECT_FALSE(FindArea(1057)) << "horizontal sliders belong to no area";
    EXPECT_FALSE(FindSlider(1163));
    EXPECT_FALSE(FindSlider(1056)) << "a value label is not a slider";
}

// The refresh order is compared register by register: six horizontal sliders, registers 19 to 34
// (16), then eight more, which makes 30.
TEST(SliderBinding, RefreshOrderCoversThirtySlidersOnce) {
    std::vector<int> order;
    for (const SliderBinding& s : Sliders()) order.push_back(s.registerIndex);
    std::vector<int> expected = {8, 14, 10, 4, 7, 6};
    for (int r = 19; r <= 34; ++r) expected.push_back(r);
    for (int r : {16, 17, 42, 43, 44, 45, 46, 47}) expected.push_back(r);
    EXPECT_EQ(order, expected);
}

// The model match is exact, so lower case, a trailing blank, an unknown model or an empty name all
// fall back to the 1088-line rule. lineLimit is always partialScanMax + 1.
TEST(ModelRule, OnlyTheTwo2048LineModelsExactly) {
    struct Case {
        const char* model;
        int max, limit;
        const char* caption;
    };
    const Case cases[] = {
        {"SL-TX900NCK", 2048, 2049, "1/38"}, {"SL-TXR900NCK", 2048, 2049, "1/38"},
        {"", 1088, 1089, "1/70"},            {"sl-tx900nck", 1088, 1089, "1/70"},
        {"SL-TX900NCK ", 1088, 1089, "1/70"}, {"SL-TX700NCK", 1088, 1089, "1/70"},
    };
    for (const Case& c : cases) {
        const ModelRule rule = ModelRuleFor(c.model);
        EXPECT_EQ(rule.partialScanMin, 1) << c.model;
        EXPECT_EQ(rule.partialScanMax, c.max) << c.model;
        EXPECT_EQ(rule.lineLimit, c.limit) << c.model;
        EXPECT_EQ(sltx::LoadString(rule.shutterCaptionId), c.caption) << c.model;
    }
}

} // namespace
} // namespace sltx::panel

#include "panel/ScrollStep.h"

namespace sltx::panel {
namespace {

// Page steps move by 10 (1020 to 1030) and line steps move by 1, both clamped to [min, max]. Thumb
// actions return the thumb position. Top, Bottom and EndScroll return no position, so nothing is
// written.
TEST(ScrollStep, LinesPagesAndThumbStayInRange) {
    using A = ScrollAction;
    struct Case {
        A action;
        int current, min, max, thumb;
        std::optional<int> result;
    };
    const Case cases[] = {
        {A::PageDown, 1020, 1, 65535, 0, 1030},   {A::PageDown, 65530, 1, 65535, 0, 65535},
        {A::PageUp, 5, 1, 65535, 0, 1},           {A::LineUp, 1, 1, 255, 0, 1},
        {A::LineDown, 255, 1, 255, 0, 255},       {A::LineDown, 7, 1, 255, 0, 8},
        {A::ThumbTrack, 7, 0, 768, 300, 300},     {A::ThumbPosition, 7, 0, 768, 768, 768},
        {A::Top, 7, 0, 768, 0, std::nullopt},     {A::Bottom, 7, 0, 768, 768, std::nullopt},
        {A::EndScroll, 7, 0, 768, 9, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewScrollPosition(c.action, c.current, c.min, c.max, c.thumb), c.result) << c.current;
}

// From these cases, the arguments are the line limit, the minimum, the moved slider's new value
// and its partner's current value. The partner is rewritten to max(minimum, limit - moved) only
// when it exceeds limit - moved; otherwise there is no value.
TEST(ScrollStep, AreaOneKeepsItsLastLineOnTheSensor) {
    // 1088 lines (L = 1089): start 1000 with width 200 first writes width 89.
    EXPECT_EQ(Area1PartnerValue(1089, 1, 1000, 200), 89);
    // Width 500 with start 700 first writes start 589.
    EXPECT_EQ(Area1PartnerValue(1089, 1, 500, 700), 589);
    // 2048 lines: start 2000 and width 49 fit (2049 - 2000 is not smaller than 49).
    EXPECT_EQ(Area1PartnerValue(2049, 1, 2000, 49), std::nullopt);
    // 2049 - 2000 = 49 is smaller than 50, so the width is cut to 49.
    EXPECT_EQ(Area1PartnerValue(2049, 1, 2000, 50), 49);
    // Never below the first line.
    EXPECT_EQ(Area1PartnerValue(1089, 1, 2048, 1088), 1);
}

} // namespace
} // namespace sltx::panel
