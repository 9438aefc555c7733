/*
 * Lays out the Manual Command dialog as a constant table: a transmission field to type in, a
 * read-only received field, and the Send, Read and Exit buttons.
 */
#include "res/ManualCommandLayout.h"

#include <iterator>

namespace sltx {
namespace {

using enum ControlKind;
using namespace ctlflag;
namespace id = idc::manual;

// Both edits are upper case. The received one is also read-only, so only the program fills it.
constexpr ControlLayout kControls[] = {
    {kNoId, Label, "Transmission Message", 7, 7, 140, 9, kNone},
    {id::kTransmission, Edit, "", 7, 17, 140, 14, kUpperCase | kAutoHScroll},
    {kNoId, Label, "Received Message", 7, 40, 140, 9, kNone},
    {id::kReceived, Edit, "", 7, 50, 140, 14, kReadOnly | kUpperCase | kAutoHScroll},
    {id::kSend, PushButton, "Send", 155, 17, 50, 14, kNone},
    {id::kRead, PushButton, "Read", 155, 35, 50, 14, kNone},
    {id::kExit, DefPushButton, "Exit", 155, 90, 50, 14, kNone},
};

} // namespace

const DialogLayout kManualCommandLayout = {idd::kManualCommand, "Manual Command", 212, 111, kControls,
                                           std::size(kControls)};

} // namespace sltx
