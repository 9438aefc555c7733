/*
 * Builds the About box from its stored layout and closes it as accepted when the layout's default
 * button is clicked; without one, nothing is connected.
 */
#include "app/CAboutDlg.h"

#include <QPushButton>

#include "app/DialogBuilder.h"
#include "res/AboutLayout.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(sltx::about::kDialogId));
    const sltx::ui::BuiltControls built = sltx::ui::BuildDialog(this, sltx::about::Layout());
    if (built.defaultButton) connect(built.defaultButton, &QPushButton::clicked, this, &QDialog::accept);
}
