#pragma once
// An up-down control without a text field of its own: two arrows that report
// a step. It keeps no number; the owner decides what a step changes (for
// example the number in an edit field beside it).

#include <QAbstractSpinBox>

namespace sltx::ui {

class SpinButton : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SpinButton(QWidget* parent = nullptr);

    void stepBy(int steps) override;

signals:
    // +1 for the up arrow (or key / wheel up), -1 for the down arrow.
    void Stepped(int direction);

protected:
    StepEnabled stepEnabled() const override;
};

} // namespace sltx::ui
