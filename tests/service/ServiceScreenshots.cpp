// Pictures of the three service dialogs for the documentation, taken against
// the simulated camera. Runs only when SLTX_SCREENSHOT_DIR names a folder:
//   SLTX_SCREENSHOT_DIR=docs build/tests/service/service_screenshots

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ServiceTestCamera.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "service/ServiceDialogs.h"
#include "widgets/DialogBuilder.h"
#include "res/RegisterEditorLayout.h"
#include "res/DefectsLayout.h"
#include "res/ManualCommandLayout.h"
#include "support/CameraWait.h"
#include "support/RecordingHostUi.h"

namespace sltx::test {
namespace {

using sltx::ui::FindControl;

bool Save(QWidget* window, const QString& dir, const char* name) {
    QTest::qWait(50);
    return window->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

TEST(ServiceScreenshots, TakeThePictures) {
    const QString dir = qEnvironmentVariable("SLTX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "SLTX_SCREENSHOT_DIR not set";

    RecordingHostUi ui;
    sim::SimOptions options;
    options.defects = 6;
    options.detectPolls = 2;
    SimulatedCamera sim(options);
    CameraController camera;
    OnSession(camera, [&sim](CameraSession& session) { OpenOnSimulator(session, sim); });
    sim.SetRegister(sim::area::kCommon, 0x4C, 40);
    sim.SetRegister(sim::area::kCommon, 0x4B, 1);
    // LOW is shown as stored: the read-back after the manual command stores it.
    sim.SetRegister(sim::area::kCommon, 0x4E, 12);
    sim.SetRegister(sim::area::kDsp, 0x03, 0x5A);
    sim.SetRegister(sim::area::kCommon, 0x0A, 0x1234);

    QWidget mainWindow;
    mainWindow.resize(200, 100);
    mainWindow.show();
    CameraDocument doc(camera);
    doc.SetOwnerWindow(&mainWindow);
    ServiceDialogs services(&doc, &mainWindow);

    // Manual command: a register read typed in and its reply.
    bool manualSaved = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        FindControl<QLineEdit>(dialog, idc::manual::kTransmission)->setText("01FF810A000000");
        FindControl<QPushButton>(dialog, idc::manual::kRead)->click();
        ASSERT_TRUE(WaitForCamera(camera));
        manualSaved = Save(dialog, dir, "service-manual-command.png");
        dialog->accept();
    });
    services.OnManualCommand();
    EXPECT_TRUE(manualSaved);
    ASSERT_TRUE(WaitForCamera(camera));   // the read-back after the dialog

    // Register editor on DSP page 00-1F with one register read.
    services.OnCommandMenu();
    QDialog* editor = services.RegisterEditorWindow();
    ASSERT_NE(editor, nullptr);
    FindControl<QPushButton>(editor, idc::editor::kFirstRead + 3)->click();
    ASSERT_TRUE(WaitForCamera(camera));
    EXPECT_TRUE(Save(editor, dir, "service-command-menu.png"));

    // Defects dialog after a detection that found six defects.
    services.OnDefectsCorrection();
    QDialog* defects = services.DefectsWindow();
    ASSERT_NE(defects, nullptr);
    FindControl<QPushButton>(defects, idc::defects::kDetect)->click();
    EXPECT_TRUE(QTest::qWaitFor([&ui] { return !ui.boxes.empty(); }, kCameraWaitMs));
    ASSERT_TRUE(WaitForCamera(camera));   // the list read after the message
    EXPECT_TRUE(Save(defects, dir, "service-defects.png"));
    EXPECT_TRUE(ui.boxes.size() == 1 && ui.boxes[0].text == "Detect is finished.");
    OnSession(camera, [](CameraSession& session) { session.Connection().Close(); });
}

} // namespace
} // namespace sltx::test
