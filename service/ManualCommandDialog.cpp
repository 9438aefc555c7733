/*
 * The same hand-typed terminal as the g_cameraData version, but each exchange goes through the
 * CameraController. A work lambda runs with the camera session and returns a result, and a second
 * lambda receives that result for the window. The field text is filtered when the button is
 * clicked, and the filtered copy is what the work sends.
 */
#include "service/ManualCommandDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "widgets/DialogBuilder.h"
#include "widgets/ReturnPressesButton.h"
#include "camera/CameraSession.h"
#include "document/CameraController.h"
#include "document/StatusErrorBox.h"
#include "res/ManualCommandLayout.h"
#include "service/AsciiUpperValidator.h"
#include "camera/ManualCommandText.h"

namespace id = sltx::idc::manual;

ManualCommandDialog::ManualCommandDialog(CameraController& camera, QWidget* parent)
    : QDialog(parent), m_camera(camera) {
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
    // Filtering works on bytes and the text is rebuilt as Latin-1, so the field shows the same
    // bytes that will be framed.
    const QString filtered = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    if (filtered != shown) m_transmissionEdit->setText(filtered);
    return text;
}

void ManualCommandDialog::OnSend() {
    m_receivedEdit->clear();
    // The result lambda does not capture the dialog; it only reports a failed send.
    m_camera.Request<sltx::Status>(
        this,
        [text = TransmissionText()](CameraSession& session, const sltx::RunControl&) {
            return session.Connection().SendFrame(text);
        },
        [](const sltx::Status& sent) {
            if (sent.Failed()) sltx::ShowStatusError(sent);
        });
}

void ManualCommandDialog::OnRead() {
    m_receivedEdit->clear();
    // The reply carries both a status and the payload string; only a successful reply fills the
    // field.
    m_camera.Request<sltx::Result<std::string>>(
        this,
        [text = TransmissionText()](CameraSession& session, const sltx::RunControl&) {
            return session.Connection().SendAndReceive(text);
        },
        [this](const sltx::Result<std::string>& reply) {
            if (reply.Failed()) {
                sltx::ShowStatusError(reply.status);
                return;
            }
            // c_str() makes fromLatin1 stop at the first zero byte of the reply.
            m_receivedEdit->setText(QString::fromLatin1(reply.value.c_str()));
        });
}
