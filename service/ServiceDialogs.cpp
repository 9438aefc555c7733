#include "service/ServiceDialogs.h"

#include "service/CCommandMenuDlg.h"
#include "service/CDefectsDlg.h"
#include "service/CManualCommandDlg.h"

namespace sltx {

void RunManualCommandDlg(CSLQ90Doc* /*doc*/, QWidget* owner) {
    // Modal; the document reads every register back once it has returned.
    CManualCommandDlg dialog(owner);
    dialog.exec();
}

QDialog* CreateCommandMenuDlg(CSLQ90Doc* /*doc*/, QWidget* owner) { return new CCommandMenuDlg(owner); }

QDialog* CreateDefectsDlg(CSLQ90Doc* doc, QWidget* owner) {
    // A dialog still held by the owner is being replaced (its deletion is
    // pending): its polling ends now, not at the next turn of the event loop.
    if (owner) {
        for (CDefectsDlg* old : owner->findChildren<CDefectsDlg*>(Qt::FindDirectChildrenOnly)) old->StopPolling();
    }
    return new CDefectsDlg(doc, owner);
}

} // namespace sltx
