#include "panel/ControlPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>
#include <cstring>
#include <ctime>
#include <optional>

#include "document/CameraDocument.h"
#include "widgets/DialogBuilder.h"
#include "widgets/SpinButton.h"
#include "camera/CameraInfo.h"
#include "camera/RegisterTable.h"
#include "panel/AdjustLog.h"
#include "panel/DependentStates.h"
#include "panel/PanelBinding.h"
#include "panel/PanelControlIds.h"
#include "panel/PanelStringIds.h"
#include "panel/PanelText.h"
#include "panel/SerialNumber.h"
#include "widgets/BusyScope.h"
#include "widgets/HostUi.h"
#include "res/PanelFormLayout.h"
#include "res/StringTable.h"

namespace {

namespace idc = sltx::panel::idc;
namespace ids = sltx::panel::ids;
using sltx::panel::ScrollAction;

constexpr int kWheelNotch = 120;   // angle delta of one wheel notch
// The partial-scan areas are narrow (52 dialog units for two columns): their
// captions use a slightly smaller font so "WIDTH" fits, and their value labels
// a smaller one still, so that four digits with a blank on each side fit inside
// the label's frame.
constexpr int kAreaFontPixels = 10;
constexpr int kAreaValueFontPixels = 9;

QString Text(int id) { return QString::fromUtf8(sltx::LoadString(id)); }

// Camera texts are bytes; every byte shows as one character.
QString CameraText(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<int>(text.size())); }

void ShowPanelMessage(const std::string& text, const std::string& caption = {}) {
    sltx::GetHostUi().MessageBox(text, caption, sltx::MsgIcon::Warning, sltx::MsgButtons::Ok);
}

// Scroll-bar actions in the camera tool's terms; none for the rest.
std::optional<ScrollAction> FromQtAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollAction::LineUp;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollAction::LineDown;
    case QAbstractSlider::SliderPageStepSub: return ScrollAction::PageUp;
    case QAbstractSlider::SliderPageStepAdd: return ScrollAction::PageDown;
    case QAbstractSlider::SliderMove: return ScrollAction::ThumbTrack;
    case QAbstractSlider::SliderToMinimum: return ScrollAction::Top;
    case QAbstractSlider::SliderToMaximum: return ScrollAction::Bottom;
    default: return ScrollAction::EndScroll;
    }
}

// The document as the adjustment log reads the camera back.
class DocumentCamera : public sltx::panel::AdjustLogCamera {
public:
    explicit DocumentCamera(CameraDocument* doc) : m_document(doc) {}
    void Receive(int index) override { m_document->ReceiveRegister(index); }
    int32_t Value(int index) const override { return m_document->GetValue(index); }

private:
    CameraDocument* m_document;
};

