#include "panel/ControlPanel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "document/CameraDocument.h"
#include "document/CameraController.h"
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
#include "camera/CameraSession.h"
#include "camera/CameraStringIds.h"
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

// The session as the adjustment log reads the camera back, on the camera's
// thread: failures are kept for the window to report afterwards, in order.
class SessionCamera : public sltx::panel::AdjustLogCamera {
public:
    explicit SessionCamera(CameraSession& session) : m_session(session) {}
    void Receive(int index) override {
        const sltx::Result<bool> read = m_session.ReadRegister(index);
        if (read.Failed()) failures.push_back(read.status);
        else changed = changed || read.value;
    }
    int32_t Value(int index) const override { return m_session.Values().GetValue(index, false); }

    std::vector<sltx::Status> failures;
    bool changed = false;

private:
    CameraSession& m_session;
};

// What the serial-number write did on the camera's thread.
struct SerialWrite {
    sltx::Status keyStatus;              // the write-enable key
    sltx::panel::SerialCheck check = sltx::panel::SerialCheck::Ok;
    sltx::Status registersStatus;        // the first failed register write
    bool changed = false;
    bool logged = false;                 // the adjustment log was attempted
    sltx::panel::AdjustLogOutcome log;
    std::vector<sltx::Status> logReadFailures;
};

// What a factory reset did: the reset, its polling and the final read.
struct FactoryReset {
    sltx::Status status;
    bool changed = false;
    bool finished = false;     // the camera reported the end and every register was read
    bool stopped = false;
    int completed = 0;         // rows of the final read done before a stop
};

// What a partial-scan change did: the partner of area 1 first, then the slider's own register.
struct AreaWrite {
    sltx::Result<bool> partner;
    sltx::Result<bool> own;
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
    const int key = binding->registerIndex;
    const quint64 ticket = NoteWritePosted(key);
    m_document->SendRegister(this, key, binding->value, [this, buttonId, key, ticket](const sltx::Result<bool>& written) {
        // A newer choice in the same group is on its way: it has the last word.
        if (!IsNewestWrite(key, ticket)) return;
        if (written.Failed()) {
            // Every control back to the stored values: the group shows the previous choice.
            emit m_document->UpdateAllViews();
            return;
        }
        // A refresh while the write waited (the end of a run) may have shown the old choice.
        CheckGroup(m_groupOfButton.value(buttonId), buttonId);
        if (written.value) UpdateDependentStates(buttonId);
    });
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
    if (m_stoppingRepeat) return;
    const auto binding = sltx::panel::FindSlider(slider->objectName().toInt());
    if (!binding) return;
    if (binding->vertical) OnVerticalScroll(ScrollAction::ThumbPosition, slider->sliderPosition(), slider);
    else OnHorizontalScroll(ScrollAction::ThumbPosition, slider->sliderPosition(), slider);
}

void ControlPanel::RestoreSlider(QScrollBar* slider) { slider->setSliderPosition(slider->value()); }

void ControlPanel::StopRepeat(QScrollBar* slider) {
    // Disabling a slider stops its auto-repeat and releases the thumb, so a held
    // arrow does not go on writing to a camera that just failed; a value queued
    // behind the failed write goes too (the slider shows what the camera holds).
    if (const auto binding = sltx::panel::FindSlider(slider->objectName().toInt()))
        m_document->Camera().Withdraw(this, ReplaceKeyOf(binding->registerIndex));
    if (!slider->isEnabled()) return;
    // The release this causes is not the user's: it writes nothing.
    m_stoppingRepeat = true;
    slider->setEnabled(false);
    slider->setEnabled(true);
    m_stoppingRepeat = false;
}

void ControlPanel::ShowStoredValue(QScrollBar* slider) {
    if (const auto binding = sltx::panel::FindSlider(slider->objectName().toInt()))
        ShowRegisterValue(binding->registerIndex, slider, Label(binding->labelId),
                          m_document->GetValue(binding->registerIndex));
}

int ControlPanel::ReplaceKeyOf(int registerIndex) const {
    // Area 1's two sliders write as a pair under one key.
    const auto start = sltx::panel::FindSlider(idc::kArea1StartSlider);
    const auto width = sltx::panel::FindSlider(idc::kArea1WidthSlider);
    if (start && width && (registerIndex == start->registerIndex || registerIndex == width->registerIndex))
        return std::min(start->registerIndex, width->registerIndex);
    return registerIndex;
}

quint64 ControlPanel::NoteWritePosted(int key) {
    m_newestWrite.insert(key, ++m_writesPosted);
    return m_writesPosted;
}

