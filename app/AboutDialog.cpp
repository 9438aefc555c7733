/*
 * Builds the About box from its stored layout and closes it as accepted when the layout's default
 * button is clicked; without one, nothing is connected.
 */
#include "app/AboutDialog.h"

#include <QPushButton>

#include "widgets/DialogBuilder.h"
#include "res/AboutLayout.h"

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(sltx::about::kDialogId));
    const sltx::ui::BuiltControls built = sltx::ui::BuildDialog(this, sltx::about::Layout());
    if (built.defaultButton) connect(built.defaultButton, &QPushButton::clicked, this, &QDialog::accept);
}
