#pragma once
// The desktop program's host UI: message boxes as QMessageBox, status text into
// the main window's message pane, the busy cursor while a camera exchange runs,
// and the event loop's turns while it waits for the camera.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "widgets/HostUi.h"
#include "widgets/ExchangeGuard.h"

class QtHostUi : public sltx::HostUi {
public:
    QtHostUi();
    ~QtHostUi() override;

    sltx::MsgResult MessageBox(const std::string& text, const std::string& caption, sltx::MsgIcon icon,
                               sltx::MsgButtons buttons, bool hasOwner = true) override;
    void SetStatusText(const std::string& text) override;
    bool HasMainWindow() const override;
    void SetBusy(bool busy) override;
    // A camera wait's turn: the event loop runs without user input (ExchangeGuard).
    int WaitSliceMs() const override { return kWaitSliceMs; }
    void WhileWaiting() override;

    // Longest piece of a camera wait between two turns of the event loop.
    static constexpr int kWaitSliceMs = 10;

    // Shows status text in the main window's message pane.
    using StatusSink = std::function<void(const QString& text)>;
    // The main window owns the message boxes and shows the status text;
    // nullptr when there is none (before start-up ends, after it has closed).
    void SetMainWindow(QWidget* window, StatusSink showStatus = {});
    bool IsBusy() const { return m_busyDepth > 0; }

private:
    QPointer<QWidget> m_mainWindow;
    StatusSink m_showStatus;
    int m_busyDepth = 0;
    sltx::ui::ExchangeGuard m_guard;
};
