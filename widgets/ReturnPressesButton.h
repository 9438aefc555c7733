#pragma once
// Return or Enter on a focused push button presses that button, as on every
// desktop. Without it a dialog whose buttons are not auto-default passes the
// key on to the dialog, which runs its default command instead (closing the
// dialog rather than sending a message). Keys in edit fields are untouched and
// keep the dialog's default-button meaning.

#include <QObject>

class QWidget;

namespace sltx::ui {

class ReturnPressesButton : public QObject {
    Q_OBJECT
public:
    // Installs the filter on every push button inside dialog (owned by dialog).
    static void InstallOn(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReturnPressesButton(QObject* parent) : QObject(parent) {}
};

} // namespace sltx::ui
