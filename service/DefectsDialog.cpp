#include "service/DefectsDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "document/CameraDocument.h"
#include "widgets/DialogBuilder.h"
#include "widgets/ReturnPressesButton.h"
#include "camera/CameraSession.h"
#include "document/StatusErrorBox.h"
#include "camera/RegisterIndex.h"
#include "widgets/HostUi.h"
#include "document/CameraController.h"
#include "res/DefectsLayout.h"
#include "res/StringTable.h"
#include "camera/DefectDetection.h"
#include "camera/DefectList.h"
#include "camera/ServiceStringIds.h"
#include "service/ThresholdScroll.h"

namespace id = sltx::idc::defects;
namespace defects = sltx::defects;
using defects::ScrollAction;

namespace {

constexpr int kCorrectionOff = 0;
constexpr int kCorrectionOn = 1;

QString Latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

ScrollAction ActionOf(int sliderAction) {
    switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub: return ScrollAction::LineLeft;
    case QAbstractSlider::SliderSingleStepAdd: return ScrollAction::LineRight;
    case QAbstractSlider::SliderPageStepSub: return ScrollAction::PageLeft;
    case QAbstractSlider::SliderPageStepAdd: return ScrollAction::PageRight;
    case QAbstractSlider::SliderMove: return ScrollAction::ThumbTrack;
    default: return ScrollAction::Other;
    }
}

// The list field shows one defect a line; the list text ends its lines with
// CR LF, which a plain-text field would show as stray characters.
QString ListForDisplay(const std::string& list) {
    QString text = Latin1(list);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void ShowPlainMessage(int stringId) {
    sltx::GetHostUi().MessageBox(std::string(sltx::LoadString(stringId)), {}, sltx::MsgIcon::None,
                                 sltx::MsgButtons::Ok);
}

} // namespace

DefectsDialog::DefectsDialog(CameraDocument* doc, QWidget* parent) : QDialog(parent), m_document(doc) {
    sltx::ui::BuildDialog(this, sltx::kDefectsLayout);
    sltx::ui::ReturnPressesButton::InstallOn(this);
    m_highBar = sltx::ui::FindControl<QScrollBar>(this, id::kHighBar);
    m_lowBar = sltx::ui::FindControl<QScrollBar>(this, id::kLowBar);
    m_highText = sltx::ui::FindControl<QLabel>(this, id::kHighText);
    m_lowText = sltx::ui::FindControl<QLabel>(this, id::kLowText);
    m_defectList = sltx::ui::FindControl<QPlainTextEdit>(this, id::kList);
    m_correctionGroup = sltx::ui::FindControl<QAbstractButton>(this, id::kCorrectionOff)->group();
    // The opening text ends with a line break: keep its first line in view.
    for (QLabel* label : {m_highText, m_lowText}) label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Fixed pitch keeps the coordinate columns of the list aligned.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(m_defectList->font().pixelSize());
    m_defectList->setFont(fixed);
    // The list scrolls only up and down: a line wider than the field (the
    // note of a list that ended early) wraps instead of adding a horizontal bar.
    m_defectList->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_defectList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_pollTimer.setObjectName(QString::number(defects::kPollTimerId));
    m_pollTimer.setInterval(defects::kPollIntervalMs);
    m_pollTimer.setSingleShot(false);
    connect(&m_pollTimer, &QTimer::timeout, this, &DefectsDialog::OnPollTimer);

    struct Threshold {
        QScrollBar* bar;
        QLabel* text;
        int index;
    };
    for (const Threshold& t : {Threshold{m_highBar, m_highText, sltx::reg::kWhiteSpotThreshold},
                               Threshold{m_lowBar, m_lowText, sltx::reg::kWhiteSpotThreshold2}}) {
        t.bar->setRange(defects::kThresholdMin, defects::kThresholdMax);
        t.bar->setSingleStep(defects::kLineStep);
        t.bar->setPageStep(defects::kPageStep);
        connect(t.bar, &QScrollBar::actionTriggered, this,
                [this, t](int action) { OnThresholdAction(t.bar, t.text, t.index, action); });
        // With tracking on no action arrives on release: the release writes here.
        connect(t.bar, &QScrollBar::sliderReleased, this,
                [this, t] { OnThresholdReleased(t.bar, t.text, t.index); });
    }

    connect(sltx::ui::FindControl<QPushButton>(this, id::kDetect), &QPushButton::clicked, this,
            &DefectsDialog::OnDetect);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kRead), &QPushButton::clicked, this,
            &DefectsDialog::ListDefects);
    connect(m_correctionGroup, &QButtonGroup::idClicked, this, &DefectsDialog::OnCorrectionClicked);
    connect(sltx::ui::FindControl<QPushButton>(this, id::kClose), &QPushButton::clicked, this, &QDialog::accept);

    // Opening: HIGH is read fresh, LOW shown as stored, the switch read fresh.
    // The window shows the stored values until the reads come back.
    const int high = m_document->GetValue(sltx::reg::kWhiteSpotThreshold);
    m_highBar->setValue(high);
    m_highText->setText(Latin1(defects::ThresholdTextAtOpening(high)));
    const int low = m_document->GetValue(sltx::reg::kWhiteSpotThreshold2);
    m_lowBar->setValue(low);
    m_lowText->setText(Latin1(defects::ThresholdTextAtOpening(low)));
    ShowCorrection(m_document->GetValue(sltx::reg::kWhiteSpotCorrection));
    m_document->ReceiveRegister(this, sltx::reg::kWhiteSpotThreshold, [this](const sltx::Result<bool>&) {
        const int read = m_document->GetValue(sltx::reg::kWhiteSpotThreshold);
        m_highBar->setValue(read);
        m_highText->setText(Latin1(defects::ThresholdTextAtOpening(read)));
    });
    m_document->ReceiveRegister(this, sltx::reg::kWhiteSpotCorrection, [this](const sltx::Result<bool>&) {
        ShowCorrection(m_document->GetValue(sltx::reg::kWhiteSpotCorrection));
    });
}

