#pragma once
// Host UI for tests: records every message box and status text, answers
// message boxes from a queue (OK / Yes when the queue is empty).

#include <deque>
#include <string>
#include <vector>

#include "widgets/HostUi.h"

namespace sltx::test {

struct RecordedBox {
    std::string text;
    std::string caption;
    MsgIcon icon;
    MsgButtons buttons;
    bool hasOwner;
};

class RecordingHostUi : public HostUi {
public:
    RecordingHostUi() { SetHostUi(this); }
    ~RecordingHostUi() override { SetHostUi(nullptr); }

    MsgResult MessageBox(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                         bool hasOwner = true) override;
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    bool HasMainWindow() const override { return hasMainWindow; }

    std::vector<RecordedBox> boxes;
    std::vector<std::string> statusTexts;
    std::deque<MsgResult> answers;
    bool hasMainWindow = false;
};

} // namespace sltx::test
