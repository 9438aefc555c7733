#pragma once
// The desktop program's host UI: message boxes as QMessageBox, status text into
// the main window's message pane.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "widgets/HostUi.h"

class QtHostUi : public sltx::HostUi {
public:
    QtHostUi();
    ~QtHostUi() override;

    sltx::MsgResult MessageBox(const std::string& text, const std::string& caption, sltx::MsgIcon icon,
                               sltx::MsgButtons buttons, bool hasOwner = true) override;
    void SetStatusText(const std::string& text) override;
    bool HasMainWindow() const override;

    // Shows status text in the main window's message pane.
    using StatusSink = std::function<void(const QString& text)>;
    // The main window owns the message boxes and shows the status text;
    // nullptr when there is none (before start-up ends, after it has closed).
    void SetMainWindow(QWidget* window, StatusSink showStatus = {});

private:
    QPointer<QWidget> m_mainWindow;
    StatusSink m_showStatus;
};