void ControlPanel::OnHorizontalScroll(ScrollAction action, int thumbPosition, QScrollBar* slider) {
    if (!slider) return;
    const auto binding = sltx::panel::FindSlider(slider->objectName().toInt());
    const auto position =
        sltx::panel::NewScrollPosition(action, slider->value(), slider->minimum(), slider->maximum(), thumbPosition);
    if (!binding || binding->vertical || !position) {
        RestoreSlider(slider);
        return;
    }
    // The slider shows the new value at once; the camera gets it in its turn,
    // and a newer value replaces a write that has not started yet.
    ShowRegisterValue(binding->registerIndex, slider, Label(binding->labelId), *position);
    const QPointer<QScrollBar> bar(slider);
    const int key = binding->registerIndex;
    const quint64 ticket = NoteWritePosted(key);
    m_document->SendRegister(
        this, binding->registerIndex, *position,
        [this, bar, key, ticket](const sltx::Result<bool>& written) {
            if (!bar) return;
            if (written.Ok()) {
                if (IsNewestWrite(key, ticket)) ShowStoredValue(bar);
                return;
            }
            // The thumb and the label go back to what the camera holds; a held arrow stops repeating.
            StopRepeat(bar);
            ShowStoredValue(bar);
        },
        true);
}

void ControlPanel::OnVerticalScroll(ScrollAction action, int thumbPosition, QScrollBar* slider) {
    if (!slider) return;
    const int sliderId = slider->objectName().toInt();
    const auto binding = sltx::panel::FindSlider(sliderId);
    const auto area = sltx::panel::FindArea(sliderId);
    const auto position =
        sltx::panel::NewScrollPosition(action, slider->value(), slider->minimum(), slider->maximum(), thumbPosition);
    if (!binding || !area || !position) {
        RestoreSlider(slider);
        return;
    }
    QPointer<QScrollBar> partner;
    std::optional<int> partnerIndex;
    int partnerShown = 0;
    if (area->area == 1) {
        // Area 1's last line (start + width - 1) stays on the sensor.
        const int partnerId = area->isStart ? idc::kArea1WidthSlider : idc::kArea1StartSlider;
        partner = Slider(partnerId);
        if (partner) {
            const auto partnerBinding = sltx::panel::FindSlider(partnerId);
            partnerIndex = partnerBinding->registerIndex;
            const auto fits = sltx::panel::Area1PartnerValue(m_modelRule.lineLimit, m_modelRule.partialScanMin,
                                                             *position, partner->value());
            if (fits) ShowRegisterValue(*partnerIndex, partner, Label(partnerBinding->labelId), *fits);
            partnerShown = partner->value();
        }
    }
    ShowRegisterValue(binding->registerIndex, slider, Label(binding->labelId), *position);
    const int index = binding->registerIndex;
    const int value = *position;
    const QPointer<QScrollBar> bar(slider);
    CameraController::Options options;
    options.activity = QString::fromStdString(sltx::FormatString(sltx::str::kSendingToCamera, GetRegisterName(index)));
    // Area 1's two sliders share one key: a queued write of the pair gives way
    // to the pair shown now, so the camera ends with what the panel shows.
    const int key = partnerIndex ? ReplaceKeyOf(index) : index;
    options.replaceKey = key;
    const quint64 ticket = NoteWritePosted(key);
    m_document->Camera().Request<AreaWrite>(
        this,
        [partnerIndex, partnerShown, index, value](CameraSession& session, const sltx::RunControl&) {
            AreaWrite done;
            // The partner as shown goes out when the camera holds another value
            // (also one a replaced write carried): first when it shrinks, so the
            // last line never leaves the sensor, else after the slider's own.
            const int partnerHeld = partnerIndex ? session.Values().GetValue(*partnerIndex, false) : 0;
            const bool writePartner = partnerIndex && partnerHeld != partnerShown;
            const bool partnerFirst = writePartner && partnerShown < partnerHeld;
            if (partnerFirst) done.partner = session.WriteRegister(*partnerIndex, partnerShown);
            done.own = session.WriteRegister(index, value);
            if (writePartner && !partnerFirst) done.partner = session.WriteRegister(*partnerIndex, partnerShown);
            return done;
        },
        [this, bar, partner, key, ticket](const AreaWrite& done) {
            bool failed = false;
            for (const sltx::Result<bool>* write : {&done.partner, &done.own}) {
                if (write->Failed()) {
                    CameraDocument::ReportFailure(write->status);
                    failed = true;
                } else {
                    m_document->NoteChanged(write->value);
                }
            }
            // A failure puts both sliders back to what the camera holds; so
            // does the newest write once it went through (after a failed one).
            if (!failed && !IsNewestWrite(key, ticket)) return;
            if (partner) ShowStoredValue(partner);
            if (bar) ShowStoredValue(bar);
            if (failed && bar) StopRepeat(bar);
        },
        options);
}

