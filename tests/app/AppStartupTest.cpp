// The desktop program end to end against the simulated camera: setup dialog,
// start-up read, main window, document files and the end of the run. Each test
// runs with its own HOME / XDG folders; widgets are found by their ids.
#include "support/TestTimeouts.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QWindow>
#include <QDropEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "ModalDriver.h"
#include "app/AppSettings.h"
#include "app/ChannelSetupDialog.h"
#include "app/MainWindow.h"
#include "service/ServiceDialogs.h"
#include "app/Application.h"
#include "document/CameraDocument.h"
#include "app/DesktopRegistration.h"
#include "widgets/DialogBuilder.h"
#include "camera/CameraSession.h"
#include "camera/RegisterValues.h"
#include "camera/SlDataFile.h"
#include "res/ChannelSetupLayout.h"
#include "res/MainMenuLayout.h"
#include "sim/Ser2netProcess.h"
#include "sim/TlsCertificates.h"
#include "panel/ControlPanel.h"
#include "support/CameraWait.h"
#include "support/SimulatedCamera.h"
#include "support/SysfsFixture.h"

using sltx::ui::FindControl;
namespace cs = sltx::commsetup;
namespace menu = sltx::menu;

namespace {

// Register used to tell the camera's values from the table defaults.
constexpr int kProbe = sltx::reg::kGainLevel;
constexpr int kIdleMs = 50;
constexpr int kHighestComPort = 10;
// Start() of a program that goes on to its event loop.
constexpr int kRunning = -1;

using sltx::test::FastTimeouts;
using sltx::test::WaitForCamera;

// A value of the probe register in range and unlike its default.
int32_t ProbeValue() {
    const RegisterEntry& e = g_registerTable[kProbe];
    return e.defaultValue == e.minimum ? e.maximum : e.minimum;
}

void ClickId(QWidget* dialog, int id) {
    auto* button = FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

void RunIdle() {
    QEventLoop loop;
    QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

bool IsReadPayload(const std::string& payload) {
    // Read commands use the area code plus 0x80: the fifth character is 8 or 9.
    return payload.size() > 4 && (payload[4] == '8' || payload[4] == '9');
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(camera.IsRunning()) << camera.Error();
        setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit().constData(), 1);
        setenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit().constData(), 1);
        // No system-wide registration unless a test makes one.
        setenv("XDG_DATA_DIRS", (home.path() + "/system").toLocal8Bit().constData(), 1);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
        for (int port = 1; port <= kHighestComPort; ++port) unsetenv(("SLTX_COM" + std::to_string(port)).c_str());
        setenv("SLTX_COM1", camera.SlavePath().c_str(), 1);
        const RegisterEntry& e = g_registerTable[kProbe];
        camera.SetRegister(e.writeArea, e.address, static_cast<uint32_t>(ProbeValue()));
    }

    // Runs the start-up sequence; the driver answers the setup dialog. The
    // application's camera session gets the short time-outs before the channel
    // is opened and read. The exit code of a program that ended at start-up,
    // or kRunning.
    int Start(std::vector<std::string> args = {}, std::string argv0 = "sltx-remote") {
        app = std::make_unique<Application>(std::move(argv0), std::move(args));
        sltx::test::OnSession(app->Camera(),
                              [](CameraSession& session) { session.Connection().SetTimeouts(FastTimeouts()); });
        return app->Start().value_or(kRunning);
    }

    MainWindow* Frame() const { return app->Window(); }
    CameraDocument* Doc() const { return app->Document(); }
    // The application's camera; it lives as long as the application, also
    // after a start-up that ended early.
    CameraController& Camera() const { return app->Camera(); }
    // What the camera's session answers, asked on the camera's thread.
    template <typename F>
    auto Ask(F question) const {
        decltype(question(std::declval<CameraSession&>())) answer{};
        sltx::test::OnSession(Camera(), [&](CameraSession& session) { answer = question(session); });
        return answer;
    }
    bool CameraLinkOpen() const { return Ask([](CameraSession& s) { return s.Connection().IsCameraLinkOpen(); }); }
    // Sets the probe register's stored value in the session; the document follows.
    void SetStored(int32_t value) {
        sltx::test::OnSession(Camera(), [value](CameraSession& s) { s.Values().SetValue(kProbe, value); });
    }
    QString Path(const char* name) const { return home.path() + "/" + name; }

    QTemporaryDir home;
    sltx::test::SimulatedCamera camera;
    sltx::test::ModalDriver driver;
    std::unique_ptr<Application> app;
};

// --- setup dialog and channel ------------------------------------------------------

struct ComCase {
    std::vector<int> clicks;
    int port;
    speed_t speed;
};

class ComChoiceTest : public AppTest, public ::testing::WithParamInterface<ComCase> {};

