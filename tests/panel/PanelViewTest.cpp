// The control panel against the simulated camera on a pseudo-terminal.
#include "support/TestTimeouts.h"
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QWheelEvent>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sys/file.h>
#include <unistd.h>

#include "TempWorkingDir.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "widgets/SpinButton.h"
#include "camera/CameraSession.h"
#include "panel/AdjustLog.h"
#include "panel/ControlPanel.h"
#include "support/CameraGate.h"
#include "support/CameraWait.h"
#include "support/RecordingHostUi.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::test::ReadFileBytes;
using sltx::test::RecordingHostUi;
using sltx::test::SimulatedCamera;
using sltx::test::TempWorkingDir;
using Action = ControlPanel::ScrollAction;
namespace area = sltx::sim::area;

using sltx::test::FastTimeouts;

// A camera that answers slowly: each byte it sends takes 33 ms, so a write
// (an ACK for its enquiry, one for its frame) lasts over 30 ms, well inside
// the fast time-outs.
constexpr uint32_t kSlowCameraBaud = 300;

class PanelViewTest : public ::testing::Test {
protected:
    void TearDown() override {
        view_.reset();
        doc_.reset();
        controller_.reset();
    }

    // Starts a camera, reads it as the program does at start-up and shows the
    // panel. Every start has a controller of its own: no value is left from before.
    void Start(sltx::sim::SimOptions options = {}, bool readCamera = true) {
        TearDown();
        camera_ = std::make_unique<SimulatedCamera>(options);
        ASSERT_TRUE(camera_->IsRunning()) << camera_->Error();
        controller_ = std::make_unique<CameraController>();
        sltx::Status opened;
        RegisterRunResult read;
        sltx::test::OnSession(*controller_, [&](CameraSession& session) {
            session.Connection().SetTimeouts(FastTimeouts());
            opened = session.Connection().OpenDevice(camera_->SlavePath(), 9600);
            if (opened.Ok() && readCamera) read = session.ReadAll();
        });
        ASSERT_TRUE(opened.Ok()) << opened.Message();
        ASSERT_TRUE(read.Ok()) << read.status.Message();
        doc_ = std::make_unique<CameraDocument>(*controller_);
        view_ = std::make_unique<ControlPanel>(doc_.get());
        QObject::connect(doc_.get(), &CameraDocument::UpdateAllViews, view_.get(), &ControlPanel::UpdatePanel);
        view_->InitializePanel();
        view_->show();
        camera_->ClearPayloads();
        ui_.boxes.clear();
    }

    // Until every queued camera request has run and completed.
    void Wait() { ASSERT_TRUE(sltx::test::WaitForCamera(*controller_)); }
    // A register written through the document, waited for.
    void Send(int index, int value) {
        doc_->SendRegister(doc_.get(), index, value);
        Wait();
    }

    void SetFault(auto change) {
        sltx::sim::SimOptions o = camera_->Options();
        change(o);
        camera_->SetOptions(o);
    }

    QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(view_->Control(id)); }
    QScrollBar* Slider(int id) { return qobject_cast<QScrollBar*>(view_->Control(id)); }
    QString LabelText(int id) { return qobject_cast<QLabel*>(view_->Control(id))->text(); }
    bool Enabled(int id) { return view_->Control(id)->isEnabled(); }
    uint32_t Common(uint8_t address) { return camera_->Register(area::kCommon, address); }
    // Addresses written, in order, as area:address (reads have the area code plus 0x80).
    std::vector<std::string> Written() {
        std::vector<std::string> out;
        for (const std::string& p : camera_->Payloads())
            if (p.substr(4, 2) != "81" && p.substr(4, 2) != "90") out.push_back(p.substr(4, 2) + ":" + p.substr(6, 2));
        return out;
    }
    // The values written to one area:address, in order (two-byte registers).
    std::vector<int> WordsWrittenTo(const std::string& areaAddress) {
        std::vector<int> out;
        for (const std::string& p : camera_->Payloads())
            if (p.substr(4, 4) == areaAddress) out.push_back(std::stoi(p.substr(8, 4), nullptr, 16));
        return out;
    }
    int ReadsOf(const std::string& areaAddress) {
        int n = 0;
        for (const std::string& p : camera_->Payloads()) n += p.substr(4, 4) == areaAddress;
        return n;
    }

    TempWorkingDir dir_;
    RecordingHostUi ui_;
    std::unique_ptr<SimulatedCamera> camera_;
    std::unique_ptr<CameraController> controller_;
    std::unique_ptr<CameraDocument> doc_;
    std::unique_ptr<ControlPanel> view_;
};

