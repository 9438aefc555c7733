#pragma once
// Dialog 135 "Manual Command": one payload typed by hand, sent to the camera,
// and the payload of the camera's reply.

#include "res/DialogLayout.h"

namespace sltx {

namespace idd {
inline constexpr int kManualCommand = 135;
} // namespace idd

namespace idc::manual {
inline constexpr int kExit = 1;            // the dialog's OK button
inline constexpr int kSend = 1110;
inline constexpr int kRead = 1111;
inline constexpr int kTransmission = 1112;
inline constexpr int kReceived = 1113;
} // namespace idc::manual

extern const DialogLayout kManualCommandLayout;

} // namespace sltx
