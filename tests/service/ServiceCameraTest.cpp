// The service tools' camera logic against the simulated camera: the defect
// table read, a blocking detection run and the register editor's rows as
// the camera's thread sends them.

#include <gtest/gtest.h>

#include "ServiceTestCamera.h"
#include "camera/RegisterIndex.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "camera/DefectDetection.h"
#include "camera/DefectList.h"
#include "camera/RegisterEditorMessages.h"
#include "service/RegisterEditorIo.h"
#include "camera/ServiceStringIds.h"
#include "support/RecordingHostUi.h"

namespace sltx::test {
namespace {

namespace defects = sltx::defects;
using namespace sltx::editor;

// Simulator options whose defect table holds count entries.
sim::SimOptions WithDefects(int count) {
    sim::SimOptions o;
    o.defects = count;
    return o;
}

// ui records message boxes; each Open replaces the simulator and reopens the session on it, so
// every case starts with a new camera and an empty payload log.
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
    // With 0 defects the very first x read already returns the end mark, so the table is complete
    // after a single frame.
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
        // The end mark sits at index count, so the last frame is the x read for that index.
        EXPECT_EQ(sim->Payloads().back(), defects::CoordinatePayload(defects::Coordinate::X, count));
    }
}

// A full table has no end mark: the read stops after the last entry, so 256 frames are the x and y
// reads of 128 entries with no probe after them.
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
    // Entries 0 and 1 are whole; x2 is answered but y2 times out, so the half-read third entry is
    // dropped and the table holds 2 points.
    o.stopAfter = 5;   // x0 y0 x1 y1 x2 answered, then silence
    Open(o);
    const defects::DefectTable table = defects::ReadDefectTable(camera.Connection());
    EXPECT_FALSE(table.complete());
    EXPECT_EQ(table.result.code, status::kTimeout);
    EXPECT_EQ(table.points.size(), 2u);
    // ReadDefectTable reports failure only through table.result and shows no message box.
    EXPECT_TRUE(ui.boxes.empty());   // the caller decides how to report it
}

TEST_F(ServiceCamera, NonHexCoordinateIsAFailureNotANumber) {
    sim::SimOptions o = WithDefects(2);
    // The simulator's replies carry data that is not hexadecimal, and the read returns kNotHex
    // instead of a value.
    o.nonHex = true;
    Open(o);
    EXPECT_EQ(defects::ReadDefectCoordinate(camera.Connection(), defects::Coordinate::X, 0).Code(), status::kNotHex);
}

TEST_F(ServiceCamera, DetectionRunEndsWithTheCamerasResult) {
    struct Case {
        uint32_t result;
        defects::DetectOutcome outcome;
    };
    // Each raw detection result maps to one outcome, and run.status keeps the raw value as well.
    for (const Case& c : {Case{sim::kDetectFinished, defects::DetectOutcome::Finished},
                          Case{sim::kDetectOverflow, defects::DetectOutcome::Overflow},
                          Case{sim::kDetectError, defects::DetectOutcome::Failed}}) {
        sim::SimOptions o;
        o.detectPolls = 2;
        o.detectResult = c.result;
        Open(o);
        // With 20 reads allowed and a camera that reports running twice, the run ends early after
        // 4 frames.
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
    // Three reads are allowed and the camera is still running: the result stays Ok and the outcome
    // is Running, so reaching the limit is not a communication failure. Start plus three reads
    // gives 4 frames.
    const defects::DetectRun run = defects::RunDetection(camera, {1, 3});
    EXPECT_TRUE(run.result.Ok()) << run.result.code;
    EXPECT_EQ(run.outcome, defects::DetectOutcome::Running);
    EXPECT_EQ(sim->Payloads().size(), 4u);
}

TEST_F(ServiceCamera, DetectionRunReportsAFailedStart) {
    sim::SimOptions o;
    // The start frame is refused, which surfaces as kUnexpectedChar in run.result.
    o.nakFrame = true;
    Open(o);
    const defects::DetectRun run = defects::RunDetection(camera, {1, 3});
    EXPECT_EQ(run.result.code, status::kUnexpectedChar);
}

TEST_F(ServiceCamera, EditorRowsWriteAndReadThroughTheSession) {
    Open();
    // One write row; false marks the rows as writes, so no data comes back.
    const RowsResult written =
        SendRows(camera, {BuildWriteMessage(Mode::Fpga, Area::Dsp, "1A", "3C").payload}, false, Area::Dsp);
    EXPECT_EQ(written.done, 1);
    EXPECT_TRUE(written.status.Ok()) << written.status.Message();
    EXPECT_TRUE(written.data.empty());
    EXPECT_EQ(sim->Register(sim::area::kDsp, 0x1A), 0x3Cu);

    // 0x4142 and 0x0A0B are read back as "4241" and "0B0A", with the low byte first.
    sim->SetRegister(sim::area::kInfo, 0x05, 0x4142);
    sim->SetRegister(sim::area::kInfo, 0x06, 0x0A0B);
    const RowsResult read = SendRows(camera,
                                     {BuildReadMessage(Mode::Fpga, Area::Info, "05").payload,
                                      BuildReadMessage(Mode::Fpga, Area::Info, "06").payload},
                                     true, Area::Info);
    EXPECT_EQ(read.done, 2);
    EXPECT_TRUE(read.status.Ok()) << read.status.Message();
    // Least significant byte first, as it travels.
    EXPECT_EQ(read.data, (std::vector<std::string>{"4241", "0B0A"}));
    EXPECT_EQ(sim->Payloads().back(), "00FF9006000000");
    EXPECT_TRUE(ui.boxes.empty());   // the window reports what came back
}

// A failed exchange ends the run at its row; the rows before it count as done.
TEST_F(ServiceCamera, EditorRowsEndAtTheFirstFailedExchange) {
    // Four reads of DSP addresses 00 to 03.
    const std::vector<std::string> rows = {BuildReadMessage(Mode::Fpga, Area::Dsp, "00").payload,
                                           BuildReadMessage(Mode::Fpga, Area::Dsp, "01").payload,
                                           BuildReadMessage(Mode::Fpga, Area::Dsp, "02").payload,
                                           BuildReadMessage(Mode::Fpga, Area::Dsp, "03").payload};
    struct Case {
        bool read;
        int answered;   // frames the camera answers before it goes silent
    };
    // answered frames are answered before the camera goes silent. done equals answered, reads
    // return one datum per answered row, writes return none, and the timeout is not counted as a
    // stop.
    for (const Case& c : {Case{true, 0}, Case{true, 2}, Case{false, 0}, Case{false, 3}}) {
        sim::SimOptions o;
        o.stopAfter = c.answered;
        Open(o);
        const RowsResult result = SendRows(camera, rows, c.read, Area::Dsp);
        EXPECT_EQ(result.done, c.answered) << c.read << " " << c.answered;
        EXPECT_EQ(result.status.code, status::kTimeout);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.data.size(), c.read ? static_cast<size_t>(c.answered) : 0u);
        // Only answered frames appear in Payloads(), so the unanswered row's frame is not listed.
        EXPECT_EQ(sim->Payloads().size(), static_cast<size_t>(c.answered));
    }
    EXPECT_TRUE(ui.boxes.empty());
}

