/*
 * Holds the About box as constant tables (an icon, a two-line caption and an OK button), handed
 * out by Layout.
 */
#include "res/AboutLayout.h"

#include <iterator>

namespace sltx::about {
namespace {

using K = ControlKind;

constexpr ControlLayout kControls[] = {
    {kNoId, K::Icon, "", 8, 16, 20, 20, ctlflag::kNone},
    {kNoId, K::Label, "SL-TX(R)700_900NCK Remote\n For Windows XP/2000/NT/Me/98  Ver. 0.8.6.0", 32, 7, 150, 17,
     ctlflag::kNone},
    {kOk, K::DefPushButton, "OK", 184, 7, 32, 14, ctlflag::kGroupStart},
};

// The dialog is 223 by 55 units, and the count follows the table's size.
constexpr DialogLayout kLayout{kDialogId, "About SL-TX(R)700_900NCK", 223, 55, kControls, std::size(kControls)};

} // namespace

const DialogLayout& Layout() { return kLayout; }

} // namespace sltx::about