TEST_P(ComChoiceTest, OpensTheChosenPortAndReadsTheCamera) {
    const ComCase& c = GetParam();
    setenv(("SLTX_COM" + std::to_string(c.port)).c_str(), camera.SlavePath().c_str(), 1);
    driver.setup = [&c](ChannelSetupDialog& dlg) {
        for (int id : c.clicks) ClickId(&dlg, id);
        // A COM port: the baud controls are live, the library controls greyed.
        for (int id : {cs::kBaud9600, cs::kBaud115200, cs::kBaudBox}) {
            EXPECT_TRUE(FindControl<QWidget>(&dlg, id)->isEnabled()) << id;
        }
        for (int id : {cs::kLibraryPath, cs::kLibraryExtension, cs::kBrowse}) {
            EXPECT_FALSE(FindControl<QWidget>(&dlg, id)->isEnabled()) << id;
        }
        ClickId(&dlg, cs::kOpen);
    };
    ASSERT_EQ(Start(), kRunning);
    EXPECT_TRUE(driver.boxes.empty());
    EXPECT_TRUE(Camera().Snapshot().portOpen);
    EXPECT_EQ(Camera().Snapshot().port, c.port);
    const int fd = ::open(camera.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    // The start-up read brought the camera's value, and nothing marked the document.
    EXPECT_EQ(Doc()->GetValue(kProbe), ProbeValue());
    EXPECT_FALSE(Doc()->IsModified());
    RunIdle();
    QLabel* indicator = Frame()->ComIndicator();
    EXPECT_EQ(indicator->text(), QString("COM%1").arg(c.port));
    EXPECT_GE(indicator->contentsRect().width(), indicator->fontMetrics().horizontalAdvance("COM10"));
    app.reset();  // end of the run
    EXPECT_EQ(sltx::settings::ReadComPort(), c.port);
}

INSTANTIATE_TEST_SUITE_P(Ports, ComChoiceTest,
                         ::testing::Values(ComCase{{}, 1, B9600}, ComCase{{cs::kCom1 + 2, cs::kBaud115200}, 3, B115200},
                                           ComCase{{cs::kMatrox, cs::kCom10}, 10, B9600}));

struct BoardCase {
    int button;
    bool typePath;
};

class BoardChoiceTest : public AppTest, public ::testing::WithParamInterface<BoardCase> {};

// clseremc.dll and clsermtx.dll resolve (as lib<stem>.so on the test's run path) to
// the simulator library; Other Factory takes the path typed into the edit.
TEST_P(BoardChoiceTest, OpensTheCameraLinkLibraryAndReadsEvenWithAFile) {
    const BoardCase& c = GetParam();
    const QString dataFile = Path("board.sl");
    ASSERT_TRUE(sltx::SlDataFile::Save(dataFile.toStdString(), RegisterValues()).ok);
    driver.setup = [&c](ChannelSetupDialog& dlg) {
        ClickId(&dlg, c.button);
        auto* edit = FindControl<QLineEdit>(&dlg, cs::kLibraryPath);
        EXPECT_EQ(edit->isEnabled(), c.typePath);
        EXPECT_EQ(FindControl<QWidget>(&dlg, cs::kBrowse)->isEnabled(), c.typePath);
        EXPECT_EQ(FindControl<QWidget>(&dlg, cs::kLibraryExtension)->isEnabled(), c.typePath);
        EXPECT_FALSE(FindControl<QWidget>(&dlg, cs::kBaud9600)->isEnabled());
        EXPECT_FALSE(FindControl<QWidget>(&dlg, cs::kBaud115200)->isEnabled());
        EXPECT_FALSE(FindControl<QWidget>(&dlg, cs::kBaudBox)->isEnabled());
        EXPECT_TRUE(FindControl<QAbstractButton>(&dlg, cs::kBaud9600)->isChecked());
        if (c.typePath) QTest::keyClicks(edit, QString::fromStdString(sltx::test::SimulatedCamera::CameraLinkLibraryPath()));
        ClickId(&dlg, cs::kOpen);
        ASSERT_TRUE(dlg.Chosen().has_value());
        EXPECT_TRUE(dlg.Chosen()->IsCameraLink());
        EXPECT_EQ(dlg.Chosen()->ComPort(), 0);
    };
    ASSERT_EQ(Start({dataFile.toStdString()}), kRunning);
    ASSERT_TRUE(WaitForCamera(Camera()));   // the file's write was queued at the start
    EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
    EXPECT_TRUE(CameraLinkOpen());
    EXPECT_FALSE(Camera().Snapshot().portOpen);
    RunIdle();
    EXPECT_EQ(Frame()->ComIndicator()->text(), " ?");
    app.reset();
    EXPECT_EQ(sltx::settings::ReadComPort(), 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardChoiceTest,
                         ::testing::Values(BoardCase{cs::kEuresys, false}, BoardCase{cs::kMatrox, false},
                                           BoardCase{cs::kOtherFactory, true}));

// A library that loads but whose serial port does not open: the program says
// so in its own box, and the start-up read then finds no open port.
TEST_F(AppTest, BoardWhoseSerialPortDoesNotOpenShowsBoardOpenErrorThenThePortError) {
    setenv("SLTX_CAMSIM", "--init-fails", 1);
    driver.setup = [](ChannelSetupDialog& dlg) {
        ClickId(&dlg, cs::kOtherFactory);
        QTest::keyClicks(FindControl<QLineEdit>(&dlg, cs::kLibraryPath),
                         QString::fromStdString(sltx::test::SimulatedCamera::CameraLinkLibraryPath()));
        ClickId(&dlg, cs::kOpen);
    };
    ASSERT_EQ(Start(), kRunning);
    unsetenv("SLTX_CAMSIM");
    ASSERT_EQ(driver.boxes.size(), 2u);
    EXPECT_EQ(driver.boxes[0].text, "Board Open Error");
    EXPECT_EQ(driver.boxes[0].title, "Error");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(driver.boxes[1].text, "ERROR - Communication port not opened.");
    EXPECT_FALSE(Ask([](CameraSession& s) { return s.Connection().IsOpen(); }));
    ASSERT_NE(Frame(), nullptr);
}

TEST_F(AppTest, OtherFactoryWithAnEmptyPathStartsWithoutAChannel) {
    driver.setup = [](ChannelSetupDialog& dlg) {
        ClickId(&dlg, cs::kOtherFactory);
        ClickId(&dlg, cs::kOpen);
        ASSERT_TRUE(dlg.Chosen().has_value());
        EXPECT_TRUE(dlg.Chosen()->libraryPath.empty());
    };
    ASSERT_EQ(Start(), kRunning);
    // The failed load is reported, and the program runs all the same.
    ASSERT_FALSE(driver.boxes.empty());
    for (const auto& box : driver.boxes) EXPECT_EQ(box.icon, QMessageBox::Critical) << box.text.toStdString();
    EXPECT_FALSE(CameraLinkOpen());
    EXPECT_TRUE(camera.Payloads().empty());
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->isVisible());
    RunIdle();
    EXPECT_EQ(Frame()->ComIndicator()->text(), " ?");
    app.reset();
    EXPECT_EQ(sltx::settings::ReadComPort(), 0);
}

class CancelTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(CancelTest, EndsWithExitCodeOneAndStoresPortZero) {
    const int way = GetParam();
    driver.setup = [way](ChannelSetupDialog& dlg) {
        if (way == 0) ClickId(&dlg, cs::kCancel);
        else if (way == 1) QTest::keyClick(&dlg, Qt::Key_Escape);
        else dlg.close();
        EXPECT_FALSE(dlg.Chosen().has_value());
    };
    EXPECT_EQ(Start(), Application::kExitFailure);
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_FALSE(Camera().Snapshot().portOpen);
    app.reset();   // the end of the program
    EXPECT_EQ(sltx::settings::ReadComPort(), 0);
    // The file-type registration was made before the dialog.
    EXPECT_TRUE(QFile::exists(sltx::desktop::MimePackagePath()));
    EXPECT_TRUE(QFile::exists(sltx::desktop::DesktopEntryPath()));
}

INSTANTIATE_TEST_SUITE_P(CancelButtonEscapeAndCloseBox, CancelTest, ::testing::Values(0, 1, 2));

TEST_F(AppTest, BrowseFillsThePathAndKeepsOtherFactory) {
    ChannelSetupDialog dlg;
    dlg.show();
    ClickId(&dlg, cs::kOtherFactory);
    auto* edit = FindControl<QLineEdit>(&dlg, cs::kLibraryPath);
    QTest::keyClicks(edit, "typed.so");
    // A cancelled Browse keeps what was typed.
    QStringList filters;
    QString title;
    QString suffix;
    driver.fileDialog = [&](QFileDialog& files) {
        filters = files.nameFilters();
        title = files.windowTitle();
        suffix = files.defaultSuffix();
        files.reject();
    };
    ClickId(&dlg, cs::kBrowse);
    EXPECT_EQ(title, "OPEN DLL FILE");
    EXPECT_EQ(filters, QStringList({"so file (*.so)", "dll file (*.dll)", "all file (*.*)"}));
    EXPECT_EQ(suffix, "so");   // a library name typed without extension
    EXPECT_EQ(edit->text(), "typed.so");
    const QString library = QString::fromStdString(sltx::test::SimulatedCamera::CameraLinkLibraryPath());
    driver.fileDialog = [&library](QFileDialog& files) {
        files.selectFile(library);
        static_cast<QDialog&>(files).accept();
    };
    ClickId(&dlg, cs::kBrowse);
    EXPECT_EQ(edit->text(), library);
    EXPECT_TRUE(FindControl<QAbstractButton>(&dlg, cs::kOtherFactory)->isChecked());
    // Enter is OPEN.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(dlg.Chosen().has_value());
    EXPECT_TRUE(dlg.Chosen()->IsCameraLink());
    EXPECT_EQ(dlg.Chosen()->choice, cs::kChoiceOtherFactory);
    EXPECT_EQ(dlg.Chosen()->CameraLinkLibrary(), library.toStdString());
}

// A COM port mapped to a TLS server: the [Tls] settings give the CA, a wrong
// one is refused with the reason in the box, and Insecure warns at the start.
TEST_F(AppTest, TlsSettingsOfTheSettingsFileReachTheOpen) {
    sltx::sim::TlsCertificates certificates;
    ASSERT_TRUE(certificates.IsReady()) << certificates.Error();
    sltx::sim::Ser2netSetup tls;
    tls.tlsKey = certificates.ServerKey();
    tls.tlsCert = certificates.ServerCert();
    sltx::sim::Ser2netProcess server(camera.SlavePath(), tls);
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    setenv("SLTX_COM2", server.Rfc2217Name().c_str(), 1);
    const auto openCom2 = [](ChannelSetupDialog& dlg) {
        ClickId(&dlg, cs::kCom1 + 1);
        ClickId(&dlg, cs::kOpen);
    };
    struct Case {
        const char* what;
        std::string caFile;
        bool insecure;
        bool opens;
        const char* box;   // part of the one box shown, empty: none
    };
    const Case cases[] = {
        {"the server's CA", certificates.CaCert(), false, true, ""},
        {"another CA", certificates.OtherCaCert(), false, false, "certificate was refused"},
        {"another CA, checks off", certificates.OtherCaCert(), true, true, "TLS certificate checks are off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const auto stored = sltx::settings::Open();
            stored->setValue("Tls/CaFile", QString::fromStdString(c.caFile));
            stored->setValue("Tls/Insecure", c.insecure);
        }
        ASSERT_TRUE(server.WaitUntilDeviceReleased(std::chrono::seconds(5)));
        driver.boxes.clear();
        driver.setup = openCom2;
        ASSERT_EQ(Start(), kRunning);
        EXPECT_EQ(Camera().Snapshot().portOpen, c.opens);
        if (*c.box == 0) {
            EXPECT_TRUE(driver.boxes.empty()) << driver.boxes.front().text.toStdString();
        } else {
            ASSERT_EQ(driver.boxes.size(), 1u);
            EXPECT_TRUE(driver.boxes[0].text.contains(QString::fromLatin1(c.box))) << driver.boxes[0].text.toStdString();
        }
        app.reset();   // lets go of the server before the next start
    }
    unsetenv("SLTX_COM2");
}

TEST_F(AppTest, PortThatDoesNotOpenShowsOneErrorAndAQuestionMark) {
    setenv("SLTX_COM2", Path("no-such-tty").toLocal8Bit().constData(), 1);
    driver.setup = [](ChannelSetupDialog& dlg) {
        ClickId(&dlg, cs::kCom1 + 1);
        ClickId(&dlg, cs::kOpen);
    };
    ASSERT_EQ(Start(), kRunning);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(driver.boxes[0].text.startsWith("ERROR - "));
    EXPECT_TRUE(camera.Payloads().empty());
    EXPECT_EQ(Doc()->GetValue(kProbe), g_registerTable[kProbe].defaultValue);
    ASSERT_NE(Frame(), nullptr);
    EXPECT_TRUE(Frame()->isVisible());
    RunIdle();
    EXPECT_EQ(Frame()->ComIndicator()->text(), " ?");
    app.reset();
    EXPECT_EQ(sltx::settings::ReadComPort(), 2);
}

// --- start-up with a data file ----------------------------------------------------

TEST_F(AppTest, DataFileOnTheCommandLineIsWrittenInsteadOfReading) {
    const QString file = Path("start.sl");
    const int32_t fileValue = g_registerTable[kProbe].defaultValue == 1 ? 2 : 1;
    RegisterValues fileValues;
    fileValues.SetValue(kProbe, fileValue);
    ASSERT_TRUE(sltx::SlDataFile::Save(file.toStdString(), fileValues).ok);

    ASSERT_EQ(Start({file.toStdString()}), kRunning);
    ASSERT_TRUE(WaitForCamera(Camera()));   // the file's write was queued at the start
    EXPECT_TRUE(driver.boxes.empty());
    const auto payloads = camera.Payloads();
    ASSERT_FALSE(payloads.empty());
    EXPECT_TRUE(std::none_of(payloads.begin(), payloads.end(), IsReadPayload));
    const RegisterEntry& e = g_registerTable[kProbe];
    EXPECT_EQ(camera.Register(e.writeArea, e.address), static_cast<uint32_t>(fileValue));
    EXPECT_EQ(Doc()->GetPathName(), QFileInfo(file).absoluteFilePath());
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(AppTest, ForeignDataFileOnTheCommandLineStartsAsWithoutAFile) {
    const QString file = Path("foreign.sl");
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        out << '\x17' << "SL-Q90 Data VERSION1.00" << std::string(288, '\0');
    }
    ASSERT_EQ(Start({file.toStdString()}), kRunning);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text,
              "File type mismatch.\nFile \"foreign.sl\" does not contain data for  SL-TX(R)700_900NCK apprication.");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Warning);
    // The camera was read instead, so the panel shows the camera's values.
    EXPECT_EQ(Doc()->GetValue(kProbe), ProbeValue());
    EXPECT_TRUE(Doc()->GetPathName().isEmpty());
}

