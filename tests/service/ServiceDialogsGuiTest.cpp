// The three service dialogs, driven through their widgets against the
// simulated camera: the manual command terminal, the register editor and the
// defects dialog, opened through the document's commands. Their camera work
// runs on the camera's thread; the tests wait for it through the event loop.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ServiceTestCamera.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "document/RunProgress.h"
#include "widgets/DialogBuilder.h"
#include "camera/RegisterIndex.h"
#include "res/RegisterEditorLayout.h"
#include "res/DefectsLayout.h"
#include "res/ManualCommandLayout.h"
#include "service/DefectsDialog.h"
#include "service/ServiceDialogs.h"
#include "camera/DefectDetection.h"
#include "camera/DefectList.h"
#include "camera/ServiceStringIds.h"
#include "res/StringTable.h"
#include "support/CameraWait.h"
#include "support/RecordingHostUi.h"

namespace sltx::test {
namespace {

using sltx::ui::FindControl;
namespace manualId = sltx::idc::manual;
namespace editorId = sltx::idc::editor;
namespace defectsId = sltx::idc::defects;

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    return QTest::qWaitFor(done, timeoutMs);
}

size_t CountPrefix(const std::vector<std::string>& payloads, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(payloads.begin(), payloads.end(),
                                             [&](const std::string& p) { return p.rfind(prefix, 0) == 0; }));
}

std::vector<std::string> BoxTexts(const RecordingHostUi& ui) {
    std::vector<std::string> texts;
    for (const RecordedBox& b : ui.boxes) texts.push_back(b.text);
    return texts;
}

class EngineerWindows : public ::testing::Test {
protected:
    void Open(const sim::SimOptions& options = {}) {
        sim = std::make_unique<SimulatedCamera>(options);
        OnSession(camera, [this](CameraSession& s) { OpenOnSimulator(s, *sim); });
        mainWindow.show();
        doc.SetOwnerWindow(&mainWindow);
    }
    // A stored value of the session; the document follows it.
    void Store(int index, int value) {
        OnSession(camera, [index, value](CameraSession& s) { s.Values().SetValue(index, value); });
    }
    // Everything queued has run and completed.
    void Settle() { ASSERT_TRUE(WaitForCamera(camera)); }
    void TearDown() override {
        delete services.RegisterEditorWindow();
        delete services.DefectsWindow();
        EXPECT_TRUE(WaitForCamera(camera));
        OnSession(camera, [](CameraSession& s) { s.Connection().Close(); });
    }
    // Runs action while a modal dialog is up; closer gets that dialog.
    void WithModal(const std::function<void(QDialog*)>& closer, const std::function<void()>& action) {
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            closer(dialog);
        });
        action();
    }

    RecordingHostUi ui;
    std::unique_ptr<SimulatedCamera> sim;
    CameraController camera;
    QWidget mainWindow;
    CameraDocument doc{camera};
    ServiceDialogs services{&doc, &mainWindow};
};

// --- manual command ------------------------------------------------------

TEST_F(EngineerWindows, ManualSendUpperCasesTypedTextAndClosingReadsEverythingBack) {
    Open();
    QSignalSpy updated(&doc, &CameraDocument::UpdateAllViews);
    WithModal(
        [&](QDialog* dialog) {
            auto* field = FindControl<QLineEdit>(dialog, manualId::kTransmission);
            auto* received = FindControl<QLineEdit>(dialog, manualId::kReceived);
            received->setText("stale");
            QTest::keyClicks(field, "01ff01080a0000");
            EXPECT_EQ(field->text(), "01FF01080A0000");
            FindControl<QPushButton>(dialog, manualId::kSend)->click();
            EXPECT_EQ(received->text(), "");
            Settle();
            EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"01FF01080A0000"});
            EXPECT_EQ(sim->Register(sim::area::kCommon, 0x08), 10u);
            sim->ClearPayloads();
            QTest::keyClick(field, Qt::Key_Return);   // Enter acts as Exit
        },
        [&] { services.OnManualCommand(); });
    Settle();
    EXPECT_TRUE(ui.boxes.empty()) << BoxTexts(ui).front();
    // The document's read-back after the dialog: every readable register.
    EXPECT_GT(CountPrefix(sim->Payloads(), "01FF81"), 30u);
    EXPECT_EQ(updated.count(), 1);
}