// Clears the re-entry flag of a handler on every way out.
class HandlerScope {
public:
    explicit HandlerScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~HandlerScope() { m_flag = false; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

ControlPanel::ControlPanel(CameraDocument* doc, QWidget* parent)
    : QWidget(parent), m_document(doc), m_modelRule(sltx::panel::ModelRuleFor({})) {
    BuildForm();
    ConnectControls();
    m_timerId = startTimer(kPanelTimerMs);
    if (m_timerId == 0) ShowPanelMessage(sltx::LoadString(ids::kTimerFailed).data());
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::BuildForm() {
    const sltx::DialogLayout& layout = sltx::panelform::Layout();
    sltx::ui::ApplyBaseFont(this);
    const QRect form = sltx::ui::DuToPixels(0, 0, layout.width, layout.height);
    setMinimumSize(0, 0);
    resize(form.size());
    const sltx::ui::BuiltControls built = sltx::ui::BuildControls(this, layout.controls, layout.count);
    for (std::size_t i = 0; i < layout.count; ++i) {
        if (layout.controls[i].id != sltx::kNoId) m_controls.insert(layout.controls[i].id, built.widgets[i]);
    }
    m_radioGroups = built.radioGroups;
    for (QButtonGroup* group : built.radioGroups) {
        for (QAbstractButton* button : group->buttons()) m_groupOfButton.insert(group->id(button), group);
    }
    m_serialEdit = qobject_cast<QLineEdit*>(Control(idc::kSerialEdit));

    QFont areaFont = font();
    areaFont.setPixelSize(kAreaFontPixels);
    QFont areaValueFont = font();
    areaValueFont.setPixelSize(kAreaValueFontPixels);
    for (const sltx::panel::AreaBinding& area : sltx::panel::Areas()) {
        for (int id : {area.startCaption, area.widthCaption})
            if (QWidget* w = Control(id)) w->setFont(areaFont);
        for (int id : {area.startLabel, area.widthLabel})
            if (QWidget* w = Control(id)) w->setFont(areaValueFont);
    }
}

void ControlPanel::ConnectControls() {
    for (QButtonGroup* group : m_radioGroups) {
        // idClicked fires also when the chosen button is clicked again, which sends again.
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            if (id == idc::kSevenDigits || id == idc::kEightDigits) OnSerialDigits();
            else OnRadioChoice(id);
        });
    }
    for (const sltx::panel::SliderBinding& binding : sltx::panel::Sliders()) {
        QScrollBar* slider = Slider(binding.sliderId);
        if (!slider) continue;
        slider->setSingleStep(sltx::panel::kLineStep);
        slider->setPageStep(sltx::panel::kPageStep);
        // "Scroll here" and the other menu entries would move the thumb without a write.
        slider->setContextMenuPolicy(Qt::NoContextMenu);
        slider->installEventFilter(this);
        connect(slider, &QAbstractSlider::actionTriggered, this,
                [this, slider](int action) { OnSliderAction(slider, action); });
        connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] { OnSliderReleased(slider); });
    }
    if (auto* set = qobject_cast<QAbstractButton*>(Control(idc::kFactorySet)))
        connect(set, &QAbstractButton::clicked, this, [this] { OnFactorySet(); });
    if (auto* write = qobject_cast<QAbstractButton*>(Control(idc::kSerialWrite)))
        connect(write, &QAbstractButton::clicked, this, [this] { OnWriteSerialNumber(); });
    if (auto* spin = qobject_cast<sltx::ui::SpinButton*>(Control(idc::kSerialSpin)))
        connect(spin, &sltx::ui::SpinButton::Stepped, this, [this](int direction) { OnSerialSpin(direction); });
}

QScrollBar* ControlPanel::Slider(int id) const { return qobject_cast<QScrollBar*>(Control(id)); }

QLabel* ControlPanel::Label(int id) const { return qobject_cast<QLabel*>(Control(id)); }

bool ControlPanel::IsChecked(int buttonId) const {
    const auto* button = qobject_cast<QAbstractButton*>(Control(buttonId));
    return button && button->isChecked();
}

QWidget* ControlPanel::CaptionWindow() const {
    QWidget* main = m_document ? m_document->OwnerWindow() : nullptr;
    return main ? main : window();
}

// --- set-up and refresh ---------------------------------------------------

void ControlPanel::InitializePanel() {
    for (const sltx::panel::SliderBinding& binding : sltx::panel::Sliders()) {
        if (QScrollBar* slider = Slider(binding.sliderId))
            slider->setRange(GetMin(binding.registerIndex, true), GetMax(binding.registerIndex, true));
    }
    // The spin control keeps no number of its own: the serial-number text and
    // its step rule hold the range 0 to 9999999 (panel/SerialNumber.h).

    // The factory block is built and refreshed but never shown.
    constexpr int kFactoryCaptions[] = {1103, 1104, 1203, 1204, 1205, 1206, 1207, 1208};
    for (int id : kFactoryCaptions)
        if (QWidget* w = Control(id)) w->hide();
    for (const sltx::panel::SliderBinding& binding : sltx::panel::Sliders()) {
        if (!binding.factory) continue;
        if (QWidget* w = Control(binding.sliderId)) w->hide();
        if (QWidget* w = Control(binding.labelId)) w->hide();
    }
    for (int id = idc::kInfoGroup; id <= idc::kVersionText; ++id)
        if (QWidget* w = Control(id)) w->hide();
    for (int id : {idc::kSerialGroup, idc::kSerialEdit, idc::kSerialSpin, idc::kSerialWrite, idc::kSevenDigits,
                   idc::kEightDigits})
        if (QWidget* w = Control(id)) w->hide();

    if (m_serialEdit) m_serialEdit->setText(QString::fromUtf8(m_serialEntry.c_str()));
    UpdatePanel();
}

