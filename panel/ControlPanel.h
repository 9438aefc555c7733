#pragma once
// The control panel: the main window's one view, a fixed form that shows
// every user-facing register and writes each change to the camera at once.

#include <QHash>
#include <QWidget>
#include <string>
#include <vector>

#include "comm/CommStatus.h"
#include "panel/AdjustLog.h"
#include "panel/ModelRule.h"
#include "panel/ScrollStep.h"

class CameraDocument;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QScrollBar;

class ControlPanel : public QWidget {
    Q_OBJECT
public:
    // The panel's periodic timer (identifier 1, 100 ms) runs for its lifetime.
    static constexpr int kPanelTimer = 1;
    static constexpr int kPanelTimerMs = 100;
    // Reads of register 35 while the camera restores its factory settings.
    static constexpr int kFactorySetPolls = 50;

    using ScrollAction = sltx::panel::ScrollAction;

    explicit ControlPanel(CameraDocument* doc, QWidget* parent = nullptr);
    ~ControlPanel() override;

    CameraDocument* GetDocument() const { return m_document; }

    // Initial update after New/Open: set up the panel and refresh it.
    void InitializePanel();
    // Full refresh from the stored values; no camera traffic.
    void UpdatePanel();

    void DecodeCameraInfo();
    void ShowRegisterValue(int index, QScrollBar* slider, QLabel* label, int value);
    // Enable rules for a clicked radio, or all of them for 0.
    void UpdateDependentStates(int controlId);
    void EnableArea(int area, bool enable);

    // Input handlers.
    void OnRadioChoice(int buttonId);
    void OnHorizontalScroll(ScrollAction action, int thumbPosition, QScrollBar* slider);
    void OnVerticalScroll(ScrollAction action, int thumbPosition, QScrollBar* slider);
    void OnFactorySet();
    void OnSerialDigits();
    void OnSerialSpin(int direction);
    void OnWriteSerialNumber();

    // The control with a form identifier (objectName), or nullptr.
    QWidget* Control(int id) const { return m_controls.value(id, nullptr); }

    const std::string& ModelName() const { return m_modelName; }
    const std::string& VendorName() const { return m_vendorName; }
    const std::string& SerialNumber() const { return m_serialNumber; }
    const std::string& Version() const { return m_version; }
    bool EightDigits() const { return m_eightDigits; }
    const sltx::panel::ModelRule& CurrentModelRule() const { return m_modelRule; }
    bool TimerRunning() const { return m_timerId != 0; }

protected:
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void ConnectControls();
    void OnSliderAction(QScrollBar* slider, int qtAction);
    void OnSliderReleased(QScrollBar* slider);
    void CheckGroup(QButtonGroup* group, int checkedId);
    bool IsChecked(int buttonId) const;
    QScrollBar* Slider(int id) const;
    QLabel* Label(int id) const;
    void ShowSliderValue(int sliderId, int value);
    void RestoreSlider(QScrollBar* slider);
    void StopRepeat(QScrollBar* slider);
    // Thumb and label of a slider back to the stored value of its register.
    void ShowStoredValue(QScrollBar* slider);
    // The key under which writes of a register replace each other while queued.
    int ReplaceKeyOf(int registerIndex) const;
    // Notes a slider write posted under key; its ticket.
    quint64 NoteWritePosted(int key);
    bool IsNewestWrite(int key, quint64 ticket) const { return m_newestWrite.value(key) == ticket; }
    // The messages of an adjustment-log record: failed read-backs, then the file's.
    void ReportAdjustLog(const sltx::panel::AdjustLogOutcome& outcome, const std::vector<sltx::Status>& readFailures);
    QWidget* CaptionWindow() const;

    CameraDocument* m_document;
    QHash<int, QWidget*> m_controls;
    QHash<int, QButtonGroup*> m_groupOfButton;
    std::vector<QButtonGroup*> m_radioGroups;
    QLineEdit* m_serialEdit = nullptr;

    std::string m_modelName;
    std::string m_vendorName;
    std::string m_serialNumber;
    std::string m_version;
    std::string m_serialEntry;
    bool m_eightDigits = true;
    sltx::panel::ModelRule m_modelRule;

    int m_timerId = 0;
    int m_wheelDelta = 0;
    // The newest slider write posted, per write key: when it goes through it
    // shows the stored value again (a failed write before it had put the
    // slider back); an older one leaves the slider to it.
    QHash<int, quint64> m_newestWrite;
    quint64 m_writesPosted = 0;
    bool m_stoppingRepeat = false;   // StopRepeat's own release of the thumb
};
