// The main window with its camera on a thread of its own, against a simulated
// camera that answers slowly or not at all: the window never waits for the
// camera, a run stops within one exchange, input made meanwhile is not lost,
// and the program ends when the user closes it, whatever the camera does.

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "camera/CameraSession.h"
#include "camera/RegisterTable.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "panel/ControlPanel.h"
#include "panel/PanelBinding.h"
#include "panel/PanelControlIds.h"
#include "res/DefectsLayout.h"
#include "res/MainMenuLayout.h"
#include "service/ServiceDialogs.h"
#include "support/CameraWait.h"
#include "support/RecordingHostUi.h"
#include "support/SimulatedCamera.h"
#include "support/TestTimeouts.h"
#include "widgets/DialogBuilder.h"

namespace {

using sltx::test::WaitForCamera;
namespace idc = sltx::panel::idc;

// Each exchange of a slow camera takes at least this long (its reply comes this late).
constexpr uint32_t kSlowReplyUs = 30'000;
// The program, asked to end, has ended within this (a failing exchange with
// the short time-outs included).
constexpr int kEndWithinMs = 15000;
constexpr int kHung = 99;
constexpr const char* kSavePrompt = "Save changes to Untitled?";

// Runs the event loop as main() does once the window is shown, with first()
// as its first event. True when the program ended by itself (the event loop
// was left with exit code 0) within timeoutMs.
bool ProgramEndsWithin(int timeoutMs, const std::function<void()>& first) {
    QApplication::setQuitOnLastWindowClosed(true);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kHung); });
    watchdog.start(timeoutMs);
    QTimer::singleShot(0, &watchdog, first);
    const int code = QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(false);
    return code == 0;
}

bool IsReadPayload(const std::string& payload) {
    // Read commands use the area code plus 0x80: the fifth character is 8 or 9.
    return payload.size() > 4 && (payload[4] == '8' || payload[4] == '9');
}

// A value in the register's range unlike the given one.
int32_t OtherValue(int index, int32_t value) {
    const RegisterEntry& e = g_registerTable[static_cast<size_t>(index)];
    return value == e.minimum ? e.maximum : e.minimum;
}

class CameraThread : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests that end the program run its event loop themselves.
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(sim.IsRunning()) << sim.Error();
        sltx::Status opened;
        sltx::test::OnSession(camera, [&](CameraSession& session) {
            session.Connection().SetTimeouts(sltx::test::FastTimeouts());
            opened = session.Connection().OpenDevice(sim.SlavePath(), 9600);
        });
        ASSERT_TRUE(opened.Ok()) << opened.Message();
        doc.ReadAllBeforeWindows();
        window = std::make_unique<MainWindow>(&doc, false);
        doc.OnNewDocument();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(host.boxes.empty()) << host.boxes.front().text;
        sim.ClearPayloads();
    }

    void SetSim(bool silent, uint32_t replyGapUs) {
        sltx::sim::SimOptions options = sim.Options();
        options.silent = silent;
        options.replyGapUs = replyGapUs;
        sim.SetOptions(options);
    }
    QAbstractButton* Radio(int id) const {
        auto* button = qobject_cast<QAbstractButton*>(window->Panel()->Control(id));
        EXPECT_TRUE(button && button->isEnabled() && !button->isChecked()) << id;
        return button;
    }
    uint32_t CameraHolds(int index) const {
        const RegisterEntry& e = g_registerTable[static_cast<size_t>(index)];
        return sim.Register(e.writeArea, e.address);
    }
    void CameraSets(int index, int32_t value) {
        const RegisterEntry& e = g_registerTable[static_cast<size_t>(index)];
        sim.SetRegister(e.writeArea, e.address, static_cast<uint32_t>(value));
    }
    void ReadFromCamera() { window->FindMenuCommand(sltx::menu::kReadFromCamera)->trigger(); }

    sltx::test::RecordingHostUi host;
    sltx::test::SimulatedCamera sim;
    CameraController camera;
    CameraDocument doc{camera};
    std::unique_ptr<MainWindow> window;
};