// Return on a focused push button presses it; Return in a field keeps the
// dialog's default command (closing).
TEST_F(EngineerWindows, ReturnOnAFocusedButtonPressesItInEveryEngineerWindow) {
    Open();
    sim->SetRegister(sim::area::kCommon, 0x0A, 0x1234);
    WithModal(
        [&](QDialog* dialog) {
            auto* field = FindControl<QLineEdit>(dialog, manualId::kTransmission);
            field->setText("01FF01080A0000");
            QTest::keyClick(FindControl<QPushButton>(dialog, manualId::kSend), Qt::Key_Return);
            Settle();
            EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"01FF01080A0000"});
            EXPECT_TRUE(dialog->isVisible());
            field->setText("01FF810A000000");
            QTest::keyClick(FindControl<QPushButton>(dialog, manualId::kRead), Qt::Key_Enter, Qt::KeypadModifier);
            Settle();
            EXPECT_EQ(FindControl<QLineEdit>(dialog, manualId::kReceived)->text(), "123400");
            EXPECT_TRUE(dialog->isVisible());
            QTest::keyClick(field, Qt::Key_Return);
        },
        [&] { services.OnManualCommand(); });

    services.OnCommandMenu();
    QDialog* editor = services.RegisterEditorWindow();
    sim->SetRegister(sim::area::kDsp, 0x05, 0xAB);
    Settle();
    sim->ClearPayloads();
    QTest::keyClick(FindControl<QPushButton>(editor, editorId::kFirstRead + 5), Qt::Key_Return);
    Settle();
    EXPECT_EQ(FindControl<QLineEdit>(editor, editorId::kFirstData + 5)->text(), "AB");
    QTest::keyClick(FindControl<QPushButton>(editor, editorId::kFirstWrite + 5), Qt::Key_Return);
    Settle();
    EXPECT_EQ(sim->Payloads(), (std::vector<std::string>{"00FF8205000000", "00FF0205AB0000"}));
    EXPECT_TRUE(editor->isVisible());

    services.OnDefectsCorrection();
    auto* defects = qobject_cast<::DefectsDialog*>(services.DefectsWindow());
    ASSERT_NE(defects, nullptr);
    QTest::keyClick(FindControl<QPushButton>(defects, defectsId::kDetect), Qt::Key_Return);
    Settle();
    EXPECT_TRUE(defects->IsPolling());
    EXPECT_TRUE(defects->isVisible());
    defects->StopPolling();
    Settle();
    EXPECT_TRUE(ui.boxes.empty()) << BoxTexts(ui).front();
}

TEST_F(EngineerWindows, ManualReadShowsTheReplyAndFailuresLeaveItEmpty) {
    Open();
    sim->SetRegister(sim::area::kCommon, 0x0A, 0x1234);
    WithModal(
        [&](QDialog* dialog) {
            auto* field = FindControl<QLineEdit>(dialog, manualId::kTransmission);
            auto* received = FindControl<QLineEdit>(dialog, manualId::kReceived);
            field->setText("01FF810A000000");
            FindControl<QPushButton>(dialog, manualId::kRead)->click();
            Settle();
            EXPECT_EQ(received->text(), "123400");
            EXPECT_TRUE(ui.boxes.empty());

            // A write answered with ACK only: Read fails with the time-out and
            // the field stays empty.
            field->setText("01FF01080A0000");
            FindControl<QPushButton>(dialog, manualId::kRead)->click();
            EXPECT_EQ(received->text(), "");
            Settle();
            EXPECT_EQ(received->text(), "");
            EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{StatusMessageFor(status::kTimeout)});
            dialog->reject();   // Escape / close box
        },
        [&] { services.OnManualCommand(); });
    // Closing after a failed exchange still reads everything back.
    Settle();
    EXPECT_GT(CountPrefix(sim->Payloads(), "01FF81"), 30u);
}

TEST_F(EngineerWindows, ManualTextOf23CharactersIsRefusedBeforeTheLine) {
    Open();
    WithModal(
        [&](QDialog* dialog) {
            auto* field = FindControl<QLineEdit>(dialog, manualId::kTransmission);
            QTest::keyClicks(field, QString(23, QLatin1Char('a')));
            FindControl<QPushButton>(dialog, manualId::kSend)->click();
            Settle();
            EXPECT_EQ(sim->Stats().enquiries, 0);
            EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"ERROR - Illegal message size of transmission data. "});

            // 22 characters go out.
            field->backspace();
            FindControl<QPushButton>(dialog, manualId::kSend)->click();
            Settle();
            ASSERT_EQ(sim->Payloads().size(), 1u);
            EXPECT_EQ(sim->Payloads().front(), std::string(22, 'A'));

            // Pasted text keeps printable ASCII only, so what is shown is what is sent.
            field->clear();
            field->insert(QString::fromUtf8("ab\tc\u00e9 d"));
            EXPECT_EQ(field->text(), "ABC D");
            dialog->accept();
        },
        [&] { services.OnManualCommand(); });
}

// --- register editor -------------------------------------------------------

