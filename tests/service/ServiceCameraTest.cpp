// The service tools' camera logic against the simulated camera: the defect
// table read, a blocking detection run and the register editor's rows.

#include <gtest/gtest.h>

#include "ServiceTestCamera.h"
#include "camera/RegisterIndex.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "camera/DefectDetection.h"
#include "camera/DefectList.h"
#include "service/RegisterEditorIo.h"
#include "camera/ServiceStringIds.h"
#include "support/RecordingHostUi.h"

namespace sltx::test {
namespace {

namespace defects = sltx::defects;
using namespace sltx::editor;

sim::SimOptions WithDefects(int count) {
    sim::SimOptions o;
    o.defects = count;
    return o;
}

class ServiceCamera : public ::testing::Test {
protected:
    void Open(const sim::SimOptions& options = {}) {
        sim = std::make_unique<SimulatedCamera>(options);
        OpenOnSimulator(camera, *sim);
    }
    RecordingHostUi ui;
    std::unique_ptr<SimulatedCamera> sim;
    CameraSession camera;
};

TEST_F(ServiceCamera, DefectTableStopsAtTheEndMark) {
    for (int count : {0, 3}) {
        Open(WithDefects(count));
        const defects::DefectTable table = defects::ReadDefectTable(camera.Connection());
        EXPECT_TRUE(table.complete());
        ASSERT_EQ(table.points.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(table.points[static_cast<size_t>(i)],
                      (defects::DefectPoint{sim::CameraSimulator::DefectCoordinate(i, 0),
                                            sim::CameraSimulator::DefectCoordinate(i, 1)}));
        }
        // x and y of each entry, then the x that holds the end mark.
        EXPECT_EQ(sim->Payloads().size(), static_cast<size_t>(2 * count + 1)) << count << " defects";
        EXPECT_EQ(sim->Payloads().back(), defects::CoordinatePayload(defects::Coordinate::X, count));
    }
}

TEST_F(ServiceCamera, FullDefectTableWithoutEndMarkReads128Entries) {
    Open(WithDefects(sim::kMaxDefects));
    const defects::DefectTable table = defects::ReadDefectTable(camera.Connection());
    EXPECT_TRUE(table.complete());
    EXPECT_EQ(table.points.size(), 128u);
    EXPECT_EQ(sim->Payloads().size(), 256u);
    EXPECT_EQ(sim->Payloads().back(), "00FF91FF000000");
}

TEST_F(ServiceCamera, FailedCoordinateReadEndsTheTableWithItsCode) {
    sim::SimOptions o = WithDefects(5);
    o.stopAfter = 5;   // x0 y0 x1 y1 x2 answered, then silence
    Open(o);
    const defects::DefectTable table = defects::ReadDefectTable(camera.Connection());
    EXPECT_FALSE(table.complete());
    EXPECT_EQ(table.result.code, status::kTimeout);
    EXPECT_EQ(table.points.size(), 2u);
    EXPECT_TRUE(ui.boxes.empty());   // the caller decides how to report it
}

TEST_F(ServiceCamera, NonHexCoordinateIsAFailureNotANumber) {
    sim::SimOptions o = WithDefects(2);
    o.nonHex = true;
    Open(o);
    EXPECT_EQ(defects::ReadDefectCoordinate(camera.Connection(), defects::Coordinate::X, 0).Code(), status::kNotHex);
}

TEST_F(ServiceCamera, DetectionRunEndsWithTheCamerasResult) {
    struct Case {
        uint32_t result;
        defects::DetectOutcome outcome;
    };
    for (const Case& c : {Case{sim::kDetectFinished, defects::DetectOutcome::Finished},
                          Case{sim::kDetectOverflow, defects::DetectOutcome::Overflow},
                          Case{sim::kDetectError, defects::DetectOutcome::Failed}}) {
        sim::SimOptions o;
        o.detectPolls = 2;
        o.detectResult = c.result;
        Open(o);
        const defects::DetectRun run = defects::RunDetection(camera, {1, 20});
        EXPECT_TRUE(run.result.Ok()) << run.result.code;
        EXPECT_EQ(run.outcome, c.outcome);
        EXPECT_EQ(run.status, static_cast<int32_t>(c.result));
        // The start, two reads that still say "running", and the final read.
        EXPECT_EQ(sim->Payloads().size(), 4u);
        EXPECT_EQ(sim->Payloads().front(), "01FF014D010000");
    }
}

TEST_F(ServiceCamera, DetectionRunGivesUpAfterItsPollLimit) {
    sim::SimOptions o;
    o.detectPolls = 1000;
    Open(o);
    const defects::DetectRun run = defects::RunDetection(camera, {1, 3});
    EXPECT_TRUE(run.result.Ok()) << run.result.code;
    EXPECT_EQ(run.outcome, defects::DetectOutcome::Running);
    EXPECT_EQ(sim->Payloads().size(), 4u);
}

TEST_F(ServiceCamera, DetectionRunReportsAFailedStart) {
    sim::SimOptions o;
    o.nakFrame = true;
    Open(o);
    const defects::DetectRun run = defects::RunDetection(camera, {1, 3});
    EXPECT_EQ(run.result.code, status::kUnexpectedChar);
}

TEST_F(ServiceCamera, EditorRowsWriteReadAndReportInputErrors) {
    Open();
    EXPECT_EQ(WriteRow(camera, Mode::Fpga, Area::Dsp, "1A", "3C"), RowOutcome::Done);
    EXPECT_EQ(sim->Register(sim::area::kDsp, 0x1A), 0x3Cu);

    sim->SetRegister(sim::area::kInfo, 0x05, 0x4142);
    std::string data = "untouched";
    EXPECT_EQ(ReadRow(camera, Mode::Fpga, Area::Info, "05", data), RowOutcome::Done);
    EXPECT_EQ(data, "4241");   // least significant byte first, as it travels
    EXPECT_EQ(sim->Payloads().back(), "00FF9005000000");

    sim->ClearPayloads();
    EXPECT_EQ(WriteRow(camera, Mode::Fpga, Area::Dsp, "1", "0000"), RowOutcome::InputError);
    EXPECT_EQ(WriteRow(camera, Mode::Fpga, Area::Dsp, "10", "0000"), RowOutcome::InputError);
    EXPECT_EQ(ReadRow(camera, Mode::Fpga, Area::Dsp, "XY", data), RowOutcome::InputError);
    EXPECT_TRUE(sim->Payloads().empty());
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].text, "アドレスの入力が不正です。");
    EXPECT_EQ(ui.boxes[1].text, "データの入力が不正です。");
    EXPECT_EQ(ui.boxes[2].text, "アドレスの入力が不正です。");
    for (const RecordedBox& box : ui.boxes) {
        EXPECT_EQ(box.icon, MsgIcon::None);
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_TRUE(box.caption.empty() || box.caption == LoadString(str::kAppTitle));
    }
}

TEST_F(ServiceCamera, EditorReadFailureKeepsTheFieldAndShowsTheStatus) {
    sim::SimOptions o;
    o.silent = true;
    Open(o);
    std::string data = "00";
    EXPECT_EQ(ReadRow(camera, Mode::Fpga, Area::Dsp, "00", data), RowOutcome::CommFailed);
    EXPECT_EQ(data, "00");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, StatusMessageFor(status::kTimeout));
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Stop);
}

} // namespace
} // namespace sltx::test
