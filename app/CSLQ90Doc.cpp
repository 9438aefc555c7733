#include "app/CSLQ90Doc.h"

#include <QDialog>

#include "camera/CCameraData.h"
#include "service/ServiceDialogs.h"

CSLQ90Doc::CSLQ90Doc(QObject* parent) : QObject(parent) {}

CSLQ90Doc::~CSLQ90Doc() = default;

void CSLQ90Doc::SetModifiedFlag(bool modified) {
    if (m_bModified != modified) {
        m_bModified = modified;
        emit ModifiedChanged(modified);
    }
}

int CSLQ90Doc::SendRegister(int index, int value) {
    const int result = g_cameraData.SendRegister(index, value);
    if (result > 0) SetModifiedFlag();
    return result;
}

int CSLQ90Doc::ReceiveRegister(int index) {
    const int result = g_cameraData.ReceiveRegister(index);
    if (result > 0) SetModifiedFlag();
    return result;
}

int CSLQ90Doc::ReceiveAll() {
    const int result = g_cameraData.ReceiveAll();
    if (result > 0) SetModifiedFlag();
    return result;
}

int CSLQ90Doc::SendAll() { return g_cameraData.SendAll(); }

int CSLQ90Doc::GetValue(int index) const { return g_cameraData.GetValue(index, false); }

void CSLQ90Doc::OnReadFromCamera() {
    if (ReceiveAll() > 0) emit UpdateAllViews();
}

void CSLQ90Doc::OnWriteToCamera() { SendAll(); }

void CSLQ90Doc::OnManualCommand() {
    sltx::RunManualCommandDlg(this, m_pMainWindow);
    OnReadFromCamera();
}

void CSLQ90Doc::OnCommandMenu() {
    // Single instance: visible -> focus; hidden -> destroy and rebuild; none -> create.
    if (m_pCommandMenuDlg && m_pCommandMenuDlg->isVisible()) {
        m_pCommandMenuDlg->showNormal();
        m_pCommandMenuDlg->raise();
        m_pCommandMenuDlg->activateWindow();
        return;
    }
    if (m_pCommandMenuDlg) {
        m_pCommandMenuDlg->deleteLater();
        m_pCommandMenuDlg = nullptr;
    }
    m_pCommandMenuDlg = sltx::CreateCommandMenuDlg(this, m_pMainWindow);
    if (m_pCommandMenuDlg) m_pCommandMenuDlg->show();
}

void CSLQ90Doc::OnDefectsCorrection() {
    if (m_pDefectsDlg && m_pDefectsDlg->isVisible()) {
        m_pDefectsDlg->showNormal();
        m_pDefectsDlg->raise();
        m_pDefectsDlg->activateWindow();
        return;
    }
    if (m_pDefectsDlg) {
        m_pDefectsDlg->deleteLater();
        m_pDefectsDlg = nullptr;
    }
    m_pDefectsDlg = sltx::CreateDefectsDlg(this, m_pMainWindow);
    if (m_pDefectsDlg) m_pDefectsDlg->show();
}
