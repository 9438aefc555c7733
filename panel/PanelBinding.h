#pragma once
// Binding of the control panel's controls to camera registers: which value a
// radio button stands for, which register a slider moves, which label shows
// it and in which format. Constant tables with look-ups; no window needed.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace sltx::panel {

// One radio button standing for one value of one register.
struct RadioBinding {
    int buttonId;
    int registerIndex;
    int value;
};

// The buttons of one radio group, in form order.
struct RadioGroup {
    const char* name;
    int registerIndex;
    std::span<const RadioBinding> buttons;
};

// Value label formats:
//  A " %d "                       plain value with a blank on each side
//  B "%.6g us" of (v + 1) x 3.225 + 12.9   exposure time of the variable shutter
//  C "%.6g us" of v x 3.225                 exposure step
//  D "x%2.4f" of (v + 256) / 256            gain factor
//  E "%d/255"                               black level
enum class LabelFormat : char { A = 'A', B = 'B', C = 'C', D = 'D', E = 'E' };

struct SliderBinding {
    int sliderId;
    int labelId;
    int captionId;       // kNoCaption when the caption has no identifier
    int registerIndex;
    LabelFormat format;
    bool vertical;       // a partial-scan slider
    bool factory;        // belongs to the hidden factory block
};

inline constexpr int kNoCaption = -1;

// The seven controls of one partial-scan area.
struct AreaBinding {
    int area;            // 1 to 8
    int groupId;
    int startSlider, startLabel, startCaption;
    int widthSlider, widthLabel, widthCaption;
    int startRegister, widthRegister;
};

struct AreaSlider {
    int area;            // 1 to 8
    bool isStart;        // false: the width slider
};

// All radio groups bound to registers (the digit choice is not among them).
std::span<const RadioGroup> RadioGroups();
// The SHUTTER SPEED group (refreshed by its own rule).
const RadioGroup& ShutterGroup();
// Every slider, in the order in which a refresh shows them (registers 8, 14,
// 10, 4, 7, 6, 19 to 34, 16, 17, 42 to 47).
std::span<const SliderBinding> Sliders();
std::span<const AreaBinding> Areas();

// The register and value of a bound radio button; none for any other control.
std::optional<RadioBinding> FindRadio(int buttonId);
// The binding of a slider; none for any other control.
std::optional<SliderBinding> FindSlider(int sliderId);
// The label text of a value in the slider's format; empty for an unknown slider.
std::string FormatValueLabel(int sliderId, int value);
std::string FormatValue(LabelFormat format, int value);
// Area number and start/width for a partial-scan slider; none otherwise.
std::optional<AreaSlider> FindArea(int sliderId);
// The binding of area 1 to 8; none otherwise.
std::optional<AreaBinding> AreaByNumber(int area);

} // namespace sltx::panel
