// Fault matrix: every fault the simulated camera can inject, crossed with the
// operations a user starts (one register read, one register write, read-all,
// write-all, a manual query, the defect listing). Each case checks the status
// code, that stored values are untouched where the operation failed, that
// values read or written before a mid-way stop are kept, and that the
// operation ends within the protocol's own bound for its exchanges.
//
// With SLTX_FAULT_REPORT=<file> every case appends one line
// "fault|operation|expected|got|elapsed ms|bound ms|verdict" to that file
// (tests/faults/matrix-report turns it into the table of docs/reliability.md).

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraSession.h"
#include "sim/FaultTimeouts.h"
#include "camera/DefectList.h"
#include "support/RecordingHostUi.h"
#include "support/SimulatedCamera.h"

namespace {

using sltx::sim::FaultTimeouts;
using sltx::test::RecordingHostUi;
using sltx::test::SimulatedCamera;
using Clock = std::chrono::steady_clock;
namespace status = sltx::status;

constexpr int kLongestFrame = 26;   // STX, 22 payload characters, ETX, two checksum digits
constexpr int kReplyRest = 9;       // reply bytes after STX
constexpr double kSchedulingSlackMs = 500;

// Upper bounds the protocol itself sets, from its time-outs and retry limits.
double SendFrameBoundMs(const sltx::ProtocolTimeouts& t) {
    return t.enqAttempts * (t.writeMsPerByte + t.ackAfterEnqMs) +
           t.frameAttempts * (t.writeMsPerByte * kLongestFrame + t.ackAfterFrameMs);
}
double ExchangeBoundMs(const sltx::ProtocolTimeouts& t) {
    const double oneReplyMs = t.replyStxMs + kReplyRest * t.replyMsPerByte;
    // Every attempt after one that rejected its last reply first waits out the camera's repetition.
    return t.messageAttempts * (SendFrameBoundMs(t) + t.rejectedReplies * (oneReplyMs + t.writeMsPerByte)) +
           (t.messageAttempts - 1) * oneReplyMs;
}

// ---- operations ------------------------------------------------------------

enum class Op { ReadOne, WriteOne, ReadAll, WriteAll, Query, Defects };

constexpr int kReadRow = 7;                 // "Shutter Speed", two bytes wide
constexpr int kWriteRow = 5;                // "Shutter Speed", one byte wide
constexpr int32_t kWrittenValue = 10;
constexpr const char* kQueryPayload = "01FF810A000000";
constexpr int32_t kUntouched = -7;          // stored before a read: no camera value looks like it
constexpr int kReadableRows = 71;

const char* OpName(Op op) {
    switch (op) {
    case Op::ReadOne: return "single read";
    case Op::WriteOne: return "single write";
    case Op::ReadAll: return "read-all";
    case Op::WriteAll: return "write-all";
    case Op::Query: return "manual query";
    case Op::Defects: return "defect listing";
    }
    return "?";
}

bool IsWriteAllRow(int i) { return (g_registerTable[static_cast<size_t>(i)].flags & RF_WRITE_ALL) != 0; }
bool IsReadRow(int i) { return (g_registerTable[static_cast<size_t>(i)].flags & RF_READ) != 0; }

// Values write-all sends in the matrix: each row away from the camera's
// start-up value, so that a register that was written can be told apart.
// "Factory Set" keeps its value (write-all always sends it as 0).
int32_t NewValue(int i) {
    if (i == sltx::reg::kFactorySet) return GetDefault(i, true);
    const int32_t d = GetDefault(i, true);
    return d != GetMax(i, true) ? GetMax(i, true) : GetMin(i, true);
}

int ExchangesOf(Op op) {
    switch (op) {
    case Op::ReadAll: return kReadableRows;
    case Op::WriteAll: {
        int n = 0;
        for (int i = 0; i < sltx::reg::kCount; ++i) n += IsWriteAllRow(i) ? 1 : 0;
        return n;
    }
    case Op::Defects: return 2 * sltx::defects::kMaxEntries;
    default: return 1;
    }
}

bool IsReadOp(Op op) { return op != Op::WriteOne && op != Op::WriteAll; }

// ---- faults ----------------------------------------------------------------

struct Fault {
    const char* name;   // as the simulator's option reads
    std::function<void(sltx::sim::SimOptions&)> apply;
    // Expected status code per operation in the order of Op (0: success).
    std::array<int32_t, 6> expected;
    bool midway = false;   // read-all, write-all and the listing stop part-way
    // A second code a failing operation may end with (see kRepetitionMeetsEnq).
    int32_t alsoAccepted = -1;
};

constexpr int kStopAfter = 5;
constexpr int kFewCorrupt = 3;     // fewer than one message attempt's rejections
// Four message attempts of four rejected replies, and the repetition each
// fourth NAK draws, which the next attempt receives and drops.
constexpr int kAllCorrupt = 20;
constexpr int kNoiseBytes = 5;
constexpr uint32_t kPaceBaud = 115200;

//                                    read             write            read-all          write-all        query            defects
const std::vector<Fault>& Faults() {
    static const std::vector<Fault> faults = {
        {"(none)", [](auto&) {}, {0, 0, 0, 0, 0, 0}},
        {"--silent", [](auto& o) { o.silent = true; },
         {status::kTimeout, status::kTimeout, status::kTimeout, status::kTimeout, status::kTimeout, status::kTimeout}},
        {"--nak-enq", [](auto& o) { o.nakEnq = true; },
         {status::kUnexpectedChar, status::kUnexpectedChar, status::kUnexpectedChar, status::kUnexpectedChar,
          status::kUnexpectedChar, status::kUnexpectedChar}},
        {"--nak-frame", [](auto& o) { o.nakFrame = true; },
         {status::kUnexpectedChar, status::kUnexpectedChar, status::kUnexpectedChar, status::kUnexpectedChar,
          status::kUnexpectedChar, status::kUnexpectedChar}},
        {"--corrupt-replies 3", [](auto& o) { o.corruptReplies = kFewCorrupt; }, {0, 0, 0, 0, 0, 0}},
        {"--corrupt-replies 20", [](auto& o) { o.corruptReplies = kAllCorrupt; },
         {status::kChecksumMismatch, 0, status::kChecksumMismatch, 0, status::kChecksumMismatch,
          status::kChecksumMismatch}},
        // The manual query hands the six characters on as they came.
        {"--non-hex", [](auto& o) { o.nonHex = true; },
         {status::kNotHex, 0, status::kNotHex, 0, 0, status::kNotHex}},
        {"--noise 5", [](auto& o) { o.noise = kNoiseBytes; }, {0, 0, 0, 0, 0, 0}},
        {"--short-replies", [](auto& o) { o.shortReplies = true; },
         {status::kTimeout, 0, status::kTimeout, 0, status::kTimeout, status::kTimeout}},
        {"--stop-after 0", [](auto& o) { o.stopAfter = 0; },
         {status::kTimeout, status::kTimeout, status::kTimeout, status::kTimeout, status::kTimeout, status::kTimeout}},
        {"--stop-after 5", [](auto& o) { o.stopAfter = kStopAfter; },
         {0, 0, status::kTimeout, status::kTimeout, 0, status::kTimeout}, true},
        {"--pace 115200", [](auto& o) { o.paceBaud = kPaceBaud; }, {0, 0, 0, 0, 0, 0}},
    };
    return faults;
}

void Report(const std::string& fault, Op op, int32_t expected, int32_t alsoAccepted, int32_t got, double elapsedMs, double boundMs,
            bool passed) {
    const char* file = std::getenv("SLTX_FAULT_REPORT");
    if (file == nullptr || *file == '\0') return;
    std::ofstream out(file, std::ios::app);
    out << fault << '|' << OpName(op) << '|' << expected << (got != expected && alsoAccepted == got ? " or " + std::to_string(alsoAccepted) : std::string()) << '|' << got << '|' << static_cast<long>(elapsedMs) << '|'
        << static_cast<long>(boundMs) << '|' << (passed ? "pass" : "FAIL") << '\n';
}

// ---- the matrix --------------------------------------------------------------

struct Case {
    size_t fault;
    Op op;
};

class FaultMatrix : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Fault& f = Faults()[GetParam().fault];
        camera_ = std::make_unique<SimulatedCamera>();
        ASSERT_TRUE(camera_->IsRunning()) << camera_->Error();
        data_ = std::make_unique<CameraSession>();
        data_->Connection().SetTimeouts(FaultTimeouts());
        const sltx::Status opened = data_->Connection().OpenDevice(camera_->SlavePath(), 9600);
        ASSERT_EQ(opened.code, 0) << opened.Message();