TEST_F(EngineerWindows, EditorOpensOnDspWithTheKeySentOncePerNewWindow) {
    Open();
    services.OnCommandMenu();
    QDialog* first = services.RegisterEditorWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &mainWindow);
    Settle();
    EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"00FF01605A3C00"});
    EXPECT_TRUE(FindControl<QAbstractButton>(first, editorId::kAreaDsp)->isChecked());
    EXPECT_TRUE(FindControl<QAbstractButton>(first, editorId::kFirstPage)->isChecked());
    EXPECT_TRUE(FindControl<QAbstractButton>(first, editorId::kModeFpga)->isChecked());
    EXPECT_EQ(FindControl<QLineEdit>(first, editorId::kFirstAddress + 31)->text(), "1F");
    EXPECT_EQ(FindControl<QLineEdit>(first, editorId::kFirstData + 31)->text(), "00");

    services.OnCommandMenu();   // visible: only focused
    EXPECT_EQ(services.RegisterEditorWindow(), first);
    Settle();
    EXPECT_EQ(sim->Payloads().size(), 1u);

    QTest::keyClick(FindControl<QLineEdit>(first, editorId::kFirstData), Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
    QPointer<QDialog> old(first);
    services.OnCommandMenu();   // hidden: replaced by a new window, which sends the key again
    EXPECT_NE(services.RegisterEditorWindow(), first);
    Settle();
    EXPECT_EQ(sim->Payloads(), (std::vector<std::string>{"00FF01605A3C00", "00FF01605A3C00"}));
    QTest::qWait(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    // Enter in a field closes the window as well.
    QTest::keyClick(FindControl<QLineEdit>(services.RegisterEditorWindow(), editorId::kFirstData), Qt::Key_Return);
    EXPECT_FALSE(services.RegisterEditorWindow()->isVisible());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(EngineerWindows, EditorWriteAllOnCommonPage60StopsAtTheBlankRow) {
    Open();
    services.OnCommandMenu();
    QDialog* editor = services.RegisterEditorWindow();
    Settle();
    sim->ClearPayloads();
    FindControl<QAbstractButton>(editor, editorId::kAreaCommon)->click();
    FindControl<QAbstractButton>(editor, editorId::kFirstPage + 3)->click();
    EXPECT_EQ(FindControl<QLineEdit>(editor, editorId::kFirstAddress + 30)->text(), "7E");
    EXPECT_EQ(FindControl<QLineEdit>(editor, editorId::kFirstAddress + 31)->text(), "");
    FindControl<QPushButton>(editor, editorId::kWriteAll)->click();
    Settle();
    const auto payloads = sim->Payloads();
    ASSERT_EQ(payloads.size(), 31u);
    EXPECT_EQ(payloads.front(), "00FF0160000000");
    EXPECT_EQ(payloads.back(), "00FF017E000000");
    EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"アドレスの入力が不正です。"});

    // Page 80-9F lists nothing for common: the run stops at row 0 and sends nothing.
    sim->ClearPayloads();
    ui.boxes.clear();
    FindControl<QAbstractButton>(editor, editorId::kFirstPage + 4)->click();
    FindControl<QPushButton>(editor, editorId::kWriteAll)->click();
    EXPECT_TRUE(camera.IsIdle());
    EXPECT_TRUE(sim->Payloads().empty());
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(EngineerWindows, EditorReadFillsARowAndModeSwitchChangesOnlyTheModeByte) {
    Open();
    services.OnCommandMenu();
    QDialog* editor = services.RegisterEditorWindow();
    sim->SetRegister(sim::area::kDsp, 0x05, 0xAB);
    Settle();
    sim->ClearPayloads();
    FindControl<QPushButton>(editor, editorId::kFirstRead + 5)->click();
    Settle();
    EXPECT_EQ(FindControl<QLineEdit>(editor, editorId::kFirstData + 5)->text(), "AB");
    EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"00FF8205000000"});

    auto* data0 = FindControl<QLineEdit>(editor, editorId::kFirstData);
    data0->setText("3C");
    FindControl<QPushButton>(editor, editorId::kFirstWrite)->click();
    FindControl<QAbstractButton>(editor, editorId::kModeEeprom)->click();
    EXPECT_EQ(data0->text(), "3C");   // a mode click does not refill the rows
    FindControl<QPushButton>(editor, editorId::kFirstWrite)->click();
    Settle();
    const auto payloads = sim->Payloads();
    ASSERT_EQ(payloads.size(), 3u);
    EXPECT_EQ(payloads[1], "00FF02003C0000");
    EXPECT_EQ(payloads[2], "01FF02003C0000");

    // A click on the area already chosen resets every data field.
    FindControl<QAbstractButton>(editor, editorId::kAreaDsp)->click();
    EXPECT_EQ(data0->text(), "00");
    EXPECT_EQ(FindControl<QLineEdit>(editor, editorId::kFirstData + 5)->text(), "00");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(EngineerWindows, EditorBulkButtonsStopAtTheFirstBadRowOrFailedExchange) {
    Open();
    services.OnCommandMenu();
    QDialog* editor = services.RegisterEditorWindow();
    auto data = [&](int row) { return FindControl<QLineEdit>(editor, editorId::kFirstData + row); };
    auto click = [&](int id) { FindControl<QAbstractButton>(editor, id)->click(); };
    Settle();

    // Read all on common page 60-7F: rows 60 to 7E are read, the blank row 31 stops the run.
    click(editorId::kAreaCommon);
    click(editorId::kFirstPage + 3);
    for (int k = 0; k < editorId::kRowCount; ++k) data(k)->setText("ZZZZ");
    sim->ClearPayloads();
    click(editorId::kReadAll);
    Settle();
    auto payloads = sim->Payloads();
    ASSERT_EQ(payloads.size(), 31u);
    EXPECT_EQ(payloads.front(), "00FF8160000000");
    EXPECT_EQ(payloads.back(), "00FF817E000000");
    EXPECT_EQ(data(0)->text(), "5A3C");   // the key the editor wrote when it opened
    for (int k = 0; k < 31; ++k) EXPECT_NE(data(k)->text(), "ZZZZ") << "row " << k;
    EXPECT_EQ(data(31)->text(), "ZZZZ");
    EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"アドレスの入力が不正です。"});

    // A failed exchange ends either run at that row, reported once; later rows stay untouched.
    ui.boxes.clear();
    click(editorId::kAreaDsp);
    for (int k = 0; k < editorId::kRowCount; ++k) data(k)->setText("ZZ");
    sim->ClearPayloads();
    sim->WithSimulator([](sim::CameraSimulator& s) { s.Options().stopAfter = s.Stats().frames + 3; });
    click(editorId::kReadAll);
    Settle();
    EXPECT_EQ(sim->Payloads().size(), 3u);
    EXPECT_EQ(data(2)->text(), "00");
    EXPECT_EQ(data(3)->text(), "ZZ");
    EXPECT_EQ(data(31)->text(), "ZZ");
    EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{StatusMessageFor(status::kTimeout)});

    ui.boxes.clear();
    click(editorId::kAreaDsp);
    sim->ClearPayloads();
    sim->WithSimulator([](sim::CameraSimulator& s) { s.Options().stopAfter = s.Stats().frames + 2; });
    click(editorId::kWriteAll);
    Settle();
    EXPECT_EQ(sim->Payloads(), (std::vector<std::string>{"00FF0260000000", "00FF0261000000"}));
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// --- defects -----------------------------------------------------------------

