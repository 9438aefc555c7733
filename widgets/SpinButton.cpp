#include "widgets/SpinButton.h"

#include <QLineEdit>

namespace sltx::ui {

SpinButton::SpinButton(QWidget* parent) : QAbstractSpinBox(parent) {
    // Only the arrows are used: the text field stays empty and cannot take input.
    lineEdit()->setReadOnly(true);
    lineEdit()->setFocusPolicy(Qt::NoFocus);
    setFrame(false);
    setAccelerated(false);
}

void SpinButton::stepBy(int steps) {
    // One signal per step so that an accelerated or multi-step request is not lost.
    const int direction = steps > 0 ? 1 : -1;
    for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) emit Stepped(direction);
}

QAbstractSpinBox::StepEnabled SpinButton::stepEnabled() const { return StepUpEnabled | StepDownEnabled; }

} // namespace sltx::ui
