/*
 * Lays out the defects correction dialog as one constant table of controls, each with its id,
 * caption, rectangle in dialog units and flags, exported as kDefectsLayout.
 */
#include "res/DefectsLayout.h"

#include <iterator>

namespace sltx {
namespace {

using enum ControlKind;
using namespace ctlflag;
namespace id = idc::defects;

// Each threshold has a sunken, right-aligned value label beside its scroll bar. OFF starts a radio
// group and CLOSE starts the next one, so OFF and ON form one group of two.
constexpr ControlLayout kControls[] = {
    {kNoId, Label, "THRESHOLD HIGH", 57, 7, 100, 9, kNone},
    {id::kHighText, ValueLabel, "", 57, 17, 30, 12, kAlignRight | kSunken},
    {id::kHighBar, HScrollBar, "", 91, 17, 66, 12, kNone},
    {id::kDetect, PushButton, "DETECT", 7, 12, 42, 36, kNone},
    {kNoId, Label, "THRESHOLD LOW", 57, 35, 100, 9, kNone},
    {id::kLowText, ValueLabel, "", 57, 45, 30, 12, kAlignRight | kSunken},
    {id::kLowBar, HScrollBar, "", 91, 45, 66, 12, kNone},
    {kNoId, GroupBox, "ADDRESS", 7, 64, 150, 150, kNone},
    {id::kRead, PushButton, "READ", 14, 76, 42, 14, kNone},
    {id::kList, Edit, "", 14, 95, 136, 112, kReadOnly | kMultiLine | kVScroll},
    {kNoId, Label, "CORRECTION", 7, 220, 60, 9, kNone},
    {id::kCorrectionOff, ToggleRadio, "OFF", 7, 230, 32, 14, kGroupStart},
    {id::kCorrectionOn, ToggleRadio, "ON", 42, 230, 32, 14, kNone},
    {id::kClose, DefPushButton, "CLOSE", 107, 230, 50, 14, kGroupStart},
};

} // namespace

// The dialog is 164 by 251 units, and the count comes from the table.
const DialogLayout kDefectsLayout = {idd::kDefects, "DEFECTS CORRECTION MENU", 164, 251, kControls,
                                     std::size(kControls)};

} // namespace sltx