TEST_F(PanelViewTest, RefreshShowsTheCameraAndHidesTheFactoryBlock) {
    Start();
    EXPECT_EQ(view_->ModelName(), "SL-TX900NCK");
    EXPECT_EQ(view_->SerialNumber(), "1234567");
    EXPECT_FALSE(view_->EightDigits());
    EXPECT_EQ(view_->Version(), "1.0.2.3");
    EXPECT_EQ(view_->windowTitle(), "SL-TX900NCK");
    EXPECT_TRUE(view_->TimerRunning());
    // 2048-line model.
    EXPECT_EQ(Slider(1112)->maximum(), 2048);
    EXPECT_EQ(Slider(1182)->maximum(), 2048);
    EXPECT_EQ(Button(1006)->text(), "1/38");
    // Camera defaults: trigger OFF, shutter OFF, gain 0, variable shutter 4359.
    EXPECT_TRUE(Button(1066)->isChecked());
    EXPECT_TRUE(Button(1005)->isChecked());
    EXPECT_TRUE(Button(1163)->isChecked());
    EXPECT_EQ(LabelText(1025), "x1.0000");
    EXPECT_EQ(LabelText(1029), "0/255");
    EXPECT_EQ(LabelText(1047), "14073.9 us");
    EXPECT_EQ(LabelText(1031), " 1088 ");
    EXPECT_EQ(Slider(1046)->value(), 4359);
    // OFF: trigger inputs disabled; no burst; no partial scan.
    EXPECT_FALSE(Enabled(1115));
    EXPECT_FALSE(Enabled(1110));
    EXPECT_FALSE(Enabled(1057));
    EXPECT_FALSE(Enabled(1195));
    EXPECT_TRUE(Enabled(1005));
    EXPECT_FALSE(Enabled(1046));
    // The factory block is refreshed while hidden; the two invisible buttons stay hidden.
    for (int id : {1026, 1027, 1103, 1065, 1143, 1148, 1152, 1140, 1141, 1142, 1163, 1070, 1178})
        EXPECT_TRUE(view_->Control(id)->isHidden()) << id;
    EXPECT_EQ(LabelText(1027), " 40 ");
    EXPECT_EQ(LabelText(1037), " 300 ");
    EXPECT_EQ(qobject_cast<QLabel*>(view_->Control(1149))->text(), "SL-TX900NCK");
    // A refresh reads stored values only.
    view_->UpdatePanel();
    EXPECT_TRUE(controller_->IsIdle());
    EXPECT_TRUE(camera_->Payloads().empty());
}