// The stop is asked between two rows: the first row always goes out.
TEST_F(ServiceCamera, EditorRowsStopBetweenTwoRowsAndCountTheirSteps) {
    Open();
    // Five identical reads, so only the count of rows matters.
    const std::vector<std::string> rows(5, BuildReadMessage(Mode::Fpga, Area::Dsp, "00").payload);
    struct Case {
        int stopAfter;   // rows done when the stop is asked for
        int done;
    };
    // The stop callback is true once the progress count reaches stopAfter. It is checked only
    // between rows: 0 still lets the first row out (done 1), and 2 stops after two rows.
    for (const Case& c : {Case{0, 1}, Case{2, 2}}) {
        sim->ClearPayloads();
        std::vector<std::pair<int, int>> steps;
        const RowsResult result = SendRows(
            camera, rows, true, Area::Dsp, [&](int n, int total) { steps.emplace_back(n, total); },
            [&] { return static_cast<int>(steps.size()) >= c.stopAfter; });
        EXPECT_TRUE(result.stopped) << c.stopAfter;
        EXPECT_TRUE(result.status.Ok());
        EXPECT_EQ(result.done, c.done);
        EXPECT_EQ(result.data.size(), static_cast<size_t>(c.done));
        EXPECT_EQ(sim->Payloads().size(), static_cast<size_t>(c.done));
        std::vector<std::pair<int, int>> expected;
        // Progress comes after each row as (n, total), with n counting from 1 and total 5.
        for (int n = 1; n <= c.done; ++n) expected.emplace_back(n, 5);
        EXPECT_EQ(steps, expected);
    }
}

TEST_F(ServiceCamera, EditorWriteEnableSendsTheKeyAndReportsARefusal) {
    Open();
    // Write enable sends a single frame carrying the key.
    EXPECT_TRUE(SendWriteEnable(camera).Ok());
    EXPECT_EQ(sim->Payloads(), std::vector<std::string>{"00FF01605A3C00"});

    sim::SimOptions locked;
    // A locked camera refuses the key; SendWriteEnable reports Failed and shows no box.
    locked.locked = true;
    Open(locked);
    EXPECT_TRUE(SendWriteEnable(camera).Failed());
    EXPECT_TRUE(ui.boxes.empty());
}

// ShowInputError shows one plain OK box naming the wrong field; InputError::None shows nothing.
TEST(EditorInputErrors, ShowThePlainBoxOfTheFieldThatIsWrong) {
    RecordingHostUi ui;
    struct Case {
        InputError error;
        const char* text;
    };
    for (const Case& c : {Case{InputError::Address, "アドレスの入力が不正です。"},
                          Case{InputError::Data, "データの入力が不正です。"}}) {
        ui.boxes.clear();
        ShowInputError(c.error);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.text);
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::None);
        EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::Ok);
        // The caption may be empty or the application title.
        EXPECT_TRUE(ui.boxes[0].caption.empty() || ui.boxes[0].caption == LoadString(str::kAppTitle));
    }
    ui.boxes.clear();
    ShowInputError(InputError::None);
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
} // namespace sltx::test
