// Two camera sessions in one process, each driven from its own thread against
// its own simulated camera: values, failures and a lost line stay with the
// session they belong to.

#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <thread>

#include "camera/CameraSession.h"
#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"
#include "support/SimulatedCamera.h"
#include "support/TestTimeouts.h"

namespace {

using sltx::test::SimulatedCamera;

constexpr int kIndex = 5;              // a plain read-write register of the common area
constexpr uint32_t kCameraBValue = 7;  // what camera B holds there; camera A keeps its default
constexpr int kRounds = 3;

const RegisterEntry& Entry(int index) { return g_registerTable[static_cast<size_t>(index)]; }

// The exchange that meets the hang-up fails with a time-out or an I/O error.
bool IsLineLostCode(int32_t code) { return code == sltx::status::kTimeout || code == sltx::status::kIoError; }

TEST(ConcurrentSessions, TwoSessionsOnTwoThreadsKeepTheirOwnValuesErrorsAndLostLines) {
    SimulatedCamera cameraA;
    auto cameraB = std::make_unique<SimulatedCamera>();
    ASSERT_TRUE(cameraA.IsRunning()) << cameraA.Error();
    ASSERT_TRUE(cameraB->IsRunning()) << cameraB->Error();
    cameraB->SetRegister(Entry(kIndex).writeArea, Entry(kIndex).address, kCameraBValue);

    CameraSession sessionA;
    CameraSession sessionB;
    sessionA.Connection().SetTimeouts(sltx::test::FastTimeouts());
    sessionB.Connection().SetTimeouts(sltx::test::FastTimeouts());
    ASSERT_TRUE(sessionA.Connection().OpenDevice(cameraA.SlavePath(), 9600).Ok());
    ASSERT_TRUE(sessionB.Connection().OpenDevice(cameraB->SlavePath(), 9600).Ok());

    // Session A reads and writes its camera over and over while B reads its
    // camera, loses it, and fails.
    std::vector<RegisterRunResult> runsA;
    std::thread threadA([&] {
        for (int round = 0; round < kRounds; ++round) {
            runsA.push_back(sessionA.ReadAll());
            EXPECT_TRUE(sessionA.WriteRegister(kIndex, round).Ok()) << "round " << round;
        }
    });
    RegisterRunResult readB;
    sltx::Result<bool> writeAfterLoss;
    sltx::Result<bool> readAfterLoss;
    std::thread threadB([&] {
        readB = sessionB.ReadAll();
        cameraB.reset();   // the device goes away under session B only
        writeAfterLoss = sessionB.WriteRegister(kIndex, 1);
        readAfterLoss = sessionB.ReadRegister(kIndex);
    });
    threadA.join();
    threadB.join();

    for (const RegisterRunResult& run : runsA) {
        EXPECT_TRUE(run.Ok()) << run.status.Message();
        EXPECT_EQ(run.completed, CameraSession::ReadAllRows());
    }
    EXPECT_EQ(sessionA.Values().GetValue(kIndex), kRounds - 1);
    EXPECT_FALSE(sessionA.Connection().IsLineLost());
    EXPECT_TRUE(sessionA.Connection().IsPortOpen());

    ASSERT_TRUE(readB.Ok()) << readB.status.Message();
    EXPECT_EQ(sessionB.Values().GetValue(kIndex, true), static_cast<int32_t>(kCameraBValue));
    EXPECT_TRUE(IsLineLostCode(writeAfterLoss.Code())) << writeAfterLoss.Code();
    // The next exchange tries to open the device again and reports that it is gone.
    EXPECT_EQ(readAfterLoss.Code(), sltx::status::kCannotOpenPort);
    EXPECT_TRUE(sessionB.Connection().IsLineLost());
    // The failed write left B's stored value as the camera had it.
    EXPECT_EQ(sessionB.Values().GetValue(kIndex, true), static_cast<int32_t>(kCameraBValue));

    // A keeps working after B's loss.
    EXPECT_TRUE(sessionA.ReadRegister(kIndex).Ok());
    EXPECT_EQ(sessionA.Values().GetValue(kIndex), kRounds - 1);
}

} // namespace
