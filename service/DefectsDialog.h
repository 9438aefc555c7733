#pragma once
// White-spot detection and correction: the two detection thresholds, a
// detection started in the camera and polled on timer 300, the defect
// coordinate list and the correction switch. Modeless; closing only hides
// it, and a running detection goes on being polled until the window is
// destroyed. Registers go through the document so that its modified flag
// follows them; the coordinate list is read as a run of the document's camera
// that can be stopped. Every camera call is queued: the window never waits.

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "comm/CommStatus.h"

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
    // A detection is being followed: the timer runs or its read is on its way
    // (a read still on its way after StopPolling() is no longer followed).
    bool IsPolling() const { return !m_stopped && (m_pollTimer.isActive() || m_pollInFlight); }
    void StopPolling();

private:
    void OnThresholdAction(QScrollBar* bar, QLabel* text, int index, int action);
    void OnThresholdReleased(QScrollBar* bar, QLabel* text, int index);
    void WriteThreshold(QScrollBar* bar, QLabel* text, int index, int position);
    void OnPollRead(const sltx::Result<bool>& read);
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
    bool m_pollInFlight = false;   // a poll's read is queued or running
    bool m_releasingBar = false;   // a failed write's own release of a bar
    bool m_stopped = false;        // replaced or closing: no poll starts again
};