class DefectsWindow : public EngineerWindows {
protected:
    // Opens the window and waits for its opening reads.
    ::DefectsDialog* OpenDefects(const sim::SimOptions& options = {}) {
        Open(options);
        services.OnDefectsCorrection();
        EXPECT_TRUE(WaitForCamera(camera));
        return qobject_cast<::DefectsDialog*>(services.DefectsWindow());
    }
    void Click(QWidget* dialog, int id) { FindControl<QAbstractButton>(dialog, id)->click(); }
    void SetSilent(bool silent) {
        sim->WithSimulator([silent](sim::CameraSimulator& s) { s.Options().silent = silent; });
    }
};

TEST_F(DefectsWindow, OpeningShowsStoredValuesThenReadsHighAndTheSwitch) {
    Open();
    sim->SetRegister(sim::area::kCommon, 0x4C, 5);
    sim->SetRegister(sim::area::kCommon, 0x4B, 1);
    sim->SetRegister(sim::area::kCommon, 0x4E, 99);
    Store(reg::kWhiteSpotThreshold, 9);
    Store(reg::kWhiteSpotThreshold2, 7);
    services.OnDefectsCorrection();
    QDialog* dlg = services.DefectsWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "DEFECTS CORRECTION MENU");
    auto* high = FindControl<QScrollBar>(dlg, defectsId::kHighBar);
    EXPECT_EQ(high->value(), 9);   // at once: the stored value, until the read comes back
    Settle();
    EXPECT_EQ(sim->Payloads(), (std::vector<std::string>{"01FF814C000000", "01FF814B000000"}));
    EXPECT_EQ(high->value(), 5);
    EXPECT_EQ(FindControl<QLabel>(dlg, defectsId::kHighText)->text(), " 5\n");
    EXPECT_EQ(FindControl<QScrollBar>(dlg, defectsId::kLowBar)->value(), 7);
    EXPECT_EQ(FindControl<QLabel>(dlg, defectsId::kLowText)->text(), " 7\n");
    EXPECT_TRUE(FindControl<QAbstractButton>(dlg, defectsId::kCorrectionOn)->isChecked());
    EXPECT_FALSE(FindControl<QAbstractButton>(dlg, defectsId::kCorrectionOff)->isChecked());

    // OFF writes 0 through the document, which marks itself modified.
    sim->ClearPayloads();
    doc.SetModifiedFlag(false);
    Click(dlg, defectsId::kCorrectionOff);
    Settle();
    EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"01FF014B000000"});
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DefectsWindow, UnknownSwitchValueSelectsNeitherButton) {
    Open();
    sim->SetRegister(sim::area::kCommon, 0x4B, 3);
    services.OnDefectsCorrection();
    Settle();
    QDialog* dlg = services.DefectsWindow();
    EXPECT_FALSE(FindControl<QAbstractButton>(dlg, defectsId::kCorrectionOn)->isChecked());
    EXPECT_FALSE(FindControl<QAbstractButton>(dlg, defectsId::kCorrectionOff)->isChecked());
}

