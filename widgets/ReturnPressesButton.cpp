/*
 * Creates one filter object per dialog, parented to it, and hooks it into the push buttons that
 * exist at install time; buttons added later are not filtered.
 */
#include "widgets/ReturnPressesButton.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace sltx::ui {

void ReturnPressesButton::InstallOn(QWidget* dialog) {
    auto* filter = new ReturnPressesButton(dialog);
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) button->installEventFilter(filter);
}

bool ReturnPressesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Any modifier except the keypad flag, for example Shift+Return, leaves the key to normal
    // handling.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    // Key events reach the widget that has the keyboard focus.
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
}

} // namespace sltx::ui
