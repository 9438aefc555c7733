#include "service/ServiceDialogs.h"

#include "document/CameraDocument.h"
#include "service/DefectsDialog.h"
#include "service/ManualCommandDialog.h"
#include "service/RegisterEditorDialog.h"

namespace {

// Brings a visible window to the front; true when it was visible.
bool FocusIfVisible(QDialog* dialog) {
    if (!dialog || !dialog->isVisible()) return false;
    dialog->showNormal();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

} // namespace

ServiceDialogs::ServiceDialogs(CameraDocument* document, QWidget* owner) : m_document(document), m_owner(owner) {}

void ServiceDialogs::OnManualCommand() {
    {
        ManualCommandDialog dialog(m_document->Camera(), m_owner);
        dialog.exec();
    }
    m_document->OnReadFromCamera();
}

void ServiceDialogs::OnCommandMenu() {
    if (FocusIfVisible(m_registerEditor)) return;
    if (m_registerEditor) m_registerEditor->deleteLater();
    m_registerEditor = new RegisterEditorDialog(*m_document, m_owner);
    m_registerEditor->show();
}

void ServiceDialogs::OnDefectsCorrection() {
    if (FocusIfVisible(m_defectsDialog)) return;
    if (m_defectsDialog) {
        // The hidden dialog being replaced stops polling now, not when its
        // deletion comes round in the event loop.
        if (auto* old = qobject_cast<DefectsDialog*>(m_defectsDialog)) old->StopPolling();
        m_defectsDialog->deleteLater();
    }
    m_defectsDialog = new DefectsDialog(m_document, m_owner);
    m_defectsDialog->show();
}
