/*
 * Sends a payload typed by the engineer to the camera through g_cameraData and waits for the
 * result on the calling thread. Send frames the text and only reports a failure. Read also takes
 * the camera's reply payload and shows it in the received field. Both first pass the typed text
 * through TransmissionText, so the field always ends up showing exactly what went out.
 */
#include "service/CManualCommandDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/DialogBuilder.h"
#include "camera/CCameraData.h"
#include "res/ManualCommandLayout.h"
#include "service/AsciiUpperValidator.h"
#include "service/ManualCommandText.h"

namespace id = sltx::idc::manual;

CManualCommandDlg::CManualCommandDlg(QWidget* parent) : QDialog(parent) {
    sltx::ui::BuildDialog(this, sltx::kManualCommandLayout);
    m_pTransmission = sltx::ui::FindControl<QLineEdit>(this, id::kTransmission);
    m_pReceived = sltx::ui::FindControl<QLineEdit>(this, id::kReceived);
    m_pTransmission->setValidator(new sltx::ui::AsciiUpperValidator(m_pTransmission));

    connect(sltx::ui::FindControl<QPushButton>(this, id::kSend), &QPushButton::clicked, this,
            &CManualCommandDlg::OnSend);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kRead), &QPushButton::clicked, this,
            &CManualCommandDlg::OnRead);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kExit), &QPushButton::clicked, this, &QDialog::accept);
    m_pTransmission->setFocus();
}

// The text passes through FilterTransmissionText as UTF-8 and comes back as Latin-1. The field is
// rewritten only when filtering changed something.
std::string CManualCommandDlg::TransmissionText() {
    const QString shown = m_pTransmission->text();
    const std::string text = sltx::manual::FilterTransmissionText(shown.toStdString());
    const QString filtered = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (filtered != shown) m_pTransmission->setText(filtered);
    return text;
}

void CManualCommandDlg::OnSend() {
    // The received field is emptied first, so a failed send never leaves an earlier reply standing
    // beside the new command.
    m_pReceived->clear();
    if (g_cameraData.SendFrame(TransmissionText().c_str()) < 0) g_cameraData.ShowStatusError();
}

void CManualCommandDlg::OnRead() {
    m_pReceived->clear();
    // One byte past the reply length stays zero, so the reply is always terminated for fromLatin1.
    char reply[sltx::proto::kReplyDataLength + 1] = {};
    // A negative result means the exchange failed: the status error is shown and the received
    // field stays empty.
    if (g_cameraData.SendAndReceive(TransmissionText().c_str(), reply) < 0) {
        g_cameraData.ShowStatusError();
        return;
    }
    m_pReceived->setText(QString::fromLatin1(reply));
}