        // What a sound camera holds: the reference the stored values are checked against.
        const RegisterRunResult reference = data_->ReadAll();
        ASSERT_EQ(reference.status.code, 0) << reference.status.Message();
        for (int i = 0; i < sltx::reg::kCount; ++i) cameraValues_[i] = data_->Values().GetValue(i);
        camera_->ClearPayloads();

        sltx::sim::SimOptions o = camera_->Options();
        f.apply(o);
        // The camera counts frames from its start: the reference read counts too.
        if (o.stopAfter != sltx::sim::kNeverStop) o.stopAfter += camera_->Stats().frames;
        camera_->SetOptions(o);
    }

    // The stored values that each operation starts from.
    void PrepareStoredValues(Op op) {
        for (int i = 0; i < sltx::reg::kCount; ++i) {
            if (op == Op::WriteAll) {
                data_->Values().SetValue(i, IsWriteAllRow(i) ? NewValue(i) : cameraValues_[i]);
            } else {
                data_->Values().SetValue(i, kUntouched);
            }
        }
        for (int i = 0; i < sltx::reg::kCount; ++i) before_[i] = data_->Values().GetValue(i);
    }

    // Runs the operation; returns 0 or the status code it failed with.
    int32_t Run(Op op) {
        switch (op) {
        case Op::ReadOne: return Code(data_->ReadRegister(kReadRow).status);
        case Op::WriteOne: return Code(data_->WriteRegister(kWriteRow, kWrittenValue).status);
        case Op::ReadAll: return Code(data_->ReadAll([this](int index, int, int) { lastRow_ = index; }).status);
        case Op::WriteAll: return Code(data_->WriteAll([this](int index, int, int) { lastRow_ = index; }).status);
        case Op::Query: return Code(data_->Connection().SendAndReceive(kQueryPayload).status);
        case Op::Defects: {
            table_ = sltx::defects::ReadDefectTable(data_->Connection());
            return table_.complete() ? 0 : Code(table_.result);
        }
        }
        return -1;
    }

    int32_t Code(const sltx::Status& result) {
        lastStatus_ = result;
        return result.code;
    }

    // Reads back from the camera with the fault cleared (write-all checks).
    std::array<int32_t, sltx::reg::kCount> ReadBackFromCamera() {
        data_->Connection().Close();
        camera_->SetOptions(sltx::sim::SimOptions{});
        CameraSession checker;
        checker.Connection().SetTimeouts(FaultTimeouts());
        std::array<int32_t, sltx::reg::kCount> values{};
        EXPECT_EQ(checker.Connection().OpenDevice(camera_->SlavePath(), 9600).code, 0);
        const RegisterRunResult read = checker.ReadAll();
        EXPECT_EQ(read.status.code, 0) << read.status.Message();
        for (int i = 0; i < sltx::reg::kCount; ++i) values[i] = checker.Values().GetValue(i);
        return values;
    }

    RecordingHostUi ui_;
    std::unique_ptr<SimulatedCamera> camera_;
    std::unique_ptr<CameraSession> data_;
    sltx::Status lastStatus_;   // of the operation run
    std::array<int32_t, sltx::reg::kCount> cameraValues_{};
    std::array<int32_t, sltx::reg::kCount> before_{};
    int lastRow_ = -1;
    sltx::defects::DefectTable table_;
};