TEST_F(AppTest, EmptyDataFileOnTheCommandLineTakesItsNameAndReadsTheCamera) {
    const QString file = Path("empty.sl");
    { std::ofstream out(file.toStdString(), std::ios::binary); }
    ASSERT_EQ(Start({file.toStdString()}), kRunning);
    EXPECT_TRUE(driver.boxes.empty());
    // Nothing came from the file, so the panel shows the camera's values, not the defaults.
    EXPECT_EQ(Doc()->GetValue(kProbe), ProbeValue());
    const auto payloads = camera.Payloads();
    EXPECT_TRUE(std::all_of(payloads.begin(), payloads.end(), IsReadPayload));
    EXPECT_EQ(Doc()->GetPathName(), QFileInfo(file).absoluteFilePath());
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(AppTest, UnreadableDataFileOnTheCommandLineEndsTheProgram) {
    EXPECT_EQ(Start({Path("missing.sl").toStdString()}), Application::kExitFailure);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, Path("missing.sl") + " was not found.");
    EXPECT_TRUE(Camera().Snapshot().portOpen);
    app.reset();   // the end of the program closes the port: another program may open it
    CameraConnection other;
    EXPECT_TRUE(other.OpenDevice(camera.SlavePath(), 9600).Ok());
}

// --- main window -------------------------------------------------------------------

