#pragma once
// Which controls the panel's radio choices enable and disable:
//  A  trigger MODE -> shutter controls, trigger source/polarity, burst controls
//  B  SHUTTER SPEED -> the variable-shutter controls
//  C  PARTIAL SCAN -> areas 1 to n
//  D  DATA BIT -> "FULL" (no 10 bit with FULL configuration)
//  E  CONFIG -> "10bit"
// The rules are a pure function of which buttons are checked.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "camera/RegisterIndex.h"

namespace sltx::panel {

struct EnableChange {
    int controlId;
    bool enabled;
    bool operator==(const EnableChange&) const = default;
};

using CheckedFn = std::function<bool(int buttonId)>;

// The enable changes for a clicked control, or for 0 all sections in the
// order A to E; later changes override earlier ones for the same control. An
// identifier outside the five sections gives no change.
std::vector<EnableChange> DependentStates(int controlId, const CheckedFn& isChecked);

// The enable changes of one partial-scan area (its seven controls).
std::vector<EnableChange> AreaStates(int area, bool enabled);

// A button is checked when its value equals its register's stored value (what
// a refresh shows). The digit radios and unbound controls are never checked.
using StoredValues = std::array<int32_t, sltx::reg::kCount>;
CheckedFn CheckedByValues(const StoredValues& values);

} // namespace sltx::panel