DefectsDialog::~DefectsDialog() { m_pollTimer.stop(); }

void DefectsDialog::StopPolling() {
    // Replaced or closing: the timer stops and a read on its way is not followed.
    m_stopped = true;
    m_pollTimer.stop();
}

void DefectsDialog::ShowCorrection(int value) {
    if (value == kCorrectionOff || value == kCorrectionOn) {
        m_correctionGroup->button(value == kCorrectionOn ? id::kCorrectionOn : id::kCorrectionOff)->setChecked(true);
        return;
    }
    // Neither choice for a value the switch does not know.
    m_correctionGroup->setExclusive(false);
    for (QAbstractButton* b : m_correctionGroup->buttons()) b->setChecked(false);
    m_correctionGroup->setExclusive(true);
}

void DefectsDialog::OnCorrectionClicked(int buttonId) {
    m_document->SendRegister(this, sltx::reg::kWhiteSpotCorrection,
                             buttonId == id::kCorrectionOn ? kCorrectionOn : kCorrectionOff);
}

void DefectsDialog::OnThresholdAction(QScrollBar* bar, QLabel* text, int index, int action) {
    // value() is still the current position; sliderPosition() is the one the
    // bar proposes.
    const int current = bar->value();
    const auto target =
        defects::ThresholdScrollTarget(ActionOf(action), current, bar->minimum(), bar->maximum(), bar->sliderPosition());
    if (!target) {
        bar->setSliderPosition(current);
        return;
    }
    WriteThreshold(bar, text, index, *target);
}

void DefectsDialog::OnThresholdReleased(QScrollBar* bar, QLabel* text, int index) {
    if (m_releasingBar) return;
    const auto target = defects::ThresholdScrollTarget(ScrollAction::ThumbPosition, bar->value(), bar->minimum(),
                                                       bar->maximum(), bar->sliderPosition());
    if (target) WriteThreshold(bar, text, index, *target);
}

void DefectsDialog::WriteThreshold(QScrollBar* bar, QLabel* text, int index, int position) {
    // The thumb moves at once; the camera gets the value in its turn, and a
    // newer value replaces a write that has not started yet.
    bar->setSliderPosition(position);
    m_document->SendRegister(
        this, index, position,
        [this, bar, text, index](const sltx::Result<bool>& written) {
            const int stored = m_document->GetValue(index);
            if (written.Failed()) {
                // setValue, not setSliderPosition: putting the thumb back is
                // no slider action, so it writes nothing.
                bar->setValue(stored);
                // A value queued behind the failed one goes too, and a held page
                // repeat or drag ends: the bar would otherwise go on stepping.
                // The release this causes is not the user's and writes nothing.
                m_document->Camera().Withdraw(this, index);
                m_releasingBar = true;
                bar->setEnabled(false);
                bar->setEnabled(true);
                m_releasingBar = false;
                return;
            }
            text->setText(Latin1(defects::ThresholdTextAfterScroll(stored)));
        },
        true);
}

void DefectsDialog::OnDetect() {
    // Polling starts only for a detection the camera was told to run;
    // otherwise a stale stored status would be taken for its result.
    m_document->SendRegister(this, sltx::reg::kWhiteSpotDetect, defects::kDetectStart,
                             [this](const sltx::Result<bool>& written) {
                                 if (written.Ok() && !m_stopped) m_pollTimer.start();
                             });
}

void DefectsDialog::OnPollTimer() {
    // One read at a time: the timer waits while it is on its way.
    if (m_pollInFlight) return;
    m_pollTimer.stop();
    m_pollInFlight = true;
    m_document->ReceiveRegister(this, sltx::reg::kWhiteSpotDetect,
                                [this](const sltx::Result<bool>& read) { OnPollRead(read); });
}

void DefectsDialog::OnPollRead(const sltx::Result<bool>& read) {
    m_pollInFlight = false;
    if (m_stopped) return;
    if (read.Failed()) {
        // The failure has been reported; the next tick reads again.
        m_pollTimer.start();
        return;
    }
    const defects::DetectOutcome outcome = defects::ClassifyDetectStatus(m_document->GetValue(sltx::reg::kWhiteSpotDetect));
    if (outcome == defects::DetectOutcome::Running) {
        m_pollTimer.start();
        return;
    }
    ShowPlainMessage(defects::DetectMessageId(outcome));
    if (outcome == defects::DetectOutcome::Finished) ListDefects();
}

void DefectsDialog::ListDefects() {
    CameraController::Options options;
    options.runTextId = sltx::str::service::kReadingDefectList;
    m_document->Camera().Request<defects::DefectTable>(
        this,
        [](CameraSession& session, const sltx::RunControl& run) {
            return defects::ReadDefectTable(session.Connection(), [&run](int n, int total) { run.Progress(n, total); },
                                            run.StopCheck());
        },
        [this](const defects::DefectTable& table) {
            m_defectList->setPlainText(ListForDisplay(defects::FormatDefectList(table)));
            if (table.stopped) {
                m_document->NoteStopped(sltx::str::service::kReadingDefectList,
                                        static_cast<int>(table.points.size()), defects::kMaxEntries);
            } else if (!table.complete()) {
                sltx::ShowStatusError(table.result);
            }
        },
        options);
}