TEST_F(AppTest, ProgressTextGivesWayToReadyWhenIdle) {
    ASSERT_EQ(Start(), kRunning);
    sltx::GetHostUi().SetStatusText("Sending Gain Level data to camera...");
    EXPECT_EQ(Frame()->StatusText(), "Sending Gain Level data to camera...");
    RunIdle();
    EXPECT_EQ(Frame()->StatusText(), "Ready");
}

struct MenuCase {
    const char* argv0;
    std::vector<int> interfaceIds;   // 0 for a separator
};

class InterfaceMenuTest : public AppTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(InterfaceMenuTest, FollowsTheExecutableName) {
    ASSERT_EQ(Start({}, GetParam().argv0), kRunning);
    std::vector<int> ids;
    for (QAction* action : Frame()->InterfaceMenu()->actions()) {
        ids.push_back(action->isSeparator() ? 0 : action->objectName().toInt());
    }
    EXPECT_EQ(ids, GetParam().interfaceIds);
    if (QAction* serial = Frame()->FindMenuCommand(menu::kSerialPort)) {
        EXPECT_FALSE(serial->isEnabled());
    }
    // Highlighting an item shows its prompt in the message pane.
    Frame()->FindMenuCommand(menu::kWriteToCamera)->showStatusText(Frame()->menuBar());
    EXPECT_EQ(Frame()->StatusText(), "Write Every Camera Data To Camera");
    // Ctrl+R reaches Read From Camera in both modes.
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(WaitForCamera(Camera()));
    EXPECT_TRUE(Doc()->IsModified());
    // Ctrl+W writes to the camera and Ctrl+P opens the Command Menu, trimmed menu or not.
    camera.ClearPayloads();
    QTest::keyClick(Frame(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitForCamera(Camera()));
    const auto written = camera.Payloads();
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(std::none_of(written.begin(), written.end(), IsReadPayload));
    QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(Frame()->EngineerWindows()->RegisterEditorWindow(), nullptr);
    EXPECT_TRUE(Frame()->EngineerWindows()->RegisterEditorWindow()->isVisible());
    ASSERT_TRUE(WaitForCamera(Camera()));
    EXPECT_TRUE(driver.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, InterfaceMenuTest,
    ::testing::Values(MenuCase{"sltx-remote", {menu::kReadFromCamera, menu::kWriteToCamera}},
                      MenuCase{"/opt/x/vantor ENGINEER Mode.bin",
                               {menu::kManualCommand, menu::kReadFromCamera, menu::kWriteToCamera, 0,
                                menu::kSerialPort, menu::kCommandMenu, menu::kDefectsCorrection}}));

// --- document ----------------------------------------------------------------------

TEST_F(AppTest, SaveAfterStartupWrites312BytesOfTheCameraValues) {
    ASSERT_EQ(Start(), kRunning);
    const QString target = Path("saved");   // no extension: ".sl" is added
    QString title;
    QStringList filters;
    QStringList proposed;
    driver.fileDialog = [&](QFileDialog& dlg) {
        title = dlg.windowTitle();
        filters = dlg.nameFilters();
        proposed = dlg.selectedFiles();
        dlg.selectFile(target);
        static_cast<QDialog&>(dlg).accept();
    };
    Frame()->FindMenuCommand(menu::kFileSave)->trigger();
    // An untitled document asks for a name, proposing its title with the extension.
    EXPECT_EQ(title, "Save As");
    EXPECT_EQ(filters, QStringList({"SL-TX(R)700NCK Files (*.sl)", "All Files (*.*)"}));
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_EQ(QFileInfo(proposed[0]).fileName(), "Untitled.sl");
    QFile file(target + ".sl");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 312);
    EXPECT_EQ(bytes.left(24), QByteArray("\x17SL-Q90 Data Version1.00"));
    const auto value = [&bytes](int i) {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + 24 + 4 * i;
        return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    };
    EXPECT_EQ(value(kProbe), ProbeValue());
    EXPECT_EQ(Doc()->GetTitle(), "saved.sl");
    EXPECT_FALSE(Doc()->IsModified());
    ASSERT_FALSE(Doc()->RecentFiles().Entries().empty());
    EXPECT_EQ(Doc()->RecentFiles().Entries()[0], (target + ".sl").toStdString());
}

TEST_F(AppTest, MismatchedFileLeavesValuesCameraAndDocumentAlone) {
    ASSERT_EQ(Start(), kRunning);
    const QString current = Path("current.sl");
    ASSERT_TRUE(Doc()->DoSave(current));
    Doc()->SetModifiedFlag(true);
    const QString foreign = Path("other.sl");
    {
        std::ofstream out(foreign.toStdString(), std::ios::binary);
        out << '\x17' << "sl-q90 data version1.00" << std::string(288, '\x01');
    }
    camera.ClearPayloads();
    const int32_t before = Doc()->GetValue(kProbe);
    driver.fileDialog = [&foreign](QFileDialog& dlg) {
        dlg.selectFile(foreign);
        static_cast<QDialog&>(dlg).accept();
    };
    driver.answers = {QMessageBox::No};   // the save prompt comes first
    Frame()->FindMenuCommand(menu::kFileOpen)->trigger();
    ASSERT_EQ(driver.boxes.size(), 2u);
    EXPECT_EQ(driver.boxes[0].text, "Save changes to current.sl?");
    EXPECT_EQ(driver.boxes[1].text,
              "File type mismatch.\nFile \"other.sl\" does not contain data for  SL-TX(R)700_900NCK apprication.");
    EXPECT_EQ(driver.boxes[1].title, " SL-TX(R)700_900NCK");
    EXPECT_EQ(Doc()->GetValue(kProbe), before);
    EXPECT_TRUE(camera.Payloads().empty());
    EXPECT_EQ(Doc()->GetPathName(), current);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->RecentFiles().Entries().size(), 1u);
    // Reached through a recent-file entry: the same message, and the list stays as it was.
    Doc()->RecentFiles().Add(foreign.toStdString());
    driver.answers = {QMessageBox::No};
    Doc()->OnOpenRecentFile(0);
    ASSERT_EQ(driver.boxes.size(), 4u);
    EXPECT_EQ(driver.boxes[3].text, driver.boxes[1].text);
    EXPECT_EQ(Doc()->GetPathName(), current);
    EXPECT_EQ(Doc()->RecentFiles().Entries().size(), 2u);
}

