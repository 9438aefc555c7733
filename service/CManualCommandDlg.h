#pragma once
// The engineer's message terminal: a payload typed by hand goes to the camera
// framed by the protocol (Send), or is sent and the camera's reply payload
// shown (Read). Talks to g_cameraData directly and keeps no state besides its
// two fields.

#include <QDialog>

class QLineEdit;

class CManualCommandDlg : public QDialog {
    Q_OBJECT
public:
    explicit CManualCommandDlg(QWidget* parent = nullptr);

    void OnSend();
    void OnRead();

private:
    // The transmission text as it will be sent; what the field shows is made
    // to match it.
    std::string TransmissionText();

    QLineEdit* m_pTransmission = nullptr;
    QLineEdit* m_pReceived = nullptr;
};
