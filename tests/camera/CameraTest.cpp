#include "support/TestTimeouts.h"
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>

#include <cstdio>

#include <QObject>

#include "camera/CameraSession.h"
#include "document/CameraController.h"
#include "document/CameraDocument.h"
#include "document/RunProgress.h"
#include "support/CameraWait.h"
#include "support/DocumentCalls.h"
#include "support/RecordingHostUi.h"
#include "support/ResultCodes.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::test::Changed;
using sltx::test::OnSession;
using sltx::test::ReceiveAndWait;
using sltx::test::RecordingHostUi;
using sltx::test::SendAndWait;
using sltx::test::SimulatedCamera;

// Time-out paths in milliseconds instead of seconds.
using sltx::test::FastTimeouts;

// The 14-character write command of a table row, as the camera receives it.
std::string WritePayload(int index, int32_t value) {
    char buffer[sltx::proto::kCommandBufferSize] = {};
    const RegisterEntry& e = g_registerTable[static_cast<size_t>(index)];
    CameraConnection::BuildCommand(buffer, sltx::proto::kModeEeprom, sltx::proto::kFixedByte, e.writeArea, e.address,
                              e.minimum, e.maximum, value);
    return buffer;
}

void StopAnsweringAfter(SimulatedCamera& camera, int frames) {
    sltx::sim::SimOptions o = camera.Options();
    o.stopAfter = frames;
    camera.SetOptions(o);
}

void SetSilent(SimulatedCamera& camera, bool silent) {
    sltx::sim::SimOptions o = camera.Options();
    o.silent = silent;
    camera.SetOptions(o);
}

// The camera session itself, on the test's thread.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::make_unique<CameraSession>();
        camera_ = std::make_unique<SimulatedCamera>();
        ASSERT_TRUE(camera_->IsRunning()) << camera_->Error();
        data_->Connection().SetTimeouts(FastTimeouts());
        const sltx::Status opened = data_->Connection().OpenDevice(camera_->SlavePath(), 9600);
        ASSERT_EQ(opened.code, 0) << opened.Message();
    }
    std::unique_ptr<CameraSession> data_;
    std::unique_ptr<SimulatedCamera> camera_;
};

TEST_F(CameraTest, StartsWithTheTableDefaults) {
    EXPECT_EQ(data_->Values().GetValue(10), 4359);
    EXPECT_EQ(data_->Values().GetValue(20), 1088);
    for (int i = 0; i < sltx::reg::kCount; ++i) EXPECT_EQ(data_->Values().GetValue(i), GetDefault(i, true));
    EXPECT_EQ(data_->Values().GetValue(37), 255);
}

TEST_F(CameraTest, WriteOneSendsTheRowCommandAndReportsChanges) {
    EXPECT_EQ(Changed(data_->WriteRegister(5, 10)), 1);
    EXPECT_EQ(Changed(data_->WriteRegister(5, 10)), 0);
    EXPECT_EQ(data_->Values().GetValue(5), 10);
    // Information area (after the write-enable key), although the row is not
    // part of the write-all set.
    constexpr int32_t kWriteEnableKey = 0x5A3C;
    EXPECT_EQ(Changed(data_->WriteRegister(sltx::reg::kWriteEnableKey, kWriteEnableKey)), 1);
    EXPECT_EQ(Changed(data_->WriteRegister(48, 0x4142)), 1);
    EXPECT_EQ(camera_->Payloads(), (std::vector<std::string>{"01FF01080A0000", "01FF01080A0000",
                                                             WritePayload(70, kWriteEnableKey), WritePayload(48, 0x4142)}));
    EXPECT_EQ(camera_->Payloads().back().substr(0, 8), "01FF1000");
    EXPECT_EQ(camera_->Register(sltx::sim::area::kInfo, 0x00), 0x4142u);
}

TEST_F(CameraTest, ReadOneUsesFpgaModeOnlyForWhiteSpotDetect) {
    EXPECT_EQ(Changed(data_->ReadRegister(38)), 0);
    EXPECT_EQ(Changed(data_->ReadRegister(37)), 0);
    EXPECT_EQ(Changed(data_->ReadRegister(71)), 0);  // not readable: no traffic
    EXPECT_EQ(camera_->Payloads(), (std::vector<std::string>{"00FF814D000000", "01FF814C000000"}));
    camera_->SetRegister(sltx::sim::area::kCommon, 0x08, 7);
    EXPECT_EQ(Changed(data_->ReadRegister(5)), 1);
    EXPECT_EQ(data_->Values().GetValue(5), 7);
}

