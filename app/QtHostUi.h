#pragma once
// The desktop program's host UI: message boxes as QMessageBox, status text into
// the main frame's message pane, the busy cursor while a camera exchange blocks.

#include <QPointer>

#include "platform/HostUi.h"

class CMainFrame;

class QtHostUi : public sltx::HostUi {
public:
    QtHostUi();
    ~QtHostUi() override;

    sltx::MsgResult MessageBox(const std::string& text, const std::string& caption, sltx::MsgIcon icon,
                               sltx::MsgButtons buttons, bool hasOwner = true) override;
    void SetStatusText(const std::string& text) override;
    bool HasMainWindow() const override;
    void SetBusy(bool busy) override;

    void SetMainFrame(CMainFrame* frame);
    bool IsBusy() const { return m_nBusyDepth > 0; }

private:
    QPointer<CMainFrame> m_pFrame;
    int m_nBusyDepth = 0;
};
