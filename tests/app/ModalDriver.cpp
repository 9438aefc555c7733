/*
 * Answers each modal window once: a 10 ms timer polls the active modal widget, marks it with a
 * property, then clicks a message box button, runs or defaults the setup dialog script, or handles
 * a file dialog.
 */
#include "ModalDriver.h"

#include <QPushButton>
#include <QTest>

#include "app/ChannelSetupDialog.h"
#include "widgets/DialogBuilder.h"
#include "res/ChannelSetupLayout.h"

namespace sltx::test {
namespace {

constexpr int kPollMs = 10;
constexpr const char* kHandled = "sltxTestHandled";

} // namespace

ModalDriver::ModalDriver() {
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::Poll);
    m_timer.start(kPollMs);
}

void ModalDriver::Poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->property(kHandled).toBool() || !w->isVisible()) return;
    // Marked before answering, so a poll that fires while the click or script is still running
    // skips this widget.
    w->setProperty(kHandled, true);
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        boxes.push_back({box->windowTitle(), box->text(), box->icon()});
        QAbstractButton* button = nullptr;
        if (!answers.empty()) {
            // Yields null when the box lacks that button; the answer is used up anyway, and the
            // default or first button is clicked instead.
            button = box->button(answers.front());
            answers.pop_front();
        }
        if (!button) button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (auto* dlg = qobject_cast<ChannelSetupDialog*>(w)) {
        if (setup) setup(*dlg);
        else QTest::mouseClick(ui::FindControl<QPushButton>(dlg, commsetup::kOpen), Qt::LeftButton);
    } else if (auto* files = qobject_cast<QFileDialog*>(w)) {
        if (fileDialog) fileDialog(*files);
        else files->reject();
    }
}

} // namespace sltx::test