TEST_F(PanelViewTest, ModelRuleFollowsTheModelName) {
    struct Case {
        const char* model;
        bool readCamera;
        int max;
        const char* caption;
        const char* title;
    };
    const Case cases[] = {
        {"SL-TXR900NCK", true, 2048, "1/38", "SL-TXR900NCK"},
        {"SL-TX700NCK", true, 1088, "1/70", "SL-TX700NCK"},
        {"sl-tx900nck", true, 1088, "1/70", "sl-tx900nck"},
        // No camera read: every information register 0, no model name.
        {"SL-TX900NCK", false, 1088, "1/70", "SL-TX(R)700_900NCK"},
    };
    for (const Case& c : cases) {
        sltx::sim::SimOptions options;
        options.model = c.model;
        Start(options, c.readCamera);
        EXPECT_EQ(Slider(1113)->maximum(), c.max) << c.model;
        EXPECT_EQ(Slider(1113)->minimum(), 1) << c.model;
        EXPECT_EQ(view_->CurrentModelRule().lineLimit, c.max + 1) << c.model;
        EXPECT_EQ(Button(1006)->text(), c.caption) << c.model;
        EXPECT_EQ(view_->windowTitle(), c.title) << c.model;
        TearDown();
    }
}

TEST_F(PanelViewTest, RadioClickWritesAndAFailureRestoresThePanel) {
    Start();
    Button(1069)->click();   // BURST
    Wait();
    EXPECT_EQ(Common(0x04), 3u);
    EXPECT_EQ(Written(), (std::vector<std::string>{"01:04"}));
    EXPECT_TRUE(Enabled(1057)) << "burst controls follow BURST";
    EXPECT_TRUE(Enabled(1115)) << "trigger inputs enabled away from OFF";
    EXPECT_TRUE(doc_->IsModified());

    // The chosen button clicked again sends the value again.
    Button(1069)->click();
    Wait();
    EXPECT_EQ(Written().size(), 2u);

    Button(1018)->click();   // 3AREA
    Wait();
    for (int id : {1195, 1197, 1112, 1154}) EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {1198, 1202, 1157, 1182}) EXPECT_FALSE(Enabled(id)) << id;
    Button(1185)->click();   // FULL
    Wait();
    EXPECT_FALSE(Enabled(1177));

    // A camera that stops answering: error box, and the previous choice comes back.
    SetFault([](auto& o) { o.silent = true; });
    Button(1068)->click();   // 1TRIG
    EXPECT_TRUE(Button(1068)->isChecked()) << "the click shows at once";
    Wait();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].icon, sltx::MsgIcon::Stop);
    EXPECT_TRUE(Button(1069)->isChecked());
    EXPECT_FALSE(Button(1068)->isChecked());
    EXPECT_EQ(doc_->GetValue(1), 3);
    EXPECT_TRUE(Enabled(1005)) << "shutter still open under BURST";
}

TEST_F(PanelViewTest, ShutterRadiosAndTheVariableShutter) {
    Start();
    Button(1014)->click();   // VARIABLE is 255
    Wait();
    EXPECT_EQ(Common(0x08), 255u);
    EXPECT_TRUE(Enabled(1046));
    Button(1067)->click();   // FIXED
    Button(1068)->click();   // 1TRIG: every shutter control off, the step slider included
    Wait();
    for (int id : {1005, 1014, 1046, 1047, 1107, 1108, 1033, 1035, 1034, 1166}) EXPECT_FALSE(Enabled(id)) << id;
    // A full refresh runs the shutter rule last: the variable shutter comes back.
    view_->UpdatePanel();
    EXPECT_TRUE(Enabled(1046));
    EXPECT_FALSE(Enabled(1014));
}