void ControlPanel::UpdatePanel() {
    DecodeCameraInfo();

    // One model decision sets both the slider ranges and the line limit of area 1.
    m_modelRule = sltx::panel::ModelRuleFor(m_modelName);
    for (const sltx::panel::AreaBinding& area : sltx::panel::Areas()) {
        for (int id : {area.startSlider, area.widthSlider})
            if (QScrollBar* slider = Slider(id)) slider->setRange(m_modelRule.partialScanMin, m_modelRule.partialScanMax);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(Control(idc::kShutter1_70)))
        button->setText(Text(m_modelRule.shutterCaptionId));

    for (const sltx::panel::RadioGroup& group : sltx::panel::RadioGroups()) {
        const int stored = m_document->GetValue(group.registerIndex);
        int checkedId = 0;
        for (const sltx::panel::RadioBinding& b : group.buttons)
            if (b.value == stored) checkedId = b.buttonId;
        CheckGroup(m_groupOfButton.value(group.buttons.front().buttonId), checkedId);
    }

    CaptionWindow()->setWindowTitle(m_modelName.empty() ? Text(ids::kDefaultWindowCaption)
                                                            : CameraText(m_modelName));

    // A shutter value without a button of its own leaves the group unchecked.
    const int shutter = m_document->GetValue(sltx::reg::kShutterSpeed);
    int shutterId = 0;
    for (const sltx::panel::RadioBinding& b : sltx::panel::ShutterGroup().buttons)
        if (b.value == shutter) shutterId = b.buttonId;
    CheckGroup(m_groupOfButton.value(idc::kShutterOff), shutterId);

    for (const sltx::panel::SliderBinding& binding : sltx::panel::Sliders())
        ShowSliderValue(binding.sliderId, m_document->GetValue(binding.registerIndex));

    UpdateDependentStates(0);
}

void ControlPanel::CheckGroup(QButtonGroup* group, int checkedId) {
    if (!group) return;
    // An exclusive group refuses to uncheck its last button: lift it meanwhile.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(group->id(button) == checkedId);
    group->setExclusive(true);
}

void ControlPanel::DecodeCameraInfo() {
    const sltx::CameraInfo info =
        sltx::DecodeCameraInfo([doc = m_document](int index) { return static_cast<int32_t>(doc->GetValue(index)); });
    m_vendorName = info.vendorName;
    m_modelName = info.modelName;
    m_serialNumber = info.serialNumber;
    m_version = info.version;
    m_eightDigits = info.eightDigits;
    const std::pair<int, const std::string*> texts[] = {{idc::kVendorText, &m_vendorName},
                                                        {idc::kModelText, &m_modelName},
                                                        {idc::kSerialText, &m_serialNumber},
                                                        {idc::kVersionText, &m_version}};
    for (const auto& [id, text] : texts)
        if (QLabel* label = Label(id)) label->setText(CameraText(*text));
    CheckGroup(m_groupOfButton.value(idc::kSevenDigits), m_eightDigits ? idc::kEightDigits : idc::kSevenDigits);
}

void ControlPanel::ShowRegisterValue(int index, QScrollBar* slider, QLabel* label, int value) {
    (void)index;   // the slider's binding names the register
    if (!slider) return;
    slider->setValue(value);   // moves the thumb too (sliderPosition follows the value)
    if (label) label->setText(QString::fromStdString(sltx::panel::FormatValueLabel(slider->objectName().toInt(), value)));
}

void ControlPanel::ShowSliderValue(int sliderId, int value) {
    const auto binding = sltx::panel::FindSlider(sliderId);
    if (binding) ShowRegisterValue(binding->registerIndex, Slider(sliderId), Label(binding->labelId), value);
}

void ControlPanel::UpdateDependentStates(int controlId) {
    const auto changes = sltx::panel::DependentStates(controlId, [this](int id) { return IsChecked(id); });
    for (const sltx::panel::EnableChange& change : changes)
        if (QWidget* w = Control(change.controlId)) w->setEnabled(change.enabled);
}

void ControlPanel::EnableArea(int area, bool enable) {
    for (const sltx::panel::EnableChange& change : sltx::panel::AreaStates(area, enable))
        if (QWidget* w = Control(change.controlId)) w->setEnabled(change.enabled);
}

// --- input ------------------------------------------------------------------

void ControlPanel::OnRadioChoice(int buttonId) {
    const auto binding = sltx::panel::FindRadio(buttonId);
    if (!binding || !IsChecked(buttonId)) return;
    HandlerScope scope(m_inHandler);
    const int result = m_document->SendRegister(binding->registerIndex, binding->value);
    if (result < 0) {
        // Every control back to the stored values: the group shows the previous choice.
        emit m_document->UpdateAllViews();
    } else if (result == 1) {
        UpdateDependentStates(buttonId);
    }
}

