#pragma once
// White-spot detection and correction: the two detection thresholds, a
// detection started in the camera and polled on timer 300, the defect
// coordinate list and the correction switch. Modeless; closing only hides
// it, and a running detection goes on being polled until the window is
// destroyed. Registers go through the document so that its modified flag
// follows them; the coordinate list is read through the document's camera session.

#include <QDialog>
#include <QPointer>
#include <QTimer>

class CameraDocument;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QScrollBar;

class DefectsDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the window and runs the opening steps: HIGH threshold and the
    // correction switch read from the camera, LOW shown as stored.
    explicit DefectsDialog(CameraDocument* doc, QWidget* parent = nullptr);
    ~DefectsDialog() override;

    void OnDetect();
    void OnPollTimer();
    void ListDefects();
    bool IsPolling() const { return m_pollTimer.isActive(); }
    void StopPolling() { m_pollTimer.stop(); }

private:
    void OnThresholdAction(QScrollBar* bar, QLabel* text, int index, int action);
    void OnThresholdReleased(QScrollBar* bar, QLabel* text, int index);
    void WriteThreshold(QScrollBar* bar, QLabel* text, int index, int position);
    void OnCorrectionClicked(int id);
    void ShowCorrection(int value);

    CameraDocument* m_document;
    QScrollBar* m_highBar = nullptr;
    QScrollBar* m_lowBar = nullptr;
    QLabel* m_highText = nullptr;
    QLabel* m_lowText = nullptr;
    QPlainTextEdit* m_defectList = nullptr;
    QButtonGroup* m_correctionGroup = nullptr;
    QTimer m_pollTimer;
    bool m_inTick = false;
    bool m_inThresholdWrite = false;
};