TEST_F(PanelViewTest, SliderStepsWriteAndAFailureShowsTheStoredValueAgain) {
    Start();
    QScrollBar* burst = Slider(1057);
    Send(4, 1020);
    view_->UpdatePanel();
    camera_->ClearPayloads();

    burst->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(burst->value(), 1030);
    EXPECT_EQ(LabelText(1056), " 1030 ");
    Wait();
    EXPECT_EQ(Common(0x07), 1030u);
    burst->triggerAction(QAbstractSlider::SliderSingleStepSub);
    Wait();
    EXPECT_EQ(Common(0x07), 1029u);
    burst->setSliderPosition(65530);   // a drag with tracking
    Wait();
    EXPECT_EQ(Common(0x07), 65530u);
    burst->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(burst->value(), 65535) << "a page step stops at the maximum";
    Wait();
    EXPECT_EQ(Common(0x07), 65535u);

    // Top, bottom and end of scrolling write nothing.
    camera_->ClearPayloads();
    burst->triggerAction(QAbstractSlider::SliderToMinimum);
    burst->triggerAction(QAbstractSlider::SliderToMaximum);
    view_->OnHorizontalScroll(Action::EndScroll, 5, burst);
    EXPECT_TRUE(controller_->IsIdle()) << "nothing queued";
    EXPECT_TRUE(camera_->Payloads().empty());
    EXPECT_EQ(burst->value(), 65535);
    EXPECT_EQ(burst->sliderPosition(), 65535);

    // Gain: label in the gain format.
    Slider(1024)->setSliderPosition(128);
    EXPECT_EQ(LabelText(1025), "x1.5000");
    Wait();
    EXPECT_EQ(Common(0x0C), 128u);

    // A failed write: the step shows at once; then the error box, and thumb
    // and label go back to the value the camera holds.
    SetFault([](auto& o) { o.silent = true; });
    burst->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(burst->value(), 65525);
    EXPECT_EQ(LabelText(1056), " 65525 ");
    Wait();
    EXPECT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(burst->value(), 65535);
    EXPECT_EQ(burst->sliderPosition(), 65535);
    EXPECT_EQ(LabelText(1056), " 65535 ");
    EXPECT_EQ(doc_->GetValue(4), 65535);
}

TEST_F(PanelViewTest, DragWritesEveryPositionAndTheReleaseOnceMore) {
    Start();
    QScrollBar* gain = Slider(1024);
    // Each position waited for: none replaces another in the queue.
    gain->setSliderDown(true);
    gain->setSliderPosition(100);
    Wait();
    gain->setSliderPosition(101);
    Wait();
    gain->setSliderDown(false);
    Wait();
    EXPECT_EQ(Written(), (std::vector<std::string>{"01:0C", "01:0C", "01:0C"}));
    EXPECT_EQ(Common(0x0C), 101u);
    EXPECT_EQ(LabelText(1025), "x1.3945");
}

// A held arrow against a camera slower than the arrow's repeat: every step
// shows at once, a newer value replaces the write still queued, and the
// camera ends with the value shown, never past it.
TEST_F(PanelViewTest, HeldArrowAgainstASlowCameraDoesNotOvershoot) {
    Start();
    SetFault([](auto& o) { o.paceBaud = kSlowCameraBaud; });
    QScrollBar* burst = Slider(1057);
    constexpr int kSteps = 100;
    const int shown = burst->value() + kSteps;
    for (int i = 0; i < kSteps; ++i) burst->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(burst->value(), shown);
    EXPECT_EQ(LabelText(1056), QStringLiteral(" %1 ").arg(shown));
    Wait();
    EXPECT_EQ(Common(0x07), static_cast<uint32_t>(shown));
    EXPECT_EQ(doc_->GetValue(4), shown);
    EXPECT_EQ(burst->value(), shown);
    const std::vector<int> written = WordsWrittenTo("0107");
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), shown);
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << "no older value after a newer one";
    EXPECT_LT(written.size(), static_cast<size_t>(kSteps / 10)) << "queued writes were replaced";
    EXPECT_TRUE(ui_.boxes.empty());
}