void ControlPanel::OnSliderAction(QScrollBar* slider, int qtAction) {
    const auto action = FromQtAction(qtAction);
    const auto binding = sltx::panel::FindSlider(slider->objectName().toInt());
    // Inside the slot sliderPosition() already is Qt's proposal: the thumb
    // position for a drag, a step for the others (which the handler computes itself).
    const int thumb = slider->sliderPosition();
    if (!binding || !action) {
        RestoreSlider(slider);
        return;
    }
    if (binding->vertical) OnVerticalScroll(*action, thumb, slider);
    else OnHorizontalScroll(*action, thumb, slider);
}

void ControlPanel::OnSliderReleased(QScrollBar* slider) {
    const auto binding = sltx::panel::FindSlider(slider->objectName().toInt());
    if (!binding) return;
    if (binding->vertical) OnVerticalScroll(ScrollAction::ThumbPosition, slider->sliderPosition(), slider);
    else OnHorizontalScroll(ScrollAction::ThumbPosition, slider->sliderPosition(), slider);
}

void ControlPanel::RestoreSlider(QScrollBar* slider) { slider->setSliderPosition(slider->value()); }

void ControlPanel::StopRepeat(QScrollBar* slider) {
    // Disabling a slider stops its auto-repeat and releases the thumb, so a held
    // arrow does not go on writing to a camera that just failed.
    if (!slider->isEnabled()) return;
    slider->setEnabled(false);
    slider->setEnabled(true);
}

void ControlPanel::OnHorizontalScroll(ScrollAction action, int thumbPosition, QScrollBar* slider) {
    if (!slider) return;
    const auto binding = sltx::panel::FindSlider(slider->objectName().toInt());
    const auto position =
        sltx::panel::NewScrollPosition(action, slider->value(), slider->minimum(), slider->maximum(), thumbPosition);
    if (!binding || binding->vertical || !position || m_inHandler) {
        RestoreSlider(slider);
        return;
    }
    HandlerScope scope(m_inHandler);
    if (m_document->SendRegister(binding->registerIndex, *position) >= 0) {
        ShowRegisterValue(binding->registerIndex, slider, Label(binding->labelId), *position);
    } else {
        // The thumb and the label keep the old value; a held arrow stops repeating.
        StopRepeat(slider);
        RestoreSlider(slider);
    }
}

void ControlPanel::OnVerticalScroll(ScrollAction action, int thumbPosition, QScrollBar* slider) {
    if (!slider) return;
    const int sliderId = slider->objectName().toInt();
    const auto binding = sltx::panel::FindSlider(sliderId);
    const auto area = sltx::panel::FindArea(sliderId);
    const auto position =
        sltx::panel::NewScrollPosition(action, slider->value(), slider->minimum(), slider->maximum(), thumbPosition);
    if (!binding || !area || !position || m_inHandler) {
        RestoreSlider(slider);
        return;
    }
    HandlerScope scope(m_inHandler);
    bool failed = false;
    if (area->area == 1) {
        // Area 1's last line (start + width - 1) stays on the sensor: the partner first.
        const int partnerId = area->isStart ? idc::kArea1WidthSlider : idc::kArea1StartSlider;
        QScrollBar* partner = Slider(partnerId);
        const auto partnerValue = partner ? sltx::panel::Area1PartnerValue(m_modelRule.lineLimit,
                                                                          m_modelRule.partialScanMin, *position,
                                                                          partner->value())
                                          : std::nullopt;
        if (partnerValue) {
            const auto partnerBinding = sltx::panel::FindSlider(partnerId);
            if (m_document->SendRegister(partnerBinding->registerIndex, *partnerValue) >= 0)
                ShowRegisterValue(partnerBinding->registerIndex, partner, Label(partnerBinding->labelId),
                                  *partnerValue);
            else
                failed = true;
        }
    }
    if (m_document->SendRegister(binding->registerIndex, *position) >= 0) {
        ShowRegisterValue(binding->registerIndex, slider, Label(binding->labelId), *position);
    } else {
        failed = true;
        RestoreSlider(slider);
    }
    if (failed) StopRepeat(slider);
}

void ControlPanel::OnFactorySet() {
    if (m_inHandler) return;
    HandlerScope scope(m_inHandler);
    // The reset, its polling and the final read are one run: the channel stays busy throughout.
    const sltx::BusyScope busy;
    if (m_document->SendRegister(sltx::reg::kFactorySet, 1) < 0) return;
    for (int poll = 0; poll < kFactorySetPolls; ++poll) {
        if (m_document->ReceiveRegister(sltx::reg::kFactorySet) < 0) return;
        if (m_document->GetValue(sltx::reg::kFactorySet) != 1) {
            if (m_document->ReceiveAll() > 0) emit m_document->UpdateAllViews();
            return;
        }
    }
    // The camera never reported the end: the panel keeps its values.
}

