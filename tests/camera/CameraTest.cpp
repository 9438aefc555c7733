#include "support/TestTimeouts.h"
#include <gtest/gtest.h>

#include <functional>

#include <cstdio>

#include <QWidget>

#include "camera/CameraSession.h"
#include "document/CameraDocument.h"
#include "support/RecordingHostUi.h"
#include "support/ResultCodes.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::test::Changed;
using sltx::test::RecordingHostUi;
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

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Start({}); }

    void Start(const sltx::sim::SimOptions& options) {
        document_.reset();
        data_ = std::make_unique<CameraSession>();
        document_ = std::make_unique<CameraDocument>(*data_);
        camera_ = std::make_unique<SimulatedCamera>(options);
        ASSERT_TRUE(camera_->IsRunning()) << camera_->Error();
        data_->Connection().SetTimeouts(FastTimeouts());
        const sltx::Status opened = data_->Connection().OpenDevice(camera_->SlavePath(), 9600);
        ASSERT_EQ(opened.code, 0) << opened.Message();
    }
    void StopAnsweringAfter(int frames) {
        sltx::sim::SimOptions o = camera_->Options();
        o.stopAfter = frames;
        camera_->SetOptions(o);
    }
    void SetSilent(bool silent) {
        sltx::sim::SimOptions o = camera_->Options();
        o.silent = silent;
        camera_->SetOptions(o);
    }

    RecordingHostUi ui_;
    std::unique_ptr<CameraSession> data_;
    // The desktop's reporting form of the same calls: status texts and error boxes.
    std::unique_ptr<CameraDocument> document_;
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
    StopAnsweringAfter(10);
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

TEST_F(CameraTest, ReceiveAllStopsAtTheFirstFailureKeepingEarlierValues) {
    constexpr int32_t kSentinel = -5;
    for (int i = 0; i < sltx::reg::kCount; ++i) data_->Values().SetValue(i, kSentinel);
    StopAnsweringAfter(20);
    EXPECT_EQ(document_->ReceiveAll(), -sltx::status::kTimeout);
    for (int i = 0; i < 20; ++i) EXPECT_NE(data_->Values().GetValue(i), kSentinel) << "index " << i;
    for (int i = 20; i < sltx::reg::kCount; ++i) EXPECT_EQ(data_->Values().GetValue(i), kSentinel) << "index " << i;
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "ERROR - Communication time out detected.\nCheck the connection.");
    EXPECT_EQ(ui_.boxes[0].icon, sltx::MsgIcon::Stop);
    EXPECT_EQ(ui_.boxes[0].buttons, sltx::MsgButtons::Ok);
    EXPECT_TRUE(ui_.statusTexts.empty());  // no main window: no progress
}

TEST_F(CameraTest, FailedWriteKeepsTheValueAndReportsOnce) {
    SetSilent(true);
    EXPECT_EQ(document_->SendRegister(5, 9), -sltx::status::kTimeout);
    EXPECT_EQ(data_->Values().GetValue(5), 0);
    EXPECT_EQ(ui_.boxes.size(), 1u);
    SetSilent(false);
    EXPECT_EQ(Changed(data_->WriteRegister(5, 9)), 1);
    EXPECT_EQ(Changed(data_->ReadRegister(5)), 0);
    EXPECT_EQ(ui_.boxes.size(), 1u);
}

TEST_F(CameraTest, WrappersShowProgressOnlyWithAMainWindow) {
    EXPECT_EQ(document_->SendRegister(5, 3), 1);
    EXPECT_EQ(document_->ReceiveRegister(7), 0);
    EXPECT_EQ(document_->SendAll(), 0);
    EXPECT_TRUE(ui_.statusTexts.empty());
    ui_.hasMainWindow = true;
    EXPECT_EQ(document_->SendRegister(5, 4), 1);
    EXPECT_EQ(document_->ReceiveRegister(7), 0);
    EXPECT_EQ(ui_.statusTexts, (std::vector<std::string>{"Sending Shutter Speed data to camera...",
                                                         "Uploading Shutter Speed data from camera..."}));
    EXPECT_TRUE(ui_.boxes.empty());
}

// The all-register runs count their exchanges: one text per exchange, in
// order, "Ready" once the run is over; a failed run stops counting where it failed.
TEST_F(CameraTest, AllRegisterRunsShowEachExchangeAsNofN) {
    ui_.hasMainWindow = true;
    struct Run {
        std::function<int32_t()> run;
        std::string text;
        int exchanges;
    };
    const Run runs[] = {{[&] { return document_->SendAll(); }, "Sending data to camera... ", 36},
                        {[&] { return document_->ReceiveAll(); }, "Uploading data from camera... ", 71}};
    for (const Run& r : runs) {
        ui_.statusTexts.clear();
        EXPECT_GE(r.run(), 0);
        ASSERT_EQ(ui_.statusTexts.size(), static_cast<size_t>(r.exchanges + 1)) << r.text;
        for (int n = 1; n <= r.exchanges; ++n) {
            EXPECT_EQ(ui_.statusTexts[static_cast<size_t>(n - 1)],
                      r.text + std::to_string(n) + " of " + std::to_string(r.exchanges));
        }
        EXPECT_EQ(ui_.statusTexts.back(), "Ready");
    }
    Start({});   // a fresh camera, which stops answering after 20 frames
    ui_.statusTexts.clear();
    StopAnsweringAfter(20);
    EXPECT_LT(document_->ReceiveAll(), 0);
    ASSERT_EQ(ui_.statusTexts.size(), 22u);   // 1 to 21 of 71 (the 21st failed), then "Ready"
    EXPECT_EQ(ui_.statusTexts[20], "Uploading data from camera... 21 of 71");
    EXPECT_EQ(ui_.statusTexts.back(), "Ready");
}

} // namespace