// The arrow held down with the mouse against a camera that does not answer:
// the failed write stops the repeat, and the slider shows the stored value.
TEST_F(PanelViewTest, AFailedWriteStopsAHeldArrow) {
    Start();
    QScrollBar* black = Slider(1028);
    const int stored = black->value();
    SetFault([](auto& o) { o.silent = true; });
    const QPoint addArrow(black->width() - 2, black->height() / 2);   // the right-hand arrow
    QTest::mousePress(black, Qt::LeftButton, Qt::NoModifier, addArrow);
    EXPECT_EQ(black->value(), stored + 1) << "the first step shows at once";
    Wait();
    EXPECT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(black->value(), stored);
    // Still held, well past the repeat's first delay: no further step.
    constexpr int kLongerThanTheRepeatDelayMs = 1000;
    QTest::qWait(kLongerThanTheRepeatDelayMs);
    EXPECT_TRUE(controller_->IsIdle());
    EXPECT_EQ(black->value(), stored);
    EXPECT_EQ(LabelText(1029), QStringLiteral("%1/255").arg(stored));
    QTest::mouseRelease(black, Qt::LeftButton, Qt::NoModifier, addArrow);
}

// A step fails while the next one waits in the queue, and the camera answers
// again before that one goes out: the slider first shows the stored value,
// then the value the camera took.
TEST_F(PanelViewTest, AWriteThatGoesThroughAfterAFailedOneShowsAgain) {
    Start();
    QScrollBar* black = Slider(1028);
    const int stored = black->value();
    bool started = false;
    QObject::connect(controller_.get(), &CameraController::ActivityChanged, [&started] { started = true; });
    SetFault([](auto& o) { o.silent = true; });
    black->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_TRUE(QTest::qWaitFor([&started] { return started; }));   // the first write is under way
    controller_->Post(nullptr, [this](CameraSession&, const sltx::RunControl&) {
        SetFault([](auto& o) { o.silent = false; });
        return CameraController::Completion{};
    });
    black->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(black->value(), stored + 2);
    Wait();
    EXPECT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(Common(0x17), static_cast<uint32_t>(stored + 2));
    EXPECT_EQ(black->value(), stored + 2);
    EXPECT_EQ(LabelText(1029), QStringLiteral("%1/255").arg(stored + 2));
}

// Area 1's writes queued behind a long exchange: the newest move replaces the
// queued one, and the camera ends with the pair the panel shows, the last
// line on the sensor, whatever the replaced moves had changed.
TEST_F(PanelViewTest, QueuedAreaOneMovesLeaveTheCameraWithThePairShown) {
    struct Move {
        int slider, value;
    };
    struct Case {
        const char* name;
        std::vector<Move> moves;
        int start, width;   // shown after the moves
    };
    const Case cases[] = {
        {"a move that narrowed the width, replaced by one that did not", {{1112, 1000}, {1112, 999}}, 999, 89},
        {"a width move between two start moves", {{1112, 1000}, {1113, 500}, {1112, 580}}, 580, 500},
    };
    for (const Case& c : cases) {
        sltx::sim::SimOptions options;
        options.model = "SL-TX700NCK";   // 1088 lines
        Start(options);
        Send(19, 1);
        Send(20, 200);
        view_->UpdatePanel();
        camera_->ClearPayloads();
        {
            const sltx::test::CameraGate busy(*controller_);
            for (const Move& m : c.moves) view_->OnVerticalScroll(Action::ThumbPosition, m.value, Slider(m.slider));
        }
        Wait();
        EXPECT_EQ(Slider(1112)->value(), c.start) << c.name;
        EXPECT_EQ(Slider(1113)->value(), c.width) << c.name;
        EXPECT_EQ(Common(0x1F), static_cast<uint32_t>(c.start)) << c.name;
        EXPECT_EQ(Common(0x20), static_cast<uint32_t>(c.width)) << c.name;
        EXPECT_EQ(Written().size(), 2u) << c.name << ": one write of the pair";
        EXPECT_TRUE(ui_.boxes.empty()) << c.name;
    }
}

TEST_F(PanelViewTest, WheelMovesOneLinePerNotch) {
    Start();
    QScrollBar* black = Slider(1028);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(black, &wheel);
    EXPECT_EQ(black->value(), 3);
    Wait();
    EXPECT_EQ(Common(0x17), 3u);
    EXPECT_EQ(LabelText(1029), "3/255");
}