TEST_F(CameraTest, WriteAllSendsThe36RowsInOrderWithFactorySetAsZero) {
    for (int i = 0; i < sltx::reg::kCount; ++i) data_->Values().SetValue(i, GetMax(i, true));
    data_->Values().SetValue(sltx::reg::kFactorySet, 1);
    EXPECT_EQ(data_->WriteAll().status.code, 0);

    // Rows 0 to 15, 18 to 35, 40 and 41 at their maxima, EEPROM mode, common
    // area; two-byte values go out most significant byte first.
    const std::vector<std::string> expected = {
        "01FF0102010000", "01FF0104040000", "01FF0105010000", "01FF0106020000", "01FF0107FFFF00",
        "01FF0108FF0000", "01FF0109FF0000", "01FF010AFFFF00", "01FF010C030000", "01FF010F010000",
        "01FF0111FFFF00", "01FF0112020000", "01FF0113090000", "01FF0114010000", "01FF01177F0000",
        "01FF0119010000", "01FF011E080000", "01FF011F044000", "01FF0120044000", "01FF0121044000",
        "01FF0122044000", "01FF0123044000", "01FF0124044000", "01FF0125044000", "01FF0126044000",
        "01FF0127044000", "01FF0128044000", "01FF0129044000", "01FF012A044000", "01FF012B044000",
        "01FF012C044000", "01FF012D044000", "01FF012E044000", "01FF0145000000", "01FF0150030000",
        "01FF0151030000",
    };
    EXPECT_EQ(camera_->Payloads(), expected);
    EXPECT_EQ(data_->Values().GetValue(sltx::reg::kFactorySet), 0);  // the camera holds 0 now
    EXPECT_EQ(data_->Values().GetValue(17), 1023);                   // not written, kept
}

TEST_F(CameraTest, WriteAllStopsAtTheFirstFailure) {
    StopAnsweringAfter(*camera_, 10);
    for (int i = 0; i < sltx::reg::kCount; ++i) data_->Values().SetValue(i, GetMin(i, true));
    const RegisterRunResult run = data_->WriteAll();
    EXPECT_EQ(run.status.code, sltx::status::kTimeout);
    EXPECT_EQ(run.completed, 10);     // the camera took ten frames and fell silent on the eleventh
    EXPECT_EQ(run.failedIndex, 10);
    const std::vector<std::string> payloads = camera_->Payloads();
    ASSERT_EQ(payloads.size(), 10u);
    EXPECT_EQ(payloads.back(), WritePayload(9, GetMin(9, true)));
}

TEST_F(CameraTest, ReadAllReads71RowsAndSucceedsWithoutChanges) {
    EXPECT_EQ(data_->ReadAll().status.code, 0);
    const std::vector<std::string> first = camera_->Payloads();
    ASSERT_EQ(first.size(), 71u);
    EXPECT_EQ(first[38], "00FF814D000000");
    EXPECT_EQ(first[70], "01FF8160000000");
    camera_->ClearPayloads();
    EXPECT_EQ(data_->ReadAll().status.code, 0);
    EXPECT_EQ(camera_->Payloads(), first);
    // The information area spells the simulator's model.
    EXPECT_EQ(data_->Values().GetValue(56), 0x4C53);
}

// The desktop document's form of the same calls, queued on the camera's
// thread: what the document keeps, its error boxes, and the activity the
// camera reports for the status bar.
class CameraDocumentTest : public ::testing::Test {
protected:
    // What the controller said about the work it did, in order.
    static constexpr const char* kIdle = "(idle)";
    struct Activity {
        std::string text;
        bool stoppable;
        bool operator==(const Activity&) const = default;
    };

    void SetUp() override { Start(); }