TEST_F(DefectsWindow, ThresholdStepsWriteAndClampAndAFailedWritePutsTheBarBack) {
    Open();
    sim->SetRegister(sim::area::kCommon, 0x4C, 250);
    services.OnDefectsCorrection();
    Settle();
    QDialog* dlg = services.DefectsWindow();
    auto* high = FindControl<QScrollBar>(dlg, defectsId::kHighBar);
    ASSERT_EQ(high->value(), 250);
    sim->ClearPayloads();
    high->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(high->value(), 255);   // the thumb moves at once
    Settle();
    EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"01FF014CFF0000"});
    EXPECT_EQ(high->value(), 255);
    EXPECT_EQ(FindControl<QLabel>(dlg, defectsId::kHighText)->text(), " 255 ");

    auto* low = FindControl<QScrollBar>(dlg, defectsId::kLowBar);
    low->setValue(0);
    sim->ClearPayloads();
    low->triggerAction(QAbstractSlider::SliderSingleStepSub);   // at 0: writes 0 again
    Settle();
    EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"01FF014E000000"});
    low->triggerAction(QAbstractSlider::SliderToMaximum);        // ignored
    Settle();
    EXPECT_EQ(sim->Payloads().size(), 1u);
    EXPECT_EQ(low->value(), 0);

    // A failed write puts the bar back to the stored value; the text stays.
    sim->WithSimulator([](sim::CameraSimulator& s) { s.Options().nakFrame = true; });
    high->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_LT(high->value(), 255);
    Settle();
    EXPECT_EQ(high->value(), 255);
    EXPECT_EQ(high->sliderPosition(), 255);
    EXPECT_EQ(FindControl<QLabel>(dlg, defectsId::kHighText)->text(), " 255 ");
    EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{StatusMessageFor(status::kUnexpectedChar)});
}

TEST_F(DefectsWindow, FinishedDetectionStopsPollingAndListsTheDefects) {
    sim::SimOptions o;
    o.detectPolls = 2;
    o.defects = 3;
    DefectsDialog* dlg = OpenDefects(o);
    ASSERT_NE(dlg, nullptr);
    Click(dlg, defectsId::kDetect);
    ASSERT_TRUE(WaitUntil([&] { return dlg->IsPolling(); }));
    dlg->hide();   // polling goes on while hidden
    ASSERT_TRUE(WaitUntil([&] { return !ui.boxes.empty(); }));
    Settle();   // the list read that follows the message
    EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{"Detect is finished."});
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::None);
    EXPECT_FALSE(dlg->IsPolling());
    const QString list = FindControl<QPlainTextEdit>(dlg, defectsId::kList)->toPlainText();
    EXPECT_EQ(list.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(list.startsWith(QString::fromStdString(defects::FormatDefectLine(
                                    1, sim::CameraSimulator::DefectCoordinate(0, 0),
                                    sim::CameraSimulator::DefectCoordinate(0, 1)))
                                    .trimmed()));
    // Start, two "running" reads, the final read, then x/y of 3 entries and the end mark.
    EXPECT_EQ(CountPrefix(sim->Payloads(), "00FF814D"), 3u);
    EXPECT_EQ(CountPrefix(sim->Payloads(), "00FF91"), 7u);
}