TEST_F(PanelViewTest, AreaOneKeepsItsLinesOnTheSensor) {
    struct Case {
        const char* model;
        int slider, value;        // moved slider and its new position
        int start, width;         // area 1 before
        std::vector<std::string> writes;
        uint32_t startAfter, widthAfter;
    };
    const Case cases[] = {
        // 1088 lines, L = 1089.
        {"SL-TX700NCK", 1112, 1000, 1, 200, {"01:20", "01:1F"}, 1000, 89},
        {"SL-TX700NCK", 1113, 500, 700, 1, {"01:1F", "01:20"}, 589, 500},
        // 2048 lines, L = 2049: start 2000 with width 49 fits.
        {"SL-TX900NCK", 1112, 2000, 1, 49, {"01:1F"}, 2000, 49},
        {"SL-TX900NCK", 1112, 2000, 1, 50, {"01:20", "01:1F"}, 2000, 49},
        // Area 2 has no coupling.
        {"SL-TX700NCK", 1133, 1088, 1, 1088, {"01:21"}, 1, 1088},
    };
    for (const Case& c : cases) {
        sltx::sim::SimOptions options;
        options.model = c.model;
        Start(options);
        Send(19, c.start);
        Send(20, c.width);
        Send(22, 1088);
        view_->UpdatePanel();
        camera_->ClearPayloads();
        view_->OnVerticalScroll(Action::ThumbPosition, c.value, Slider(c.slider));
        Wait();
        EXPECT_EQ(Written(), c.writes) << c.model << " " << c.slider << " " << c.value;
        EXPECT_EQ(Slider(c.slider)->value(), c.value);
        EXPECT_EQ(Common(0x1F), c.startAfter);
        EXPECT_EQ(Common(0x20), c.widthAfter);
        EXPECT_EQ(doc_->GetValue(22), 1088) << "area 2's width untouched";
        TearDown();
    }
}

TEST_F(PanelViewTest, AreaOneLabelsFollowTheCoupledWrite) {
    sltx::sim::SimOptions options;
    options.model = "SL-TX700NCK";
    Start(options);
    Send(20, 200);
    view_->UpdatePanel();
    view_->OnVerticalScroll(Action::ThumbTrack, 1000, Slider(1112));
    EXPECT_EQ(Slider(1113)->value(), 89);
    EXPECT_EQ(LabelText(1031), " 89 ");
    EXPECT_EQ(LabelText(1030), " 1000 ");
    // Line steps on a vertical slider: up is towards the first line.
    Slider(1112)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    Wait();
    EXPECT_EQ(doc_->GetValue(19), 999);
}

TEST_F(PanelViewTest, FactoryResetPollsThenReadsEverything) {
    Start();   // the simulator reports 1 for three polls
    Send(8, 500);
    view_->UpdatePanel();
    EXPECT_EQ(LabelText(1025), "x2.9531");
    camera_->ClearPayloads();
    Button(1156)->click();
    Wait();
    EXPECT_EQ(ReadsOf("8145"), 4 + 1) << "three polls with 1, one with 0, then the full read";
    EXPECT_EQ(ReadsOf("810C"), 1);
    EXPECT_EQ(doc_->GetValue(8), 0);
    EXPECT_EQ(LabelText(1025), "x1.0000") << "the panel refreshed";
}

