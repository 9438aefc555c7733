/*
 * Records each message box a test raises and answers it from the queued answers first, in order,
 * then with a default that fits the buttons shown.
 */
#include "support/RecordingHostUi.h"

namespace sltx::test {

MsgResult RecordingHostUi::MessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                                      MsgButtons buttons, bool hasOwner) {
    boxes.push_back({text, caption, icon, buttons, hasOwner});
    if (!answers.empty()) {
        MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
    // With the queue empty, Yes/No and Yes/No/Cancel boxes get Yes and every other box Ok.
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes : MsgResult::Ok;
}

} // namespace sltx::test
