#pragma once
// The engineer's message terminal: a payload typed by hand goes to the camera
// framed by the protocol (Send), or is sent and the camera's reply payload
// shown (Read). Talks to the desktop's camera in its turn and keeps no state
// besides its two fields.

#include <QDialog>

class CameraController;
class QLineEdit;

class ManualCommandDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManualCommandDialog(CameraController& camera, QWidget* parent = nullptr);

    void OnSend();
    void OnRead();

private:
    // The transmission text as it will be sent; what the field shows is made
    // to match it.
    std::string TransmissionText();

    CameraController& m_camera;
    QLineEdit* m_transmissionEdit = nullptr;
    QLineEdit* m_receivedEdit = nullptr;
};