void ControlPanel::OnFactorySet() {
    // The reset, its polling and the final read are one run: it can be stopped
    // between two exchanges, and a newer click waits behind it.
    CameraController::Options options;
    options.activity = QString::fromStdString(
        sltx::FormatString(sltx::str::kSendingToCamera, GetRegisterName(sltx::reg::kFactorySet)));
    options.runTextId = sltx::str::kUploadingAll;
    m_document->Camera().Request<FactoryReset>(
        this,
        [](CameraSession& session, const sltx::RunControl& run) {
            FactoryReset reset;
            const sltx::Result<bool> started = session.WriteRegister(sltx::reg::kFactorySet, 1);
            if (started.Failed()) {
                reset.status = started.status;
                return reset;
            }
            reset.changed = started.value;
            for (int poll = 0; poll < kFactorySetPolls; ++poll) {
                if (run.StopRequested()) {
                    reset.stopped = true;
                    return reset;
                }
                const sltx::Result<bool> read = session.ReadRegister(sltx::reg::kFactorySet);
                if (read.Failed()) {
                    reset.status = read.status;
                    return reset;
                }
                reset.changed = reset.changed || read.value;
                if (session.Values().GetValue(sltx::reg::kFactorySet) != 1) {
                    const RegisterRunResult all =
                        session.ReadAll([&run](int, int n, int total) { run.Progress(n, total); }, run.StopCheck());
                    reset.status = all.status;
                    reset.stopped = all.stopped;
                    reset.completed = all.completed;
                    reset.finished = all.Ok() && !all.stopped;
                    return reset;
                }
            }
            // The camera never reported the end: the panel keeps its values.
            return reset;
        },
        [this](const FactoryReset& reset) {
            if (reset.status.Failed()) CameraDocument::ReportFailure(reset.status);
            m_document->NoteChanged(reset.changed);
            if (reset.stopped) m_document->NoteStopped(sltx::str::kUploadingAll, reset.completed, CameraSession::ReadAllRows());
            if (reset.finished || (reset.stopped && reset.completed > 0)) {
                m_document->SetModifiedFlag();
                emit m_document->UpdateAllViews();
            }
        },
        options);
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
    if (m_serialEdit) m_serialEntry = m_serialEdit->text().toStdString();
    const std::string entry = m_serialEntry;
    const bool eightDigits = m_eightDigits;
    CameraController::Options options;
    options.activity = QString::fromStdString(
        sltx::FormatString(sltx::str::kSendingToCamera, GetRegisterName(sltx::reg::kWriteEnableKey)));
    m_document->Camera().Request<SerialWrite>(
        this,
        [entry, eightDigits](CameraSession& session, const sltx::RunControl&) {
            SerialWrite done;
            // The key unlocks the information area; it is written before the entry is checked.
            const sltx::Result<bool> key =
                session.WriteRegister(sltx::reg::kWriteEnableKey, sltx::panel::kWriteEnableKey);
            done.keyStatus = key.status;
            if (key.Failed()) return done;
            done.changed = key.value;
            done.check = sltx::panel::CheckSerialEntry(entry, eightDigits);
            if (done.check != sltx::panel::SerialCheck::Ok) return done;
            const auto values = sltx::panel::SerialRegisterValues(entry);
            for (int k = 0; k < sltx::panel::kSerialRegisterCount; ++k) {
                const sltx::Result<bool> written =
                    session.WriteRegister(sltx::panel::kFirstSerialRegister + k, values[static_cast<std::size_t>(k)]);
                if (written.Failed()) {
                    done.registersStatus = written.status;
                    return done;
                }
                done.changed = done.changed || written.value;
            }
            SessionCamera camera(session);
            done.log = sltx::panel::AppendAdjustRecord(sltx::panel::kAdjustLogPath, eightDigits, camera,
                                                       sltx::panel::ToLogTime(std::time(nullptr)));
            done.logged = true;
            done.logReadFailures = camera.failures;
            done.changed = done.changed || camera.changed;
            return done;
        },
        [this, eightDigits](const SerialWrite& done) {
            m_document->NoteChanged(done.changed);
            if (done.keyStatus.Failed()) {
                CameraDocument::ReportFailure(done.keyStatus);
                ShowPanelMessage(std::string(sltx::LoadString(ids::kSerialNotWritable)),
                                 std::string(sltx::LoadString(ids::kSerialNotWritableCaption)));
                return;
            }
            switch (done.check) {
            case sltx::panel::SerialCheck::Ok: break;
            case sltx::panel::SerialCheck::WrongLength:
                ShowPanelMessage(sltx::panel::FormatPanelString(
                    ids::kSerialWrongLength, {std::to_string(sltx::panel::RequiredSerialLength(eightDigits))}));
                return;
            case sltx::panel::SerialCheck::NotDecimal:
                ShowPanelMessage(std::string(sltx::LoadString(ids::kSerialNotDecimal)));
                return;
            }
            if (done.registersStatus.Failed()) {
                CameraDocument::ReportFailure(done.registersStatus);
                return;
            }
            if (done.logged) ReportAdjustLog(done.log, done.logReadFailures);
        },
        options);
}

void ControlPanel::ReportAdjustLog(const sltx::panel::AdjustLogOutcome& outcome,
                                   const std::vector<sltx::Status>& readFailures) {
    for (const sltx::Status& failure : readFailures) CameraDocument::ReportFailure(failure);
    if (outcome.modelNameRead) m_modelName = outcome.modelName;

    using Status = sltx::panel::AdjustLogOutcome::Status;
    const std::string path = sltx::panel::kAdjustLogPath;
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
