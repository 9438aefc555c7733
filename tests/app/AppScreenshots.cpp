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
#include "app/AppSettings.h"
#include "app/ChannelSetupDialog.h"
#include "app/MainWindow.h"
#include "app/Application.h"
#include "widgets/DialogBuilder.h"
#include "res/ChannelSetupLayout.h"
#include "support/CameraWait.h"
#include "support/SimulatedCamera.h"
#include "support/SysfsFixture.h"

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
    ASSERT_EQ(app.Start(), std::nullopt);
    EXPECT_TRUE(setupSaved);
    ASSERT_TRUE(sltx::test::WaitForCamera(app.Camera()));
    // Idle ("Ready", the COM indicator) comes only from a blocking event loop.
    QEventLoop idle;
    QTimer::singleShot(kSettleMs, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_TRUE(Save(app.Window(), dir, "main-window.png"));
}

// The setup dialog with COM 1 mapped to a USB adapter by its by-id name, on a
// fixture machine with a 16550A, an FTDI adapter and a modem-class adapter.
TEST(AppScreenshots, SetupDialogWithThePortMapping) {
    const QString dir = qEnvironmentVariable("SLTX_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "SLTX_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    QTemporaryDir home;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    sltx::test::SysfsFixture tree;
    tree.AddUart("ttyS0", 4);
    tree.AddUart("ttyS1", 0);
    tree.AddUsbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "ftdi_sio");
    tree.AddUsbAcm("ttyACM0", {"Arduino (www.arduino.cc)", "Uno", "85736323838351F0E1E1"});
    setenv("SLTX_SYSFS_ROOT", tree.SysRoot().c_str(), 1);
    setenv("SLTX_DEV_ROOT", tree.DevRoot().c_str(), 1);
    unsetenv("SLTX_COM1");
    // The dialog looks the stored mapping up in the settings itself.
    sltx::settings::WritePortPath(1, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

    ChannelSetupDialog dialog;
    dialog.show();
    EXPECT_TRUE(Save(&dialog, dir, "setup-dialog-port-mapping.png"));

    unsetenv("SLTX_SYSFS_ROOT");
    unsetenv("SLTX_DEV_ROOT");
}

} // namespace
