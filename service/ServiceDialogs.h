#pragma once
// How the document opens the three service dialogs.

class CSLQ90Doc;
class QDialog;
class QWidget;

namespace sltx {

// Runs the Manual Command dialog modally; returns when it is closed.
void RunManualCommandDlg(CSLQ90Doc* doc, QWidget* owner);
// Creates (not shows) the modeless Command Menu register editor, owned by owner.
QDialog* CreateCommandMenuDlg(CSLQ90Doc* doc, QWidget* owner);
// Creates (not shows) the modeless Defects Correction dialog, owned by owner.
QDialog* CreateDefectsDlg(CSLQ90Doc* doc, QWidget* owner);

} // namespace sltx
