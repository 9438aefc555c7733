/*
 * Shows a failed status in a stop-icon message box with one OK button: its message, then its cause
 * on a new line.
 */
#include "document/StatusErrorBox.h"

#include <string>

#include "widgets/HostUi.h"

namespace sltx {

void ShowStatusError(const Status& status) {
    std::string text = status.Message();
    // With an empty cause, no newline is added and the box holds the message alone.
    if (!status.cause.empty()) text += "\n" + status.cause;
    GetHostUi().MessageBox(text, std::string(), MsgIcon::Stop, MsgButtons::Ok);
}

} // namespace sltx