// A write to a camera that has stopped answering is under way when the user
// closes a modified document: the question comes at once, the window goes,
// and the program ends once the exchange is over, without its error box.
TEST_F(CameraThread, CloseDuringAFailingWriteAsksToSaveAndEndsAfterTheExchangeWithoutItsErrorBox) {
    doc.SetModifiedFlag(true);
    SetSim(true, 0);
    QTest::mouseClick(Radio(idc::kModeFixed), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->StatusText().startsWith("Sending"); }, 5000))
        << window->StatusText().toStdString();
    ASSERT_FALSE(camera.IsIdle());

    host.answers = {sltx::MsgResult::No};
    EXPECT_TRUE(ProgramEndsWithin(kEndWithinMs, [this] {
        EXPECT_FALSE(window->close());   // the window goes now, the program after the exchange
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(camera.IsIdle());
    }));
    ASSERT_GE(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, kSavePrompt);
    EXPECT_TRUE(camera.IsIdle());
    EXPECT_EQ(host.boxes.size(), 1u) << host.boxes.back().text;
}

// The start-up's pattern: work run and waited for, then a request posted
// before the event loop runs. The camera stays busy until that request has
// completed.
TEST_F(CameraThread, RequestPostedAfterRunAndWaitKeepsTheCameraBusyUntilItCompletes) {
    SetSim(false, kSlowReplyUs);
    sltx::test::OnSession(camera, [](CameraSession&) {});
    sltx::test::OnSession(camera, [](CameraSession&) {});
    bool completed = false;
    camera.Request<bool>(
        window.get(), [](CameraSession& session, const sltx::RunControl&) { return session.ReadRegister(0).Ok(); },
        [&completed](const bool& read) { completed = read; });
    ASSERT_TRUE(WaitForCamera(camera));
    EXPECT_TRUE(completed);
}

enum class StopBy { Escape, CancelButton };

class StopRun : public CameraThread, public ::testing::WithParamInterface<StopBy> {};

// Escape and the status bar's Cancel stop Read From Camera between two
// exchanges: what was read stays, the rest keeps its value, and the status
// bar says how far it got.
TEST_P(StopRun, EndsReadFromCameraWithinOneExchangeAndKeepsWhatWasRead) {
    int first = -1;
    int last = -1;
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        if ((g_registerTable[static_cast<size_t>(i)].flags & RF_READ) == 0) continue;
        if (first < 0) first = i;
        last = i;
    }
    const int32_t firstBefore = doc.GetValue(first);
    const int32_t lastBefore = doc.GetValue(last);
    CameraSets(first, OtherValue(first, firstBefore));
    CameraSets(last, OtherValue(last, lastBefore));
    SetSim(false, kSlowReplyUs);

    int step = 0;
    QObject::connect(&camera, &CameraController::RunProgress, window.get(), [&step](int, int n, int) { step = n; });
    ReadFromCamera();
    ASSERT_TRUE(QTest::qWaitFor([&step] { return step >= 2; }, 10000));
    EXPECT_TRUE(window->CancelRunButton()->isVisible());
    const size_t sentBeforeStop = sim.Payloads().size();
    if (GetParam() == StopBy::Escape) QTest::keyClick(window.get(), Qt::Key_Escape);
    else QTest::mouseClick(window->CancelRunButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForCamera(camera));

    const size_t sent = sim.Payloads().size();
    EXPECT_LE(sent, sentBeforeStop + 1);
    const QRegularExpressionMatch stopped =
        QRegularExpression("^Uploading data from camera\\.\\.\\. stopped after (\\d+) of 71$").match(window->StatusText());
    ASSERT_TRUE(stopped.hasMatch()) << window->StatusText().toStdString();
    EXPECT_EQ(stopped.captured(1).toUInt(), sent);   // one exchange per register
    EXPECT_EQ(doc.GetValue(first), OtherValue(first, firstBefore));
    EXPECT_EQ(doc.GetValue(last), lastBefore);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(window->CancelRunButton()->isVisible());
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
}