TEST_F(DefectsWindow, ListScrollsOnlyVerticallyAndKeepsEveryCoordinateLineWhole) {
    DefectsDialog* dlg = OpenDefects();
    ASSERT_NE(dlg, nullptr);
    auto* list = FindControl<QPlainTextEdit>(dlg, defectsId::kList);
    // The widest coordinate line, enough lines to scroll, and the note of a list that ended early.
    defects::DefectTable table;
    table.points.assign(127, defects::DefectPoint{65534, 65534});
    table.result = status::kTimeout;
    list->setPlainText(QString::fromStdString(defects::FormatDefectList(table)));
    QApplication::processEvents();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    const QString widest = QString::fromStdString(defects::FormatDefectLine(127, 65534, 65534)).trimmed();
    EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(widest), list->viewport()->width());
}

// The editor's bulk runs and the defect list count their exchanges as they
// go ("n of N" in the main window's status bar).
TEST_F(DefectsWindow, BulkRunsCountTheirSteps) {
    sim::SimOptions o;
    o.defects = 3;
    DefectsDialog* dlg = OpenDefects(o);
    ASSERT_NE(dlg, nullptr);
    services.OnCommandMenu();
    QDialog* editor = services.RegisterEditorWindow();
    Click(editor, editorId::kAreaCommon);
    Click(editor, editorId::kFirstPage + 3);
    Settle();
    QSignalSpy progress(&camera, &CameraController::RunProgress);
    auto shown = [&progress] {
        std::vector<std::string> texts;
        for (const QList<QVariant>& step : progress)
            texts.push_back(RunProgressText(step[0].toInt(), step[1].toInt(), step[2].toInt()));
        progress.clear();
        return texts;
    };
    auto counted = [](const std::string& text, int last, int total) {
        std::vector<std::string> texts;
        for (int n = 1; n <= last; ++n) texts.push_back(text + std::to_string(n) + " of " + std::to_string(total));
        return texts;
    };
    // Rows 60 to 7E; the blank 32nd row ends the run before the line.
    const int rows = editorId::kRowCount;
    struct Run {
        int button;
        std::string text;
    };
    for (const Run& run : {Run{editorId::kReadAll, "Reading registers... "}, Run{editorId::kWriteAll, "Writing registers... "}}) {
        Click(editor, run.button);
        Settle();
        EXPECT_EQ(shown(), counted(run.text, rows - 1, rows)) << run.text;
    }
    // Three entries and the end mark.
    Click(dlg, defectsId::kRead);
    Settle();
    EXPECT_EQ(shown(), counted("Reading defect list... ", 4, defects::kMaxEntries));
}

// Reading the list can be stopped between two entries: the list keeps the
// entries read so far, and the status bar says how far the run got.
TEST_F(DefectsWindow, StoppedListReadShowsTheEntriesReadSoFar) {
    sim::SimOptions o;
    o.defects = 40;
    o.replyGapUs = 20000;   // a slow camera: each reply 20 ms after its ACK
    DefectsDialog* dlg = OpenDefects(o);
    ASSERT_NE(dlg, nullptr);
    auto* list = FindControl<QPlainTextEdit>(dlg, defectsId::kList);
    list->setPlainText("old");
    sim->ClearPayloads();
    QSignalSpy progress(&camera, &CameraController::RunProgress);
    QSignalSpy stopped(&doc, &CameraDocument::RunStopped);
    Click(dlg, defectsId::kRead);
    ASSERT_TRUE(WaitUntil([&] { return progress.count() >= 1; }));
    EXPECT_TRUE(camera.RunUnderWay());
    camera.StopRun();
    Settle();

    const QStringList lines = list->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const int read = static_cast<int>(lines.size());
    ASSERT_GE(read, 1);
    ASSERT_LT(read, o.defects);
    for (int i = 0; i < read; ++i) {
        EXPECT_EQ(lines[i].toStdString(),
                  QString::fromStdString(defects::FormatDefectLine(i + 1, sim::CameraSimulator::DefectCoordinate(i, 0),
                                                                   sim::CameraSimulator::DefectCoordinate(i, 1)))
                      .trimmed()
                      .toStdString());
    }
    // Nothing was read after the entry the run stopped behind.
    EXPECT_EQ(CountPrefix(sim->Payloads(), "00FF91"), static_cast<size_t>(2 * read));
    EXPECT_TRUE(ui.boxes.empty()) << BoxTexts(ui).front();
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped[0][0].toString().toStdString(),
              "Reading defect list... stopped after " + std::to_string(read) + " of 128");
}

