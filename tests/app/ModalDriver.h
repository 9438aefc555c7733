#pragma once
// Answers the modal windows a test runs into: records every message box and
// answers it from a queue (the default button when the queue is empty), runs a
// script on the setup dialog (default: OPEN) and on file dialogs.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class ChannelSetupDialog;

namespace sltx::test {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

class ModalDriver : public QObject {
public:
    ModalDriver();

    std::vector<SeenBox> boxes;
    std::deque<QMessageBox::StandardButton> answers;
    std::function<void(ChannelSetupDialog&)> setup;        // default: click OPEN
    std::function<void(QFileDialog&)> fileDialog;      // default: reject

private:
    void Poll();
    QTimer m_timer;
};

} // namespace sltx::test
