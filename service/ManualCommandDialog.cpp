#include "service/ManualCommandDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "widgets/DialogBuilder.h"
#include "widgets/ReturnPressesButton.h"
#include "camera/Camera.h"
#include "res/ManualCommandLayout.h"
#include "service/AsciiUpperValidator.h"
#include "service/ManualCommandText.h"

namespace id = sltx::idc::manual;

ManualCommandDialog::ManualCommandDialog(QWidget* parent) : QDialog(parent) {
    sltx::ui::BuildDialog(this, sltx::kManualCommandLayout);
    sltx::ui::ReturnPressesButton::InstallOn(this);
    m_transmissionEdit = sltx::ui::FindControl<QLineEdit>(this, id::kTransmission);
    m_receivedEdit = sltx::ui::FindControl<QLineEdit>(this, id::kReceived);
    m_transmissionEdit->setValidator(new sltx::ui::AsciiUpperValidator(m_transmissionEdit));

    connect(sltx::ui::FindControl<QPushButton>(this, id::kSend), &QPushButton::clicked, this,
            &ManualCommandDialog::OnSend);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kRead), &QPushButton::clicked, this,
            &ManualCommandDialog::OnRead);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kExit), &QPushButton::clicked, this, &QDialog::accept);
    m_transmissionEdit->setFocus();
}

std::string ManualCommandDialog::TransmissionText() {
    const QString shown = m_transmissionEdit->text();
    const std::string text = sltx::manual::FilterTransmissionText(shown.toStdString());
    const QString filtered = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (filtered != shown) m_transmissionEdit->setText(filtered);
    return text;
}

void ManualCommandDialog::OnSend() {
    m_receivedEdit->clear();
    if (g_camera.SendFrame(TransmissionText().c_str()) < 0) g_camera.ShowStatusError();
}

void ManualCommandDialog::OnRead() {
    m_receivedEdit->clear();
    char reply[sltx::proto::kReplyDataLength + 1] = {};
    if (g_camera.SendAndReceive(TransmissionText().c_str(), reply) < 0) {
        g_camera.ShowStatusError();
        return;
    }
    m_receivedEdit->setText(QString::fromLatin1(reply));
}