TEST_F(AppTest, ExitAfterReadAsksToSaveAndCancelKeepsTheWindow) {
    ASSERT_EQ(Start(), kRunning);
    Frame()->FindMenuCommand(menu::kReadFromCamera)->trigger();
    ASSERT_TRUE(WaitForCamera(Camera()));
    ASSERT_TRUE(Doc()->IsModified());
    driver.answers = {QMessageBox::Cancel, QMessageBox::No};
    EXPECT_FALSE(Frame()->close());
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Save changes to Untitled?");
    EXPECT_TRUE(Frame()->isVisible());
    // Yes with a cancelled Save As also keeps the window and the data.
    driver.answers = {QMessageBox::Yes};
    EXPECT_FALSE(Frame()->close());
    EXPECT_TRUE(Doc()->IsModified());
    driver.answers = {QMessageBox::No};
    EXPECT_TRUE(Frame()->close());
}

TEST_F(AppTest, ReadWithoutCameraShowsOneErrorAndLeavesTheDocument) {
    ASSERT_EQ(Start(), kRunning);
    camera.WithSimulator([](sltx::sim::CameraSimulator& s) { s.Options().silent = true; });
    Frame()->FindAccelerator(menu::kReadFromCameraKey)->trigger();
    ASSERT_TRUE(WaitForCamera(Camera()));
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(driver.boxes[0].text.startsWith("ERROR - "));
    EXPECT_FALSE(Doc()->IsModified());
}

// The busy cursor is the panel's while the camera works: the program's other
// windows and its message boxes keep the normal one.
TEST_F(AppTest, CameraWorkShowsTheBusyCursorOnThePanelOnly) {
    ASSERT_EQ(Start(), kRunning);
    ControlPanel* panel = Frame()->Panel();
    EXPECT_FALSE(panel->testAttribute(Qt::WA_SetCursor));
    Frame()->FindMenuCommand(menu::kReadFromCamera)->trigger();
    EXPECT_EQ(panel->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(WaitForCamera(Camera()));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AppTest, OpeningTheCurrentFileAgainSendsNothing) {
    ASSERT_EQ(Start(), kRunning);
    const QString file = Path("again.sl");
    ASSERT_TRUE(Doc()->DoSave(file));
    camera.ClearPayloads();
    EXPECT_EQ(Doc()->OpenDocumentFile(home.path() + "/./again.sl"), CameraDocument::OpenResult::AlreadyOpen);
    EXPECT_TRUE(camera.Payloads().empty());
    // The recent-file entry opens it from the File menu as well.
    QAction* recent = Frame()->FindMenuCommand(menu::kRecentFile1);
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->text().endsWith("again.sl"));
    recent->trigger();
    EXPECT_TRUE(camera.Payloads().empty());
    EXPECT_TRUE(driver.boxes.empty());
}

TEST_F(AppTest, TruncatedFileShowsUnexpectedFormatAndSendsNothing) {
    ASSERT_EQ(Start(), kRunning);
    const QString file = Path("short.sl");
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        out << '\x17' << "SL-Q90 Data Version1.00" << std::string(100, '\x01');
    }
    camera.ClearPayloads();
    const int32_t before = Doc()->GetValue(kProbe);
    EXPECT_EQ(Doc()->OpenDocumentFile(file), CameraDocument::OpenResult::NotLoaded);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Unexpected file format.");
    EXPECT_EQ(driver.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(Doc()->GetValue(kProbe), before);
    EXPECT_TRUE(camera.Payloads().empty());
    EXPECT_EQ(Doc()->GetTitle(), "Untitled");
}

