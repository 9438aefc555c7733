/*
 * Turns the checked state of the panel's radio buttons into an ordered list of control
 * enable/disable changes for the caller to apply. DependentStates picks the sections to recompute
 * by the clicked control's id range, or all of them for id 0, and each section appends its changes
 * in turn. CheckedByValues gives a checked-test built from stored register values instead of live
 * buttons. AreaStates lists one partial area's seven controls.
 */
#include "panel/DependentStates.h"

#include <initializer_list>

#include "panel/PanelBinding.h"
#include "panel/PanelControlIds.h"

namespace sltx::panel {
namespace {

using namespace sltx::panel::idc;

struct Range {
    int first, last;
    bool Holds(int id) const { return id >= first && id <= last; }
};

constexpr Range kModeSection{kModeOff, kModeVdCont};
constexpr Range kShutterSection{kShutterOff, kShutterVariable};
constexpr Range kPartialSection{kPartialOff, kPartial8Area};
constexpr Range kDataBitSection{kDataBit8, kDataBit10};
constexpr Range kConfigSection{kConfigBase, kConfigFull};

constexpr int kVariableControls[] = {kVariableSlider, kVariableLabel, kVariableCaption};

void Set(std::vector<EnableChange>& out, std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) out.push_back({id, enabled});
}

void SetVariableShutter(std::vector<EnableChange>& out, const CheckedFn& isChecked) {
    const bool variable = isChecked(kShutterVariable);
    for (int id : kVariableControls) out.push_back({id, variable});
}

void ModeSection(std::vector<EnableChange>& out, const CheckedFn& isChecked) {
    // Under "1TRIG", or with no mode chosen, the shutter is not the user's choice.
    const bool shutterOpen =
        isChecked(kModeOff) || isChecked(kModeFixed) || isChecked(kModeBurst) || isChecked(kModeVdCont);
    // Every id from kShutterOff through kShutterVariable is switched together, so this loop relies
    // on the shutter radios having consecutive ids.
    for (int id = kShutterOff; id <= kShutterVariable; ++id) out.push_back({id, shutterOpen});
    if (shutterOpen) {
        SetVariableShutter(out, isChecked);
    } else {
        // With the shutter closed, the variable-shutter controls go off even if kShutterVariable
        // is still checked.
        for (int id : kVariableControls) out.push_back({id, false});
    }
    Set(out, {kShutterGroup, kMultiShutSlider, kMultiShutLabel, kMultiShutCaption, kIncExpSlider, kIncExpLabel,
              kIncExpCaption},
        shutterOpen);

    // Trigger polarity and source stay enabled whenever "off" is not checked, which includes
    // having no mode chosen.
    const bool triggerInputs = !isChecked(kModeOff);
    Set(out, {kPolarityGroup, kSourceGroup, kPolarityPosi, kPolarityNega, kSourceCc1, kSource12Pin}, triggerInputs);

    Set(out, {kBurstCaption, kBurstSlider, kBurstLabel}, isChecked(kModeBurst));
}

void PartialSection(std::vector<EnableChange>& out, const CheckedFn& isChecked) {
    int areaCount = 0;
    for (int id = kPartial1Area; id <= kPartial8Area; ++id) {
        if (isChecked(id)) {
            // The count is the checked button's distance from kPartialOff: a button three ids past
            // it enables areas 1 to 3. With none of these checked, the count stays 0 and every
            // area is disabled.
            areaCount = id - kPartialOff;
            break;
        }
    }
    for (const AreaBinding& a : Areas()) {
        auto states = AreaStates(a.area, a.area <= areaCount);
        out.insert(out.end(), states.begin(), states.end());
    }
}

} // namespace

std::vector<EnableChange> AreaStates(int area, bool enabled) {
    std::vector<EnableChange> out;
    // An area number with no binding yields an empty list.
    if (const auto a = AreaByNumber(area)) {
        Set(out, {a->groupId, a->startSlider, a->widthSlider, a->startLabel, a->widthLabel, a->startCaption,
                  a->widthCaption},
            enabled);
    }
    return out;
}

std::vector<EnableChange> DependentStates(int controlId, const CheckedFn& isChecked) {
    std::vector<EnableChange> out;
    const bool all = controlId == 0;
    if (all || kModeSection.Holds(controlId)) ModeSection(out, isChecked);
    if (all || kShutterSection.Holds(controlId)) SetVariableShutter(out, isChecked);
    if (all || kPartialSection.Holds(controlId)) PartialSection(out, isChecked);
    // 10-bit data and the full configuration exclude each other: each one checked disables the
    // other.
    if (all || kDataBitSection.Holds(controlId)) out.push_back({kConfigFull, !isChecked(kDataBit10)});
    if (all || kConfigSection.Holds(controlId)) out.push_back({kDataBit10, !isChecked(kConfigFull)});
    return out;
}

CheckedFn CheckedByValues(const StoredValues& values) {
    // The values are copied into the closure, so later changes to the stored values are not seen.
    // A button with no radio binding counts as unchecked.
    return [values](int buttonId) {
        const auto radio = FindRadio(buttonId);
        return radio && values[static_cast<std::size_t>(radio->registerIndex)] == radio->value;
    };
}

} // namespace sltx::panel