INSTANTIATE_TEST_SUITE_P(Ways, StopRun, ::testing::Values(StopBy::Escape, StopBy::CancelButton),
                         [](const ::testing::TestParamInfo<StopBy>& info) {
                             return info.param == StopBy::Escape ? "Escape" : "CancelButton";
                         });

// While a slow Read From Camera runs, the event loop goes on, and a radio
// clicked meanwhile is written after the run: the camera, the document and
// the panel end with the clicked choice.
TEST_F(CameraThread, InputDuringASlowReadIsTakenAtOnceAndWrittenAfterTheRun) {
    constexpr int kClickAtStep = 10;
    const auto fixed = sltx::panel::FindRadio(idc::kModeFixed);
    ASSERT_TRUE(fixed.has_value());
    QAbstractButton* radio = Radio(idc::kModeFixed);
    SetSim(false, kSlowReplyUs);

    // The click comes in the middle of the run, from the event loop that the
    // run's own progress reaches: the window acts on it at once.
    bool clicked = false;
    bool checkedDuringRun = false;
    QObject::connect(&camera, &CameraController::RunProgress, window.get(), [&](int, int n, int) {
        if (n != kClickAtStep || clicked) return;
        clicked = true;
        QTest::mouseClick(radio, Qt::LeftButton);
        checkedDuringRun = radio->isChecked() && camera.RunUnderWay();
    });
    ReadFromCamera();
    ASSERT_TRUE(WaitForCamera(camera));

    ASSERT_TRUE(clicked);
    EXPECT_TRUE(checkedDuringRun) << "the click waited for the run";
    const auto payloads = sim.Payloads();
    ASSERT_EQ(payloads.size(), 72u);   // 71 reads, then the click's write
    EXPECT_TRUE(std::all_of(payloads.begin(), payloads.end() - 1, IsReadPayload));
    EXPECT_FALSE(IsReadPayload(payloads.back()));
    EXPECT_EQ(CameraHolds(fixed->registerIndex), static_cast<uint32_t>(fixed->value));
    EXPECT_EQ(doc.GetValue(fixed->registerIndex), fixed->value);
    EXPECT_TRUE(radio->isChecked());
    EXPECT_TRUE(host.boxes.empty()) << host.boxes.front().text;
}

// The defect detection is polled while the camera has fallen silent: closing
// the main window asks to save, and the program ends.
TEST_F(CameraThread, ClosingEndsDefectPollingOnASilentCamera) {
    sltx::sim::SimOptions options = sim.Options();
    options.detectPolls = 1000;   // the detection keeps running
    sim.SetOptions(options);
    window->EngineerWindows()->OnDefectsCorrection();
    QDialog* defects = window->EngineerWindows()->DefectsWindow();
    ASSERT_NE(defects, nullptr);
    ASSERT_TRUE(WaitForCamera(camera));   // its opening reads
    sltx::ui::FindControl<QPushButton>(defects, sltx::idc::defects::kDetect)->click();
    const auto statusReads = [this] {
        const auto payloads = sim.Payloads();
        return std::count_if(payloads.begin(), payloads.end(),
                             [](const std::string& p) { return p.rfind("00FF814D", 0) == 0; });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusReads() >= 2; }, 5000));
    int started = 0;
    QObject::connect(&camera, &CameraController::ActivityChanged, window.get(), [&started] { ++started; });
    SetSim(true, 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !host.boxes.empty(); }, 10000));   // a poll has failed
    const int failed = started;
    ASSERT_TRUE(QTest::qWaitFor([&] { return started > failed; }, 5000));   // and the next is under way
    doc.SetModifiedFlag(true);

    const size_t before = host.boxes.size();
    host.answers = {sltx::MsgResult::No};
    EXPECT_TRUE(ProgramEndsWithin(kEndWithinMs, [this] {
        EXPECT_FALSE(camera.IsIdle());
        window->close();
    }));
    ASSERT_EQ(host.boxes.size(), before + 1) << host.boxes.back().text;
    EXPECT_EQ(host.boxes.back().text, kSavePrompt);
}

} // namespace
