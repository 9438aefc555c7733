// Pictures of the setup dialog and the main window for the documentation,
// taken against the simulated camera. Runs only when SLTX_SCREENSHOT_DIR names
// a folder:
//   SLTX_SCREENSHOT_DIR=docs/screenshots build/tests/app/app_screenshots
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

#include "ModalDriver.h"
#include "app/ChannelSetupDialog.h"
#include "app/MainWindow.h"
#include "app/Application.h"
#include "widgets/DialogBuilder.h"
#include "res/ChannelSetupLayout.h"
#include "support/SimulatedCamera.h"

namespace {

constexpr int kSettleMs = 100;

bool Save(QWidget* window, const QString& dir, const char* name) {
    QTest::qWait(kSettleMs);
    return window->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

TEST(AppScreenshots, SetupDialogAndMainWindow) {
    const QString dir = qEnvironmentVariable("SLTX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "SLTX_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);

    QTemporaryDir home;
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    sltx::test::SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning()) << camera.Error();
    setenv("SLTX_COM1", camera.SlavePath().c_str(), 1);

    sltx::test::ModalDriver driver;
    bool setupSaved = false;
    driver.setup = [&](ChannelSetupDialog& dlg) {
        setupSaved = Save(&dlg, dir, "setup-dialog.png");
        QTest::mouseClick(sltx::ui::FindControl<QPushButton>(&dlg, sltx::commsetup::kOpen), Qt::LeftButton);
    };
    Application app("Vantor engineer mode", {});
    ASSERT_EQ(app.InitInstance(), Application::kContinue);
    EXPECT_TRUE(setupSaved);
    // Idle ("Ready", the COM indicator) comes only from a blocking event loop.
    QEventLoop idle;
    QTimer::singleShot(kSettleMs, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_TRUE(Save(app.Window(), dir, "main-window.png"));
}

} // namespace