TEST_F(PanelViewTest, FactoryResetGivesUpAfterFiftyPolls) {
    sltx::sim::SimOptions options;
    options.factoryPolls = 1000;
    Start(options);
    Send(8, 500);
    view_->UpdatePanel();
    camera_->ClearPayloads();
    Button(1156)->click();
    Wait();
    EXPECT_EQ(ReadsOf("8145"), 50);
    EXPECT_EQ(ReadsOf("810C"), 0) << "no full read";
    EXPECT_EQ(LabelText(1025), "x2.9531");
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(PanelViewTest, FactoryResetStopsAtTheFirstFailedPoll) {
    sltx::sim::SimOptions options;
    options.factoryPolls = 1000;
    Start(options);
    Send(8, 500);
    view_->UpdatePanel();
    camera_->ClearPayloads();
    ui_.boxes.clear();
    // The camera takes the reset command, then answers nothing more.
    const int answered = camera_->Stats().frames;
    SetFault([answered](auto& o) { o.stopAfter = answered + 1; });
    Button(1156)->click();
    Wait();
    EXPECT_EQ(Written(), (std::vector<std::string>{"01:45"}));
    EXPECT_EQ(ui_.boxes.size(), 1u) << "one failed read, no further polls";
    EXPECT_EQ(LabelText(1025), "x2.9531") << "nothing read back, no refresh";
}

TEST_F(PanelViewTest, SerialNumberWrittenAndLogged) {
    Start();
    view_->Control(1164)->setVisible(true);
    Button(1164)->click();   // 8 digits
    EXPECT_TRUE(view_->EightDigits());
    qobject_cast<QLineEdit*>(view_->Control(1140))->setText("12X34567");
    Button(1142)->click();
    Wait();
    EXPECT_TRUE(ui_.boxes.empty()) << (ui_.boxes.empty() ? "" : ui_.boxes[0].text);
    EXPECT_EQ(Written(), (std::vector<std::string>{"01:60", "10:10", "10:11", "10:12", "10:13"}));
    EXPECT_EQ(Common(0x60), 0x5A3Cu);
    const uint32_t expected[] = {0x3231, 0x3358, 0x3534, 0x3736};
    for (uint8_t k = 0; k < 4; ++k) EXPECT_EQ(camera_->Register(area::kInfo, 0x10 + k), expected[k]);
    const std::string log = ReadFileBytes(sltx::panel::kAdjustLogPath);
    const std::string header(sltx::panel::AdjustLogHeader());
    ASSERT_EQ(log.substr(0, header.size()), header);
    const std::string record = log.substr(header.size());
    EXPECT_TRUE(std::regex_match(record, std::regex(R"(\d{4}\.[ 1]\d\.[ 123]\d \d{1,2}:\d{1,2},)"
                                                    "SL-TX900NCK,12X34567,40,300,\r\n")))
        << record;
    // The panel's texts wait for the next refresh, which shows the number read back.
    EXPECT_EQ(view_->SerialNumber(), "1234567");
    view_->UpdatePanel();
    EXPECT_EQ(view_->SerialNumber(), "12X34567");
    EXPECT_TRUE(Button(1164)->isChecked());

    // A second record: no second header.
    Button(1142)->click();
    Wait();
    const std::string again = ReadFileBytes(sltx::panel::kAdjustLogPath);
    EXPECT_EQ(again.size(), log.size() + record.size());
}

TEST_F(PanelViewTest, SerialEntryRejectedAfterTheKey) {
    Start();
    auto* edit = qobject_cast<QLineEdit*>(view_->Control(1140));
    struct Case {
        bool eight;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {true, "", "Serial number cannot be written.\nPlease input the number of 8 digits. "},
        {false, "12345678", "Serial number cannot be written.\nPlease input the number of 7 digits. "},
        {true, "1X234567", "Serial number cannot be written.\nPlease input the decimal number. "},
        {false, "12X4567", "Serial number cannot be written.\nPlease input the decimal number. "},
    };
    for (const Case& c : cases) {
        Button(c.eight ? 1164 : 1163)->click();
        edit->setText(c.text);
        camera_->ClearPayloads();
        ui_.boxes.clear();
        Button(1142)->click();
        Wait();
        ASSERT_EQ(ui_.boxes.size(), 1u) << c.text;
        EXPECT_EQ(ui_.boxes[0].text, c.message);
        EXPECT_EQ(ui_.boxes[0].caption, "") << "the application title";
        EXPECT_EQ(Written(), (std::vector<std::string>{"01:60"})) << "the key only";
    }
    EXPECT_FALSE(std::filesystem::exists(sltx::panel::kAdjustLogPath));
}

TEST_F(PanelViewTest, LockedCameraIsNotWritten) {
    sltx::sim::SimOptions options;
    options.locked = true;
    Start(options);
    qobject_cast<QLineEdit*>(view_->Control(1140))->setText("7654321");
    Button(1142)->click();
    Wait();
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[0].icon, sltx::MsgIcon::Stop);
    EXPECT_EQ(ui_.boxes[1].text, "This camera is not written the Serial Number.\nPlease tell design engineer.");
    EXPECT_EQ(ui_.boxes[1].caption, "SL-TX(R)700NCK");
    EXPECT_EQ(camera_->Register(area::kInfo, 0x10), static_cast<uint32_t>('1' | ('2' << 8)));
    EXPECT_FALSE(std::filesystem::exists(sltx::panel::kAdjustLogPath));
}