TEST_F(AppTest, WindowIs830By560OutsideItsFrame) {
    ASSERT_EQ(Start(), kRunning);
    RunIdle();
    // The window system's frame (the offscreen platform draws a thin one) is
    // inside the 830 x 560; the client gets the rest.
    const QMargins frame = Frame()->windowHandle()->frameMargins();
    EXPECT_EQ(Frame()->frameGeometry().size(), QSize(830, 560));
    EXPECT_EQ(Frame()->size(), MainWindow::ClientSizeFor(frame));
    const struct {
        QMargins frame;
        QSize client;
    } cases[] = {
        {{0, 0, 0, 0}, {830, 560}},
        {{4, 28, 4, 4}, {822, 528}},
        {{1, 1, 1, 1}, {828, 558}},
    };
    for (const auto& c : cases) EXPECT_EQ(MainWindow::ClientSizeFor(c.frame), c.client);
}

// Dropped files open one after another as File Open opens them: each is
// loaded and written to the camera, the last one stays the document.
TEST_F(AppTest, DroppedFilesOpenOneAfterAnother) {
    ASSERT_EQ(Start(), kRunning);
    const QString first = Path("first.sl");
    const QString second = Path("second.sl");
    ASSERT_TRUE(Doc()->DoSave(first));
    ASSERT_TRUE(Doc()->DoSave(second));
    Doc()->OnNewDocument();
    const auto drop = [this](const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths) urls.append(QUrl::fromLocalFile(p));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &dropped);
    };
    const auto writes = [this] {
        const auto p = camera.Payloads();
        return std::count_if(p.begin(), p.end(), [](const std::string& s) { return !IsReadPayload(s); });
    };

    camera.ClearPayloads();
    drop({first});
    ASSERT_TRUE(WaitForCamera(Camera()));
    EXPECT_EQ(Doc()->GetPathName(), first);
    const auto oneFile = writes();
    EXPECT_GT(oneFile, 0);

    camera.ClearPayloads();
    drop({first, second});
    ASSERT_TRUE(WaitForCamera(Camera()));
    EXPECT_EQ(Doc()->GetPathName(), second);
    // The first is the open document already: only the second is written.
    EXPECT_EQ(writes(), oneFile);
    EXPECT_EQ(Doc()->RecentFiles().Entries().front(), second.toStdString());
    EXPECT_TRUE(driver.boxes.empty());
}

TEST_F(AppTest, RecentFilesAreStoredAtTheEndAndShownAtTheNextStart) {
    ASSERT_EQ(Start(), kRunning);
    const QString older = Path("older.sl");
    const QString newer = Path("newer.sl");
    ASSERT_TRUE(Doc()->DoSave(older));
    ASSERT_TRUE(Doc()->DoSave(newer));
    app.reset();   // end of the run stores the list
    {
        auto settings = sltx::settings::Open();
        EXPECT_EQ(settings->value("Recent File List/File1").toString(), newer);
        EXPECT_EQ(settings->value("Recent File List/File2").toString(), older);
    }
    ASSERT_EQ(Start(), kRunning);
    EXPECT_EQ(Doc()->RecentFiles().Entries(), (std::vector<std::string>{newer.toStdString(), older.toStdString()}));
    QAction* recent1 = Frame()->FindMenuCommand(menu::kRecentFile1);
    QAction* recent2 = Frame()->FindMenuCommand(menu::kRecentFile1 + 1);
    ASSERT_TRUE(recent1 && recent2);
    EXPECT_TRUE(recent1->text().endsWith("newer.sl"));
    EXPECT_TRUE(recent2->text().endsWith("older.sl"));
}

// Ctrl+N, Ctrl+O and Ctrl+S from the keyboard, and Yes at the save prompt saving first.
TEST_F(AppTest, FileKeysAndYesAtTheSavePrompt) {
    ASSERT_EQ(Start(), kRunning);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    const QString file = Path("keys.sl");
    ASSERT_TRUE(Doc()->DoSave(file));
    const auto stored = [&file] {
        RegisterValues values;
        EXPECT_EQ(sltx::SlDataFile::Load(file.toStdString(), values).status, sltx::SlDataFile::LoadStatus::Ok);
        return values.GetValue(kProbe);
    };

    // Ctrl+S saves a titled document under its name, without a dialog.
    SetStored(ProbeValue() - 1);
    Doc()->SetModifiedFlag(true);
    QTest::keyClick(Frame(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(stored(), ProbeValue() - 1);

    // Ctrl+N on a modified document: Yes saves, then the document is untitled.
    SetStored(ProbeValue());
    Doc()->SetModifiedFlag(true);
    driver.answers = {QMessageBox::Yes};
    QTest::keyClick(Frame(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text, "Save changes to keys.sl?");
    EXPECT_EQ(stored(), ProbeValue());
    EXPECT_EQ(Doc()->GetTitle(), "Untitled");
    EXPECT_FALSE(Doc()->IsModified());

    // Ctrl+O shows the Open dialog.
    QString title;
    driver.fileDialog = [&title](QFileDialog& dlg) {
        title = dlg.windowTitle();
        static_cast<QDialog&>(dlg).reject();
    };
    Frame()->activateWindow();   // back from the message box
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(title, "Open");
    EXPECT_EQ(Doc()->GetTitle(), "Untitled");
}

TEST_F(AppTest, AboutBoxShowsTheTwoLinesAndOk) {
    ASSERT_EQ(Start(), kRunning);
    QString text;
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget* about = QApplication::activeModalWidget();
        ASSERT_NE(about, nullptr);
        title = about->windowTitle();
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) text = label->text();
        }
        QTest::mouseClick(FindControl<QPushButton>(about, 1), Qt::LeftButton);
    });
    Frame()->FindMenuCommand(menu::kAppAbout)->trigger();
    EXPECT_EQ(title, "About SL-TX(R)700_900NCK");
    EXPECT_EQ(text, "SL-TX(R)700_900NCK Remote\n For Windows XP/2000/NT/Me/98  Ver. 0.8.6.0");
}

