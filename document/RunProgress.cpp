#include "document/RunProgress.h"

#include "camera/CameraStringIds.h"
#include "widgets/HostUi.h"
#include "res/StringTable.h"

namespace sltx {

RunProgress::RunProgress(int textId, int total) : m_textId(textId), m_total(total) {}

RunProgress::~RunProgress() {
    if (m_shown && GetHostUi().HasMainWindow()) GetHostUi().SetStatusText(std::string(LoadString(str::kReady)));
}

std::string RunProgress::CountText(int n, int total) {
    const std::string count = FormatString(str::kCountOfTotal, std::to_string(n));
    std::string text;
    // "%2" is the total.
    for (std::size_t i = 0; i < count.size(); ++i) {
        if (count[i] == '%' && i + 1 < count.size() && count[i + 1] == '2') {
            text += std::to_string(total);
            ++i;
        } else {
            text.push_back(count[i]);
        }
    }
    return text;
}

void RunProgress::Show(int n) {
    HostUi& ui = GetHostUi();
    if (!ui.HasMainWindow()) return;
    ui.SetStatusText(FormatString(m_textId, CountText(n, m_total)));
    m_shown = true;
}

} // namespace sltx