TEST_F(DefectsWindow, OverflowAndErrorStatusStopPollingWithoutReadingTheList) {
    struct Case {
        uint32_t result;
        const char* message;
    };
    for (const Case& c : {Case{sim::kDetectOverflow, "Number of detect is over."}, Case{sim::kDetectError, "Detect error"}}) {
        sim::SimOptions o;
        o.detectPolls = 1;
        o.detectResult = c.result;
        DefectsDialog* dlg = OpenDefects(o);
        ui.boxes.clear();
        FindControl<QPlainTextEdit>(dlg, defectsId::kList)->setPlainText("earlier list");
        Click(dlg, defectsId::kDetect);
        ASSERT_TRUE(WaitUntil([&] { return !ui.boxes.empty(); }));
        EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{c.message});
        EXPECT_FALSE(dlg->IsPolling());
        QTest::qWait(3 * defects::kPollIntervalMs / 2);
        EXPECT_TRUE(camera.IsIdle());
        EXPECT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(CountPrefix(sim->Payloads(), "00FF91"), 0u);
        EXPECT_EQ(FindControl<QPlainTextEdit>(dlg, defectsId::kList)->toPlainText(), "earlier list");
        delete services.DefectsWindow();
    }
}

TEST_F(DefectsWindow, FailedStartDoesNotPollAStaleStatus) {
    DefectsDialog* dlg = OpenDefects();
    Store(reg::kWhiteSpotDetect, 0);   // a stale "finished"
    sim->WithSimulator([](sim::CameraSimulator& s) { s.Options().nakFrame = true; });
    Click(dlg, defectsId::kDetect);
    Settle();
    EXPECT_FALSE(dlg->IsPolling());
    QTest::qWait(defects::kPollIntervalMs + 50);
    EXPECT_TRUE(camera.IsIdle());
    EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{StatusMessageFor(status::kUnexpectedChar)});
}

// A camera that takes longer to fail a read than a poll interval: the timer
// waits for the read on its way, every failed read is reported once, and the
// next tick reads again.
TEST_F(DefectsWindow, FailedPollReadsAreReportedOnceEachAndPollingGoesOn) {
    sim::SimOptions o;
    o.detectPolls = 1000;
    DefectsDialog* dlg = OpenDefects(o);
    ProtocolTimeouts slowToFail = FastTimeouts();
    slowToFail.messageAttempts = 1;
    ASSERT_GT(static_cast<int>(slowToFail.ackAfterEnqMs) * slowToFail.enqAttempts, defects::kPollIntervalMs);
    OnSession(camera, [&slowToFail](CameraSession& s) { s.Connection().SetTimeouts(slowToFail); });
    Store(reg::kWhiteSpotDetect, 0);   // a stale "finished"
    Click(dlg, defectsId::kDetect);
    // Between two poll reads: nothing is on its way.
    ASSERT_TRUE(WaitUntil([&] { return dlg->IsPolling() && camera.IsIdle(); }));
    SetSilent(true);
    QSignalSpy started(&camera, &CameraController::ActivityChanged);
    QSignalSpy busy(&camera, &CameraController::BusyChanged);
    constexpr size_t kFailedReads = 3;
    ASSERT_TRUE(WaitUntil([&] { return ui.boxes.size() >= kFailedReads; }, 10000));
    EXPECT_TRUE(dlg->IsPolling());
    dlg->StopPolling();
    Settle();

    // One report for each read, and each read on its own: the camera had
    // nothing else to do from its start to its report.
    EXPECT_EQ(static_cast<size_t>(started.count()), ui.boxes.size());
    EXPECT_EQ(busy.count(), 2 * started.count());
    for (int i = 0; i < busy.count(); ++i) EXPECT_EQ(busy[i][0].toBool(), i % 2 == 0) << i;
    // Every report is the time-out; none claims a finished detection from the stale value.
    for (const RecordedBox& b : ui.boxes) EXPECT_EQ(b.text, StatusMessageFor(status::kTimeout));
}

TEST_F(DefectsWindow, HeldPageRepeatStopsAtAFailedWriteAndTheBarGoesBack) {
    Open();
    sim->SetRegister(sim::area::kCommon, 0x4C, 100);
    services.OnDefectsCorrection();
    Settle();
    QDialog* dlg = services.DefectsWindow();
    auto* high = FindControl<QScrollBar>(dlg, defectsId::kHighBar);
    ASSERT_EQ(high->value(), 100);
    sim->WithSimulator([](sim::CameraSimulator& s) { s.Options().nakFrame = true; });
    const int framesBefore = sim->Stats().enquiries;
    // Press in the trough right of the thumb and never release: the bar
    // steps at once and would repeat while the button is held.
    QTest::mousePress(high, Qt::LeftButton, {}, QPoint(high->width() - high->height() - 4, high->height() / 2));
    EXPECT_GT(high->sliderPosition(), 100);
    ASSERT_TRUE(WaitUntil([&] { return !ui.boxes.empty(); }));
    Settle();
    const int framesAfterFirst = sim->Stats().enquiries;
    QTest::qWait(800);   // longer than the repeat's delay and several of its steps
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(camera.IsIdle());
    EXPECT_EQ(sim->Stats().enquiries, framesAfterFirst);
    EXPECT_GT(framesAfterFirst, framesBefore);
    EXPECT_EQ(high->value(), 100);
    EXPECT_EQ(high->sliderPosition(), 100);
    QTest::mouseRelease(high, Qt::LeftButton);
}

