/*
 * Tests DependentStates, which turns a clicked control id and a predicate saying which buttons are
 * checked into a list of enable changes for other controls. Id 0 runs every section as a full
 * refresh, while a click runs only the section of the clicked control. The tests fold each list
 * with Apply and build the predicate from stored register values through CheckedByValues, starting
 * from the defaults so that only the values under test differ.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "camera/RegisterTable.h"
#include "panel/DependentStates.h"

namespace sltx::panel {
namespace {

// Enabled state of every control a rule touched, the last change winning.
std::map<int, bool> Apply(const std::vector<EnableChange>& changes) {
    // Order matters: a control set by two sections keeps the later value, which the 1TRIG variable
    // case relies on.
    std::map<int, bool> state;
    for (const EnableChange& c : changes) state[c.controlId] = c.enabled;
    return state;
}

StoredValues Defaults() {
    StoredValues v{};
    for (int i = 0; i < sltx::reg::kCount; ++i) v[static_cast<std::size_t>(i)] = GetDefault(i, true);
    return v;
}

const std::set<int> kShutterRadios = {1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014};
const std::set<int> kShutterOthers = {1108, 1033, 1032, 1165, 1035, 1034, 1166};
const std::set<int> kVariable = {1046, 1047, 1107};
const std::set<int> kTriggerInputs = {1109, 1110, 1115, 1116, 1119, 1120};
const std::set<int> kBurst = {1194, 1057, 1056};

// The ids that one area's rule touches, gathered as a set so that order and repeats do not count.
std::set<int> AreaControls(int area) {
    std::set<int> ids;
    for (const EnableChange& c : AreaStates(area, true)) ids.insert(c.controlId);
    return ids;
}

void ExpectAll(const std::map<int, bool>& state, const std::set<int>& ids, bool enabled, const char* what) {
    for (int id : ids) {
        const auto it = state.find(id);
        // An ASSERT in a helper leaves only this call, so the other groups are still checked; a
        // control that no rule touched fails here instead of passing unseen.
        ASSERT_NE(it, state.end()) << what << ": " << id << " untouched";
        EXPECT_EQ(it->second, enabled) << what << ": " << id;
    }
}

TEST(DependentStates, FullRefreshFollowsTheStoredChoices) {
    struct Case {
        const char* what;
        int mode, shutter, partial, dataBit, config;
        bool shutterOpen, variable, triggerInputs, burst;
        int areas;
        bool fullEnabled, tenBitEnabled;
    };
    // Here partial-scan values 0, 1, 3, 5 and 8 enable that many area groups counted from 1, while
    // 9, which has no button, enables none.
    const Case cases[] = {
        {"OFF, variable", 0, 255, 0, 0, 0, true, true, false, false, 0, true, true},
        {"FIXED, 1/100", 1, 2, 3, 0, 2, true, false, true, false, 3, true, false},
        // Section B runs after A: variable controls end enabled under 1TRIG.
        {"1TRIG, variable", 2, 255, 8, 1, 0, false, true, true, false, 8, false, true},
        {"1TRIG, fixed", 2, 3, 1, 1, 1, false, false, true, false, 1, false, true},
        {"BURST", 3, 0, 5, 0, 0, true, false, true, true, 5, true, true},
        {"VD CONT from the camera", 4, 8, 0, 0, 0, true, false, true, false, 0, true, true},
        // No mode, shutter, partial-scan button stands for these values.
        {"values without buttons", 9, 9, 9, 5, 5, false, false, true, false, 0, true, true},
    };
    for (const Case& c : cases) {
        StoredValues v = Defaults();
        v[sltx::reg::kTriggerMode] = c.mode;
        v[sltx::reg::kShutterSpeed] = c.shutter;
        v[sltx::reg::kPartialScan] = c.partial;
        v[sltx::reg::kDataBit] = c.dataBit;
        v[sltx::reg::kConfiguration] = c.config;
        const auto state = Apply(DependentStates(0, CheckedByValues(v)));
        ExpectAll(state, kShutterRadios, c.shutterOpen, c.what);
        ExpectAll(state, kShutterOthers, c.shutterOpen, c.what);
        ExpectAll(state, kVariable, c.variable, c.what);
        ExpectAll(state, kTriggerInputs, c.triggerInputs, c.what);
        ExpectAll(state, kBurst, c.burst, c.what);
        // Areas 1 to c.areas must end enabled and every higher area disabled.
        for (int area = 1; area <= 8; ++area) ExpectAll(state, AreaControls(area), area <= c.areas, c.what);
        ExpectAll(state, {1185}, c.fullEnabled, c.what);
        ExpectAll(state, {1177}, c.tenBitEnabled, c.what);
        EXPECT_FALSE(state.contains(1178)) << "12bit is in no rule";
    }
}

TEST(DependentStates, AClickRunsOnlyItsOwnSection) {
    StoredValues v = Defaults();
    v[sltx::reg::kTriggerMode] = 2;   // 1TRIG
    v[sltx::reg::kShutterSpeed] = 255;
    const auto checked = CheckedByValues(v);

    // Choosing 1TRIG: every shutter control disabled, the step slider included.
    const auto mode = Apply(DependentStates(1068, checked));
    ExpectAll(mode, kShutterRadios, false, "1TRIG");
    ExpectAll(mode, kVariable, false, "1TRIG");
    ExpectAll(mode, {1035, 1034, 1166}, false, "1TRIG");
    EXPECT_FALSE(mode.contains(1185)) << "section D did not run";
    EXPECT_FALSE(mode.contains(1195)) << "section C did not run";

    // Clicking shutter radio 1014 touches only the three variable controls.
    const auto shutter = Apply(DependentStates(1014, checked));
    EXPECT_EQ(shutter, (std::map<int, bool>{{1046, true}, {1047, true}, {1107, true}}));

    // Controls 1177 and 1185 each affect only the other.
    EXPECT_EQ(Apply(DependentStates(1177, checked)), (std::map<int, bool>{{1185, true}}));
    EXPECT_EQ(Apply(DependentStates(1185, checked)), (std::map<int, bool>{{1177, true}}));
    // These ids belong to no section, so they give an empty list and not a refresh.
    for (int other : {1178, 1125, 1163, 1057, 1156, 1004, 1071, 1186}) {
        EXPECT_TRUE(DependentStates(other, checked).empty()) << other;
    }
}

TEST(DependentStates, PartialScanTakesTheFirstCheckedAreaCount) {
    // Buttons checked by hand, as a radio group in the middle of a change could show.
    const std::set<int> checked = {1018, 1020};
    // The predicate is written by hand, so two area-count buttons can both read as checked; the
    // three enabled areas expected below show that 1018 is taken over 1020.
    const auto state = Apply(DependentStates(1015, [&checked](int id) { return checked.contains(id); }));
    for (int area = 1; area <= 8; ++area) ExpectAll(state, AreaControls(area), area <= 3, "3AREA first");
    EXPECT_EQ(AreaControls(1), (std::set<int>{1195, 1112, 1030, 1117, 1113, 1031, 1118}));
    // Area numbers outside 1 to 8 have no rule and give an empty list.
    EXPECT_TRUE(AreaStates(9, true).empty());
}

} // namespace
} // namespace sltx::panel