TEST_F(AppTest, UnregisterRemovesEverythingAndTheEndStoresNothing) {
    ASSERT_EQ(Start({"-UNREGISTER"}), Application::kExitOk);
    app.reset();   // the end of the program
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(driver.boxes[0].text,
              "System registry entries have been removed and the INI file (if any) was deleted.");
    EXPECT_FALSE(QFile::exists(sltx::desktop::MimePackagePath()));
    EXPECT_FALSE(QFile::exists(sltx::desktop::DesktopEntryPath()));
    EXPECT_FALSE(sltx::settings::Open()->contains("Settings/COM Port"));
}

// With the package installed, its system-wide launcher and type serve every
// user: a run writes nothing under the user's data folder.
TEST_F(AppTest, InstalledPackageRegistersTheTypeSoARunWritesNothingForTheUser) {
    const QString system = home.path() + "/system";
    ASSERT_TRUE(QDir().mkpath(system + "/applications"));
    ASSERT_TRUE(QDir().mkpath(system + "/mime/packages"));
    QFile(system + "/applications/sltx-remote.desktop").open(QIODevice::WriteOnly);
    EXPECT_FALSE(sltx::desktop::SystemWideRegistration());  // the type is not there yet
    QFile(system + "/mime/packages/sltx-remote.xml").open(QIODevice::WriteOnly);
    EXPECT_TRUE(sltx::desktop::SystemWideRegistration());
    ASSERT_EQ(Start(), kRunning);
    EXPECT_FALSE(QFile::exists(sltx::desktop::MimePackagePath()));
    EXPECT_FALSE(QFile::exists(sltx::desktop::DesktopEntryPath()));
    EXPECT_FALSE(QDir(home.path() + "/data").exists());
}

// What the desktop tools made from our two files goes with them, unless
// another program's files are in the same folders.
TEST_F(AppTest, UnregisterTakesTheCachesMadeFromOurFilesAlong) {
    const QString data = home.path() + "/data";
    const auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    for (const QString& path : {sltx::desktop::MimePackagePath(), sltx::desktop::DesktopEntryPath(),
                                data + "/mime/mime.cache", data + "/mime/application/x-sltx-document.xml",
                                data + "/applications/mimeinfo.cache"}) {
        ASSERT_TRUE(touch(path)) << path.toStdString();
    }
    EXPECT_TRUE(sltx::desktop::Unregister());
    EXPECT_FALSE(QDir(data + "/mime").exists());
    EXPECT_FALSE(QFile::exists(data + "/applications/mimeinfo.cache"));

    for (const QString& path : {sltx::desktop::MimePackagePath(), sltx::desktop::DesktopEntryPath(),
                                data + "/mime/packages/other.xml", data + "/mime/mime.cache",
                                data + "/applications/other.desktop", data + "/applications/mimeinfo.cache"}) {
        ASSERT_TRUE(touch(path)) << path.toStdString();
    }
    EXPECT_TRUE(sltx::desktop::Unregister());
    EXPECT_FALSE(QFile::exists(sltx::desktop::MimePackagePath()));
    EXPECT_FALSE(QFile::exists(sltx::desktop::DesktopEntryPath()));
    EXPECT_TRUE(QFile::exists(data + "/mime/packages/other.xml"));
    EXPECT_TRUE(QFile::exists(data + "/applications/other.desktop"));
}

// --- COM port devices ----------------------------------------------------------------