TEST_F(DefectsWindow, ReopeningAHiddenDialogEndsItsPolling) {
    sim::SimOptions o;
    o.detectPolls = 1000;   // status 1 for good
    DefectsDialog* first = OpenDefects(o);
    Click(first, defectsId::kDetect);
    ASSERT_TRUE(WaitUntil([&] { return CountPrefix(sim->Payloads(), "00FF814D") >= 2; }));
    Click(first, defectsId::kClose);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(first->IsPolling());

    QPointer<QDialog> old(first);
    services.OnDefectsCorrection();
    EXPECT_FALSE(first->IsPolling());   // stopped before its deletion comes round
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    auto* fresh = qobject_cast<::DefectsDialog*>(services.DefectsWindow());
    ASSERT_NE(fresh, nullptr);
    Settle();
    EXPECT_FALSE(fresh->IsPolling());
    const size_t polls = CountPrefix(sim->Payloads(), "00FF814D");
    QTest::qWait(2 * defects::kPollIntervalMs);
    EXPECT_EQ(CountPrefix(sim->Payloads(), "00FF814D"), polls);
    EXPECT_TRUE(ui.boxes.empty());
}

// The camera went silent while a detection is followed: opening the window
// again does not wait for the poll read on its way, and the replaced window
// neither reports that read nor reads again.
TEST_F(DefectsWindow, ReopeningWhileAPollReadWaitsOnASilentCamera) {
    sim::SimOptions o;
    o.detectPolls = 1000;
    DefectsDialog* first = OpenDefects(o);
    Click(first, defectsId::kDetect);
    ASSERT_TRUE(WaitUntil([&] { return CountPrefix(sim->Payloads(), "00FF814D") >= 1 && camera.IsIdle(); }));
    SetSilent(true);
    QSignalSpy started(&camera, &CameraController::ActivityChanged);
    ASSERT_TRUE(WaitUntil([&] { return started.count() == 1; }));   // the next poll read waits for an answer
    Click(first, defectsId::kClose);
    QPointer<QDialog> old(first);
    QElapsedTimer clock;
    clock.start();
    services.OnDefectsCorrection();
    EXPECT_LT(clock.elapsed(), FastTimeouts().ackAfterEnqMs);
    auto* fresh = qobject_cast<::DefectsDialog*>(services.DefectsWindow());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_FALSE(first->IsPolling());

    // The old read gives up; then the new window's reads go out, and the camera answers again.
    ASSERT_TRUE(WaitUntil([&] { return started.count() >= 2; }, 10000));
    sim->SetRegister(sim::area::kCommon, 0x4C, 42);
    SetSilent(false);
    Settle();
    EXPECT_TRUE(old.isNull());
    EXPECT_TRUE(ui.boxes.empty()) << BoxTexts(ui).front();
    EXPECT_EQ(FindControl<QScrollBar>(fresh, defectsId::kHighBar)->value(), 42);
    const size_t polls = CountPrefix(sim->Payloads(), "00FF814D");
    QTest::qWait(3 * defects::kPollIntervalMs);
    EXPECT_EQ(CountPrefix(sim->Payloads(), "00FF814D"), polls);
    EXPECT_TRUE(camera.IsIdle());
    EXPECT_FALSE(fresh->IsPolling());
}

TEST_F(DefectsWindow, ReadListsDefectsAndMarksACutShortList) {
    sim::SimOptions o;
    o.defects = 0;
    DefectsDialog* dlg = OpenDefects(o);
    auto* list = FindControl<QPlainTextEdit>(dlg, defectsId::kList);
    list->setPlainText("old");
    sim->ClearPayloads();
    Click(dlg, defectsId::kRead);
    Settle();
    EXPECT_EQ(list->toPlainText(), "");
    EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"00FF9100000000"});

    sim->WithSimulator([](sim::CameraSimulator& s) {
        s.Options().defects = 4;
        s.Options().stopAfter = 3 + 3;   // frames so far, then x0 y0 x1
    });
    Click(dlg, defectsId::kRead);
    Settle();
    const QStringList lines = list->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("No. 1: x = "));
    EXPECT_EQ(lines[1].toStdString(), FormatString(str::service::kDefectListIncomplete, "2"));
    EXPECT_EQ(BoxTexts(ui), std::vector<std::string>{StatusMessageFor(status::kTimeout)});
}

} // namespace
} // namespace sltx::test
