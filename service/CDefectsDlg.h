#pragma once
// White-spot detection and correction: the two detection thresholds, a
// detection started in the camera and polled on timer 300, the defect
// coordinate list and the correction switch. Modeless; closing only hides
// it, and a running detection goes on being polled until the window is
// destroyed. Registers go through the document so that its modified flag
// follows them; the coordinate list is read through g_cameraData.

#include <QDialog>
#include <QPointer>
#include <QTimer>

class CSLQ90Doc;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QScrollBar;

class CDefectsDlg : public QDialog {
    Q_OBJECT
public:
    // Builds the window and runs the opening steps: HIGH threshold and the
    // correction switch read from the camera, LOW shown as stored.
    explicit CDefectsDlg(CSLQ90Doc* doc, QWidget* parent = nullptr);
    ~CDefectsDlg() override;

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

    CSLQ90Doc* m_pDoc;
    QScrollBar* m_pHighBar = nullptr;
    QScrollBar* m_pLowBar = nullptr;
    QLabel* m_pHighText = nullptr;
    QLabel* m_pLowText = nullptr;
    QPlainTextEdit* m_pList = nullptr;
    QButtonGroup* m_pCorrectionGroup = nullptr;
    QTimer m_pollTimer;
    bool m_bInTick = false;
    bool m_bInThresholdWrite = false;
};