TEST_F(AppTest, SetupDialogShowsTheDeviceOfTheChosenComPortAndStoresTheMappingByItsById) {
    sltx::test::SysfsFixture tree;
    tree.AddUart("ttyS0", 4);
    tree.AddUsbSerial("ttyUSB0", {"FTDI", "FT232R USB UART", "A50285BI"}, "ftdi_sio");
    tree.AddVirtualTerminal("tty1");
    setenv("SLTX_SYSFS_ROOT", tree.SysRoot().c_str(), 1);
    setenv("SLTX_DEV_ROOT", tree.DevRoot().c_str(), 1);
    struct RootsBack {
        ~RootsBack() {
            unsetenv("SLTX_SYSFS_ROOT");
            unsetenv("SLTX_DEV_ROOT");
        }
    } rootsBack;   // the next tests see the real roots even when this one fails early
    unsetenv("SLTX_COM1");
    setenv("SLTX_COM3", camera.SlavePath().c_str(), 1);
    const QString byId =
        QString::fromStdString(tree.DevRoot() + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

    driver.setup = [&](ChannelSetupDialog& dlg) {
        auto* device = FindControl<QLabel>(&dlg, cs::kPortDevice);
        auto* mapTo = FindControl<QComboBox>(&dlg, cs::kMapTo);
        // COM 1 opens /dev/ttyS0 by default: the 16550A, which is there.
        EXPECT_EQ(device->text(), "/dev/ttyS0  -  present");
        ASSERT_EQ(mapTo->count(), 2);
        EXPECT_EQ(mapTo->currentText(), "16550A UART  (ttyS0)");
        EXPECT_TRUE(mapTo->isEnabled());
        // Mapped to the adapter by its description: the by-id name is what COM 1 opens now.
        mapTo->setCurrentIndex(1);
        emit mapTo->activated(1);
        // The long name gives way in its middle on the line; the tip holds it all.
        EXPECT_EQ(device->toolTip(), byId + "  -  present");
        EXPECT_TRUE(device->text().endsWith("-if00-port0  -  present")) << device->text().toStdString();
        EXPECT_LE(device->fontMetrics().horizontalAdvance(device->text()), device->contentsRect().width());
        EXPECT_EQ(mapTo->currentText(), "FTDI FT232R USB UART A50285BI  (ttyUSB0)");
        // COM 2's default node has no UART: shown as set, not present.
        ClickId(&dlg, cs::kCom1 + 1);
        EXPECT_EQ(device->text(), "/dev/ttyS1  -  not present");
        EXPECT_EQ(mapTo->currentText(), "/dev/ttyS1 (as set)");
        EXPECT_EQ(mapTo->count(), 3);
        // The environment wins over any mapping: nothing to choose.
        ClickId(&dlg, cs::kCom1 + 2);
        EXPECT_TRUE(device->text().endsWith("set by SLTX_COM3")) << device->text().toStdString();
        EXPECT_FALSE(mapTo->isEnabled());
        // A network name is a server's port, not a missing device.
        for (const auto& [name, shown] : {std::pair<const char*, const char*>{
                                              "rfc2217+tls://camera-pc:2000",
                                              "rfc2217+tls://camera-pc:2000  -  serial port server (RFC 2217, TLS)"},
                                          {"tcp://[::1]:2001", "tcp://[::1]:2001  -  serial port server (raw TCP)"},
                                          {"tcp://camera-pc", "tcp://camera-pc  -  not a valid network name"}}) {
            setenv("SLTX_COM4", name, 1);
            ClickId(&dlg, cs::kCom1 + 3);
            EXPECT_TRUE(device->toolTip().startsWith(QString::fromLatin1(shown))) << device->toolTip().toStdString();
        }
        unsetenv("SLTX_COM4");
        // A board has no COM device.
        ClickId(&dlg, cs::kMatrox);
        EXPECT_EQ(device->text(), "");
        EXPECT_FALSE(mapTo->isEnabled());
        ClickId(&dlg, cs::kCom1);
        EXPECT_EQ(device->toolTip(), byId + "  -  present");
        ClickId(&dlg, cs::kOpen);
    };
    ASSERT_EQ(Start(), kRunning);
    unsetenv("SLTX_COM3");
    // Stored before the port was opened by it (the fixture's node is no terminal, so it fails).
    EXPECT_EQ(QString::fromStdString(sltx::settings::PortPath(1)), byId);
    EXPECT_FALSE(sltx::settings::Open()->contains("Ports/COM2"));
    EXPECT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(Ask([](CameraSession& s) { return CameraConnection::DevicePathForPort(1, s.Connection().PortResolver()); }),
              byId.toStdString());
}

// Test tries a network name on a thread: the click returns at once and the
// window goes on while the server is reached; the outcome lands on the line.
TEST_F(AppTest, SetupDialogTestsANetworkNameWithoutHoldingTheWindow) {
    // A listener that accepts connections (the kernel does) but never speaks.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string listening = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(sltx::sim::Ser2netProcess::FreePort());
    constexpr int kOutcomeWaitMs = 5000;
    constexpr long long kClickMs = 200;

    driver.setup = [&](ChannelSetupDialog& dlg) {
        auto* device = FindControl<QLabel>(&dlg, cs::kPortDevice);
        auto* test = FindControl<QPushButton>(&dlg, cs::kTestConnection);
        const auto outcome = [&](const char* expected) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !device->toolTip().contains("testing"); }, kOutcomeWaitMs));
            EXPECT_TRUE(device->toolTip().contains(QString::fromLatin1(expected))) << device->toolTip().toStdString();
        };
        // A device path is not tried from here.
        setenv("SLTX_COM5", "/dev/ttyS4", 1);
        ClickId(&dlg, cs::kCom1 + 4);
        EXPECT_FALSE(test->isEnabled());

        setenv("SLTX_COM5", ("tcp://" + listening).c_str(), 1);
        ClickId(&dlg, cs::kCom1 + 4);
        ASSERT_TRUE(test->isEnabled());
        test->click();
        outcome("reached");

        setenv("SLTX_COM5", refused.c_str(), 1);
        ClickId(&dlg, cs::kCom1 + 4);
        test->click();
        outcome("not reached: 127.0.0.1:");
        EXPECT_TRUE(device->toolTip().contains("connection refused"));

        // A server that never negotiates takes its whole bound; the window does not wait for it.
        setenv("SLTX_COM5", ("rfc2217://" + listening).c_str(), 1);
        ClickId(&dlg, cs::kCom1 + 4);
        const auto start = std::chrono::steady_clock::now();
        test->click();
        EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                      .count(),
                  kClickMs);
        EXPECT_TRUE(device->toolTip().contains("testing the connection")) << device->toolTip().toStdString();
        EXPECT_FALSE(test->isEnabled());   // one test at a time
        ClickId(&dlg, cs::kCancel);
    };
    EXPECT_EQ(Start(), Application::kExitFailure);
    unsetenv("SLTX_COM5");
    ::close(listener);
}

// The adapter behind COM 1 is unplugged and plugged in again: the program
// shows the lost port, and Read From Camera then reaches the camera that
// came back, without a restart.
TEST_F(AppTest, ComPortDeviceThatGoesAndComesBackIsReachedAgainByReadFromCamera) {
    const std::string link = Path("ttyCAMERA").toStdString();
    auto first = std::make_unique<sltx::test::SimulatedCamera>();
    ASSERT_TRUE(first->IsRunning());
    const RegisterEntry& e = g_registerTable[kProbe];
    first->SetRegister(e.writeArea, e.address, static_cast<uint32_t>(e.defaultValue));
    std::filesystem::create_symlink(first->SlavePath(), link);
    setenv("SLTX_COM1", link.c_str(), 1);
    ASSERT_EQ(Start(), kRunning);
    RunIdle();
    EXPECT_EQ(Frame()->ComIndicator()->text(), "COM1");
    EXPECT_EQ(Doc()->GetValue(kProbe), e.defaultValue);

    first.reset();   // unplugged
    Frame()->FindMenuCommand(menu::kReadFromCamera)->trigger();
    ASSERT_TRUE(WaitForCamera(Camera()));
    ASSERT_EQ(driver.boxes.size(), 1u);
    EXPECT_TRUE(driver.boxes[0].text.startsWith("ERROR - "));
    RunIdle();
    EXPECT_EQ(Frame()->ComIndicator()->text(), " ?");

    // Plugged in again: the same name leads to the fixture's camera now.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(camera.SlavePath(), link);
    camera.ClearPayloads();
    Frame()->FindMenuCommand(menu::kReadFromCamera)->trigger();
    ASSERT_TRUE(WaitForCamera(Camera()));
    EXPECT_EQ(driver.boxes.size(), 1u);
    EXPECT_EQ(Doc()->GetValue(kProbe), ProbeValue());
    EXPECT_FALSE(camera.Payloads().empty());
    RunIdle();
    EXPECT_EQ(Frame()->ComIndicator()->text(), "COM1");
    std::filesystem::remove(link);
}

} // namespace