TEST_P(FaultMatrix, EndsWithTheExpectedCodeAndKeepsValues) {
    const Fault& fault = Faults()[GetParam().fault];
    const Op op = GetParam().op;
    const int32_t expected = fault.expected[static_cast<size_t>(op)];
    PrepareStoredValues(op);

    const auto start = Clock::now();
    const int32_t got = Run(op);
    const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const sltx::ProtocolTimeouts t = FaultTimeouts();
    const double boundMs =
        ExchangesOf(op) * (IsReadOp(op) ? ExchangeBoundMs(t) : SendFrameBoundMs(t)) + kSchedulingSlackMs;

    const bool codeAsExpected = got == expected || (expected != 0 && got == fault.alsoAccepted);
    EXPECT_TRUE(codeAsExpected) << "got " << got << ", expected " << expected << " " << fault.name << " / " << OpName(op) << ": " << lastStatus_.Message();
    EXPECT_LT(elapsedMs, boundMs);

    // Stored values: a read stores what the camera holds up to where it
    // stopped and nothing after; a write never changes a value it failed on.
    for (int i = 0; i < sltx::reg::kCount; ++i) {
        int32_t want = before_[i];
        switch (op) {
        case Op::ReadOne:
            if (i == kReadRow && got == 0) want = cameraValues_[i];
            break;
        case Op::WriteOne:
            if (i == kWriteRow && got == 0) want = kWrittenValue;
            break;
        case Op::ReadAll:
            if (IsReadRow(i) && (got == 0 || i < lastRow_)) want = cameraValues_[i];
            break;
        default:
            break;
        }
        EXPECT_EQ(data_->Values().GetValue(i), want) << "row " << i;
    }
    if (op == Op::ReadAll && fault.midway) {
        EXPECT_GT(lastRow_, 0);   // some rows were read before the stop
        EXPECT_LT(lastRow_, kReadableRows);
    }
    if (op == Op::Defects) {
        const size_t complete = static_cast<size_t>(camera_->Options().defects);
        EXPECT_EQ(table_.points.size(), got == 0 ? complete : fault.midway ? size_t{kStopAfter / 2} : size_t{0});
        for (size_t k = 0; k < table_.points.size(); ++k) {
            EXPECT_EQ(table_.points[k].x, sltx::sim::CameraSimulator::DefectCoordinate(static_cast<int>(k), 0));
            EXPECT_EQ(table_.points[k].y, sltx::sim::CameraSimulator::DefectCoordinate(static_cast<int>(k), 1));
        }
    }
    if (op == Op::WriteAll) {
        // The camera holds the new values up to the row that failed, its old
        // values from there on.
        const auto camera = ReadBackFromCamera();
        for (int i = 0; i < sltx::reg::kCount; ++i) {
            if (!IsWriteAllRow(i) || i == sltx::reg::kFactorySet) continue;
            const bool written = got == 0 || i < lastRow_;
            EXPECT_EQ(camera[i], written ? NewValue(i) : cameraValues_[i]) << "row " << i;
        }
        if (fault.midway) {
            EXPECT_GT(lastRow_, 0);
        }
    }
    // Nothing here reports to the user; that is left to the wrappers.
    EXPECT_TRUE(ui_.boxes.empty());

    Report(fault.name, op, expected, fault.alsoAccepted, got, elapsedMs, boundMs, !::testing::Test::HasFailure());
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (size_t f = 0; f < Faults().size(); ++f) {
        for (Op op : {Op::ReadOne, Op::WriteOne, Op::ReadAll, Op::WriteAll, Op::Query, Op::Defects}) {
            cases.push_back({f, op});
        }
    }
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = std::string(Faults()[info.param.fault].name) + "_" + OpName(info.param.op);
    std::string out;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += c;
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "none" : out;
}

INSTANTIATE_TEST_SUITE_P(Simulator, FaultMatrix, ::testing::ValuesIn(AllCases()), CaseName);

} // namespace