TEST_F(PanelViewTest, LogHeldByAnotherProgram) {
    Start();
    { std::ofstream(sltx::panel::kAdjustLogPath) << "kept"; }
    const int holder = ::open(sltx::panel::kAdjustLogPath, O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    qobject_cast<QLineEdit*>(view_->Control(1140))->setText("7654321");
    Button(1142)->click();
    Wait();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "./SL-TX_AdjustData.csv is opend. Please close ./SL-TX_AdjustData.csv");
    EXPECT_EQ(ui_.boxes[0].caption, "Serial Number");
    EXPECT_EQ(ReadFileBytes(sltx::panel::kAdjustLogPath), "kept");
    EXPECT_EQ(camera_->Register(area::kInfo, 0x10), static_cast<uint32_t>('7' | ('6' << 8))) << "the number stays written";
    ::close(holder);
}

TEST_F(PanelViewTest, SpinStepsTheEntry) {
    Start();
    auto* edit = qobject_cast<QLineEdit*>(view_->Control(1140));
    auto* spin = qobject_cast<sltx::ui::SpinButton*>(view_->Control(1141));
    edit->setText("9999998");
    spin->stepBy(1);
    EXPECT_EQ(edit->text(), "9999999");
    spin->stepBy(1);
    EXPECT_EQ(edit->text(), "0000000");
    Button(1164)->click();
    edit->setText("12X99999");
    spin->stepBy(1);
    EXPECT_EQ(edit->text(), "12X00000");
    EXPECT_TRUE(camera_->Payloads().empty());
}

} // namespace

namespace {

TEST_F(PanelViewTest, LogFailuresAreReportedNotSilent) {
    Start();
    qobject_cast<QLineEdit*>(view_->Control(1140))->setText("7654321");

    // A folder where the log should be: it cannot be opened.
    std::filesystem::create_directory(sltx::panel::kAdjustLogPath);
    Button(1142)->click();
    Wait();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, "Serial Number");
    EXPECT_EQ(ui_.boxes[0].text.rfind("./SL-TX_AdjustData.csv cannot be opened: ", 0), 0u) << ui_.boxes[0].text;
    std::filesystem::remove(sltx::panel::kAdjustLogPath);

    // A file-size limit (as a full disk would) stops the record in the middle.
    { std::ofstream(sltx::panel::kAdjustLogPath) << std::string(40, 'x'); }
    ui_.boxes.clear();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 60;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Button(1142)->click();
    const bool idle = sltx::test::WaitForCamera(*controller_);   // the record is written on the camera's thread
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_TRUE(idle);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, "Serial Number");
    EXPECT_EQ(ui_.boxes[0].text.rfind("./SL-TX_AdjustData.csv could not be written completely: ", 0), 0u)
        << ui_.boxes[0].text;
    EXPECT_EQ(ReadFileBytes(sltx::panel::kAdjustLogPath).size(), 60u);
}

} // namespace