    void Start(const sltx::sim::SimOptions& options = {}) {
        document_.reset();
        controller_.reset();
        camera_ = std::make_unique<SimulatedCamera>(options);
        ASSERT_TRUE(camera_->IsRunning()) << camera_->Error();
        controller_ = std::make_unique<CameraController>();
        sltx::Status opened;
        OnSession(*controller_, [&](CameraSession& session) {
            session.Connection().SetTimeouts(FastTimeouts());
            opened = session.Connection().OpenDevice(camera_->SlavePath(), 9600);
        });
        ASSERT_EQ(opened.code, 0) << opened.Message();
        document_ = std::make_unique<CameraDocument>(*controller_);
        QObject::connect(controller_.get(), &CameraController::ActivityChanged,
                         [this](const QString& text, bool stoppable) {
                             activity_.push_back({text.toStdString(), stoppable});
                         });
        QObject::connect(controller_.get(), &CameraController::RunProgress, [this](int textId, int n, int total) {
            progress_.push_back(sltx::RunProgressText(textId, n, total));
        });
        QObject::connect(controller_.get(), &CameraController::Idle, [this] { progress_.push_back(kIdle); });
        QObject::connect(document_.get(), &CameraDocument::RunStopped,
                         [this](const QString& text) { stopped_.push_back(text.toStdString()); });
    }
    void Wait() { ASSERT_TRUE(sltx::test::WaitForCamera(*controller_)); }
    void FillSession(int32_t value) {
        OnSession(*controller_, [value](CameraSession& session) {
            for (int i = 0; i < sltx::reg::kCount; ++i) session.Values().SetValue(i, value);
        });
    }

    RecordingHostUi ui_;
    std::unique_ptr<SimulatedCamera> camera_;
    std::unique_ptr<CameraController> controller_;
    std::unique_ptr<CameraDocument> document_;
    std::vector<Activity> activity_;
    std::vector<std::string> progress_;
    std::vector<std::string> stopped_;
};

TEST_F(CameraDocumentTest, ReceiveAllStopsAtTheFirstFailureKeepingEarlierValues) {
    constexpr int32_t kSentinel = -5;
    FillSession(kSentinel);
    StopAnsweringAfter(*camera_, 20);
    document_->ReceiveAll();
    Wait();
    for (int i = 0; i < 20; ++i) EXPECT_NE(document_->GetValue(i), kSentinel) << "index " << i;
    for (int i = 20; i < sltx::reg::kCount; ++i) EXPECT_EQ(document_->GetValue(i), kSentinel) << "index " << i;
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "ERROR - Communication time out detected.\nCheck the connection.");
    EXPECT_EQ(ui_.boxes[0].icon, sltx::MsgIcon::Stop);
    EXPECT_EQ(ui_.boxes[0].buttons, sltx::MsgButtons::Ok);
    EXPECT_TRUE(stopped_.empty()) << "a failure is not a stop";
}

TEST_F(CameraDocumentTest, FailedWriteKeepsTheValueAndReportsOnce) {
    SetSilent(*camera_, true);
    // The caller hears of the failure after its error box.
    std::optional<int32_t> written;
    size_t boxesBefore = 0;
    document_->SendRegister(document_.get(), 5, 9, [&](const sltx::Result<bool>& r) {
        written = Changed(r);
        boxesBefore = ui_.boxes.size();
    });
    Wait();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, -sltx::status::kTimeout);
    EXPECT_EQ(boxesBefore, 1u);
    EXPECT_EQ(document_->GetValue(5), 0);
    EXPECT_FALSE(document_->IsModified());
    EXPECT_EQ(ui_.boxes.size(), 1u);
    SetSilent(*camera_, false);
    EXPECT_EQ(SendAndWait(*document_, 5, 9), 1);
    EXPECT_TRUE(document_->IsModified());
    EXPECT_EQ(ReceiveAndWait(*document_, 5), 0);
    EXPECT_EQ(document_->GetValue(5), 9);
    EXPECT_EQ(ui_.boxes.size(), 1u);
}

// Setting the session up on the camera's thread is waited for on the spot:
// it leaves nothing behind that would count against the requests after it.
TEST_F(CameraDocumentTest, SessionSetUpIsNotCountedAsQueuedWork) {
    for (int round = 0; round < 3; ++round) {
        OnSession(*controller_, [](CameraSession&) {});
        std::optional<int32_t> written;
        document_->SendRegister(document_.get(), 5, round + 1,
                                [&written](const sltx::Result<bool>& r) { written = Changed(r); });
        Wait();
        EXPECT_EQ(written, 1) << "idle only once the write completed, round " << round;
    }
}