// --- serial number ------------------------------------------------------------

void ControlPanel::OnSerialDigits() { m_eightDigits = !IsChecked(idc::kSevenDigits); }

void ControlPanel::OnSerialSpin(int direction) {
    if (!m_serialEdit) return;
    m_serialEntry = m_serialEdit->text().toStdString();
    m_serialEntry = sltx::panel::StepSerialEntry(m_serialEntry, m_eightDigits, direction > 0 ? 1 : -1);
    m_serialEdit->setText(QString::fromUtf8(m_serialEntry.c_str()));
}

void ControlPanel::OnWriteSerialNumber() {
    if (m_inHandler) return;
    HandlerScope scope(m_inHandler);
    // The key unlocks the information area; it is written before the entry is checked.
    if (m_document->SendRegister(sltx::reg::kWriteEnableKey, sltx::panel::kWriteEnableKey) < 0) {
        ShowPanelMessage(std::string(sltx::LoadString(ids::kSerialNotWritable)),
                         std::string(sltx::LoadString(ids::kSerialNotWritableCaption)));
        return;
    }
    if (m_serialEdit) m_serialEntry = m_serialEdit->text().toStdString();
    switch (sltx::panel::CheckSerialEntry(m_serialEntry, m_eightDigits)) {
    case sltx::panel::SerialCheck::Ok: break;
    case sltx::panel::SerialCheck::WrongLength:
        ShowPanelMessage(sltx::panel::FormatPanelString(
            ids::kSerialWrongLength, {std::to_string(sltx::panel::RequiredSerialLength(m_eightDigits))}));
        return;
    case sltx::panel::SerialCheck::NotDecimal:
        ShowPanelMessage(std::string(sltx::LoadString(ids::kSerialNotDecimal)));
        return;
    }
    const auto values = sltx::panel::SerialRegisterValues(m_serialEntry);
    for (int k = 0; k < sltx::panel::kSerialRegisterCount; ++k) {
        if (m_document->SendRegister(sltx::panel::kFirstSerialRegister + k, values[static_cast<std::size_t>(k)]) < 0)
            return;
    }
    AppendAdjustLog();
}

void ControlPanel::AppendAdjustLog() {
    DocumentCamera camera(m_document);
    const std::string path = sltx::panel::kAdjustLogPath;
    const auto outcome =
        sltx::panel::AppendAdjustRecord(path, m_eightDigits, camera, sltx::panel::ToLogTime(std::time(nullptr)));
    if (outcome.modelNameRead) m_modelName = outcome.modelName;

    using Status = sltx::panel::AdjustLogOutcome::Status;
    const std::string name = sltx::panel::LogFileDisplayName(path);
    const std::string caption(sltx::LoadString(ids::kLogCaption));
    const std::string reason = outcome.error ? std::strerror(outcome.error) : std::string{};
    switch (outcome.status) {
    case Status::Written: break;
    case Status::Busy: ShowPanelMessage(sltx::panel::FormatPanelString(ids::kLogFileBusy, {name, name}), caption); break;
    case Status::OpenFailed:
        ShowPanelMessage(sltx::panel::FormatPanelString(ids::kLogOpenFailed, {name, reason}), caption);
        break;
    case Status::WriteFailed:
        ShowPanelMessage(sltx::panel::FormatPanelString(ids::kLogWriteFailed, {name, reason}), caption);
        break;
    }
}

// --- events -------------------------------------------------------------------

void ControlPanel::timerEvent(QTimerEvent* event) {
    // Timer 1 does no work of its own; it only keeps the panel's tick.
    if (event->timerId() != m_timerId) QWidget::timerEvent(event);
}

bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // A wheel would move the thumb by several lines at once: one line step per notch instead.
        auto* slider = qobject_cast<QScrollBar*>(watched);
        const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
        m_wheelDelta += angle.y() != 0 ? angle.y() : angle.x();
        while (slider && (m_wheelDelta >= kWheelNotch || m_wheelDelta <= -kWheelNotch)) {
            const bool up = m_wheelDelta > 0;
            m_wheelDelta += up ? -kWheelNotch : kWheelNotch;
            slider->triggerAction(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
