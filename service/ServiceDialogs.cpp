#include "service/ServiceDialogs.h"

// Placeholder until the service dialogs exist.
namespace sltx {

void RunManualCommandDlg(CSLQ90Doc*, QWidget*) {}
QDialog* CreateCommandMenuDlg(CSLQ90Doc*, QWidget*) { return nullptr; }
QDialog* CreateDefectsDlg(CSLQ90Doc*, QWidget*) { return nullptr; }

} // namespace sltx
