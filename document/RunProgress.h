#pragma once
// "n of N" in the main window's status bar while a run of camera exchanges
// goes on (all registers, the register editor's rows, the defect list). Shows
// nothing without a main window; puts "Ready" back when the run ends.

#include <string>

namespace sltx {

class RunProgress {
public:
    // textId names a text with "%1" where the count goes.
    RunProgress(int textId, int total);
    ~RunProgress();
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    // Step n (1 to total) is about to start.
    void Show(int n);

    // "n of N".
    static std::string CountText(int n, int total);

private:
    int m_textId;
    int m_total;
    bool m_shown = false;
};

} // namespace sltx