// Each request tells the status bar what it does; the document sets no
// status text itself (the main window shows what the camera reports).
TEST_F(CameraDocumentTest, RequestsReportTheirActivity) {
    EXPECT_EQ(SendAndWait(*document_, 5, 3), 1);
    EXPECT_EQ(ReceiveAndWait(*document_, 7), 0);
    document_->SendAll();
    Wait();
    EXPECT_EQ(activity_, (std::vector<Activity>{{"Sending Shutter Speed data to camera...", false},
                                                {"Uploading Shutter Speed data from camera...", false},
                                                {"", true}}))
        << "a run can be stopped; its text comes with its count";
    EXPECT_TRUE(ui_.statusTexts.empty());
    EXPECT_TRUE(ui_.boxes.empty());
}

// The all-register runs count their exchanges: one report per exchange, in
// order, then the camera is idle; a failed run stops counting where it failed.
TEST_F(CameraDocumentTest, AllRegisterRunsShowEachExchangeAsNofN) {
    struct Run {
        std::function<void()> run;
        std::string text;
        int exchanges;
    };
    const Run runs[] = {{[&] { document_->SendAll(); }, "Sending data to camera... ", 36},
                        {[&] { document_->ReceiveAll(); }, "Uploading data from camera... ", 71}};
    for (const Run& r : runs) {
        progress_.clear();
        r.run();
        Wait();
        ASSERT_EQ(progress_.size(), static_cast<size_t>(r.exchanges + 1)) << r.text;
        for (int n = 1; n <= r.exchanges; ++n) {
            EXPECT_EQ(progress_[static_cast<size_t>(n - 1)],
                      r.text + std::to_string(n) + " of " + std::to_string(r.exchanges));
        }
        EXPECT_EQ(progress_.back(), kIdle);
    }
    EXPECT_TRUE(ui_.boxes.empty());
    Start();   // a fresh camera, which stops answering after 20 frames
    progress_.clear();
    StopAnsweringAfter(*camera_, 20);
    document_->ReceiveAll();
    Wait();
    ASSERT_EQ(progress_.size(), 22u);   // 1 to 21 of 71 (the 21st failed), then idle
    EXPECT_EQ(progress_[20], "Uploading data from camera... 21 of 71");
    EXPECT_EQ(progress_.back(), kIdle);
}

// Read From Camera stopped part-way: the rows read so far stay and the
// document no longer matches its file; the status bar says how far it got.
TEST_F(CameraDocumentTest, AStoppedReadKeepsTheRowsItReadAndSaysHowFar) {
    sltx::sim::SimOptions slow;
    slow.paceBaud = 9600;   // a read-all takes well over a second
    Start(slow);
    constexpr int32_t kSentinel = -5;
    constexpr int kStopAt = 10;
    FillSession(kSentinel);
    QObject::connect(controller_.get(), &CameraController::RunProgress, [this](int, int n, int) {
        if (n == kStopAt) controller_->StopRun();
    });
    document_->ReceiveAll();
    Wait();
    EXPECT_TRUE(ui_.boxes.empty()) << "a stop is not an error";
    ASSERT_EQ(stopped_.size(), 1u);
    std::smatch m;
    const std::regex text(R"(Uploading data from camera\.\.\. stopped after (\d+) of 71)");
    ASSERT_TRUE(std::regex_match(stopped_[0], m, text)) << stopped_[0];
    const int done = std::stoi(m[1]);
    EXPECT_GE(done, kStopAt);
    EXPECT_LT(done, 71);
    // The rows go in table order, and every row but the last is readable: the first done indices were read.
    for (int i = 0; i < done; ++i) EXPECT_NE(document_->GetValue(i), kSentinel) << "index " << i;
    for (int i = done; i < sltx::reg::kCount; ++i) EXPECT_EQ(document_->GetValue(i), kSentinel) << "index " << i;
    EXPECT_TRUE(document_->IsModified());
}

} // namespace
