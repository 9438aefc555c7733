/*
 * Runs a randomized soak of the program's camera session against a chaos-injecting simulated
 * camera and checks every operation against the camera's true state. Start builds the camera and
 * opens the session and must come before Run. Run draws each operation from a weighted mix and
 * snapshots both the camera's truth and the program's stored values. It then runs the operation,
 * and the operation takes the after-truth itself. Record turns each Outcome into counters and
 * problem texts, judging success, wrong values, rule breaks and time against a per-operation
 * bound.
 */
#include "bench/soak/CoreSoak.h"

#include <chrono>
#include <cstdio>

#include "bench/soak/ProtocolBounds.h"
#include "camera/CameraSession.h"
#include "camera/RegisterTable.h"
#include "camera/DefectList.h"
#include "sim/CameraSimulator.h"
#include "support/SimulatedCamera.h"

namespace sltx::soak {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kOpStream = 0x9E3779B97F4A7C15ULL;   // the operations' generator differs from the camera's
constexpr int kMinWarmUp = 20;
constexpr int kWarmUpShare = 10;
constexpr double kSchedulingSlackMs = 500;
constexpr int kFactoryPolls = 3;             // the simulated camera's reset takes this many polls
constexpr int kFactorySetPollLimit = 50;     // polls the control panel makes before it gives up
constexpr int32_t kFactorySetStart = 1;
constexpr int kBaud = 9600;

// Operation mix in per cent: single exchanges dominate, as at a control panel.
struct OpWeight {
    int op;
    int weight;
};
// The weights total 100, so each is a per cent of the operations; the op numbers are cast straight
// to Op.
constexpr std::array<OpWeight, 7> kMix = {{{0, 34}, {1, 34}, {2, 3}, {3, 3}, {4, 16}, {5, 6}, {6, 4}}};

bool IsReadRow(int i) { return (g_registerTable[static_cast<size_t>(i)].flags & RF_READ) != 0; }
bool IsWriteAllRow(int i) { return (g_registerTable[static_cast<size_t>(i)].flags & RF_WRITE_ALL) != 0; }
// Rows a single write may pick: the write-all rows except "Factory Set", which
// starts a reset (the factory-reset operation covers it).
bool IsSingleWriteRow(int i) { return IsWriteAllRow(i) && i != reg::kFactorySet; }
// Write-all sends "Factory Set" as 0, so a write-all never starts a reset; the other rows go out
// as stored.
int32_t WriteAllValue(int i, int32_t stored) { return i == reg::kFactorySet ? 0 : stored; }

int CountRows(bool (*pick)(int)) {
    int n = 0;
    for (int i = 0; i < reg::kCount; ++i) n += pick(i) ? 1 : 0;
    return n;
}

} // namespace

// A negative warmUp means one tenth of the operations with a floor of 20: 1000 operations give
// 100, and 50 give 20. A warm-up that would cover the whole run is cut to half of it: 10
// operations with 20 requested give 5.
CoreSoak::CoreSoak(CoreSoakOptions options)
    : m_options(options), m_timeouts(sim::FaultTimeouts()), m_random(options.seed ^ kOpStream) {
    if (m_options.warmUp < 0) {
        m_options.warmUp = std::max(kMinWarmUp, m_options.operations / kWarmUpShare);
    }
    if (m_options.warmUp >= m_options.operations) {
        m_options.warmUp = std::max(1, m_options.operations / 2);
    }
    m_figures.seed = options.seed;
    m_figures.rate = options.rate;
}

CoreSoak::~CoreSoak() = default;

bool CoreSoak::Start(std::string& error) {
    sim::SimOptions o;
    o.chaos = true;
    o.chaosSeed = m_options.seed;
    o.chaosRate = m_options.rate;
    o.chaosKinds = m_options.chaosKinds;
    // Pauses just under and just over the ACK wait, the shortest wait of an exchange.
    o.chaosWaitMs = m_timeouts.ackAfterEnqMs;
    o.factoryPolls = kFactoryPolls;
    o.defects = m_options.defects;
    m_camera = std::make_unique<test::SimulatedCamera>(o);
    if (!m_camera->IsRunning()) {
        error = "simulated camera: " + m_camera->Error();
        return false;
    }
    m_data = std::make_unique<CameraSession>();
    CameraConnection& connection = m_data->Connection();
    connection.SetTimeouts(m_timeouts);
    if (m_options.trace) {
        // Each transfer adds a timestamped line of hex bytes to m_opTrace, which Record prints
        // only for operations with a problem. The lambda's static origin is fixed by the first
        // traced transfer and is shared by every instance.
        connection.SetTrace([this](bool sent, const uint8_t* bytes, size_t count) {
            static const auto origin = Clock::now();
            char head[48];
            std::snprintf(head, sizeof head, "    %9.1f ms %s",
                          std::chrono::duration<double, std::milli>(Clock::now() - origin).count(),
                          sent ? "->" : "<-");
            m_opTrace += head;
            for (size_t i = 0; i < count; ++i) {
                char byte[4];
                std::snprintf(byte, sizeof byte, " %02X", bytes[i]);
                m_opTrace += byte;
            }
            m_opTrace += "\n";
        });
    }
    const Status opened = connection.OpenDevice(m_camera->SlavePath(), kBaud);
    if (opened.Failed()) {
        error = "open " + m_camera->SlavePath() + ": " + opened.Message();
        return false;
    }
    return true;
}

// count must be above zero. The result is in [0, count).
size_t CoreSoak::Draw(size_t count) { return static_cast<size_t>(m_random() % count); }

int32_t CoreSoak::DrawValue(int index) {
    const int32_t lo = GetMin(index, true);
    const int32_t hi = GetMax(index, true);
    // The range is inclusive: lo 0 and hi 255 give Draw(256), a value from 0 to 255.
    return lo + static_cast<int32_t>(Draw(static_cast<size_t>(hi - lo) + 1));
}

CoreSoak::Op CoreSoak::DrawOp() {
    int total = 0;
    for (const OpWeight& w : kMix) total += w.weight;
    // pick lies in [0, 100). For example, 70 passes the first two entries (70−34−34 = 2) and lands
    // on the third, whose weight is 3.
    int pick = static_cast<int>(Draw(static_cast<size_t>(total)));
    for (const OpWeight& w : kMix) {
        if (pick < w.weight) return static_cast<Op>(w.op);
        pick -= w.weight;
    }
    // Reached only if the loop above fails to place pick, which cannot happen while pick is below
    // the summed weights.
    return Op::Read;
}

const char* CoreSoak::OpName(Op op) {
    switch (op) {
    case Op::Read: return "single read";
    case Op::Write: return "single write";
    case Op::ReadAll: return "read-all";
    case Op::WriteAll: return "write-all";
    case Op::Query: return "manual query";
    case Op::Defects: return "defect listing";
    case Op::FactoryReset: return "factory reset";
    }
    return "?";
}

RegisterSnapshot CoreSoak::Stored() const {
    RegisterSnapshot values{};
    for (int i = 0; i < reg::kCount; ++i) values[static_cast<size_t>(i)] = m_data->Values().GetValue(i);
    return values;
}

bool CoreSoak::IsTrue(int index, int32_t value) const {
    // A register the camera changes by itself (a reset's countdown) may have
    // moved during the read: its value before or after counts.
    const size_t i = static_cast<size_t>(index);
    return value == m_truthBefore[i] || value == m_truthAfter[i];
}

// The after-snapshot is taken inside each operation, right after its camera work; m_truthBefore is
// taken by Run. Both are needed by IsTrue and RowText.
void CoreSoak::TakeTruthAfter() { m_truthAfter = CameraTruth::Snapshot(*m_camera); }

std::string CoreSoak::RowText(int index, int32_t got) const {
    const size_t i = static_cast<size_t>(index);
    return "row " + std::to_string(index) + " holds " + std::to_string(got) + ", camera " +
           std::to_string(m_truthBefore[i]) + " before / " + std::to_string(m_truthAfter[i]) + " after";
}

void CoreSoak::CheckFailureCode(Outcome& outcome, const Status& failure) {
    outcome.code = failure.code;
    // Only codes above kSoftwareError and at most kHighest are legal failure codes; anything else
    // is a rule break, and Record does not count it by code.
    if (outcome.code <= status::kSoftwareError || outcome.code > status::kHighest) {
        outcome.ruleBreak = "failure with status code " + std::to_string(outcome.code);
    }
}

CoreSoak::Outcome CoreSoak::ReadOne() {
    std::vector<int> rows;
    for (int i = 0; i < reg::kCount; ++i) if (IsReadRow(i)) rows.push_back(i);
    const int index = rows[Draw(rows.size())];
    Outcome out;
    out.boundMs = ExchangeBoundMs(m_timeouts);
    const Result<bool> r = m_data->ReadRegister(index);
    TakeTruthAfter();
    out.success = r.Ok();
    const RegisterSnapshot stored = Stored();
    for (int i = 0; i < reg::kCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A failed read falls to the else branch even for its own row, so a failed read may not
        // change any stored value either.
        if (i == index && out.success) {
            if (!IsTrue(i, stored[k])) out.wrong = RowText(i, stored[k]);
        } else if (stored[k] != m_storedBefore[k]) {
            out.ruleBreak = "row " + std::to_string(i) + " changed by a read of row " + std::to_string(index);
        }
    }
    if (!out.success) CheckFailureCode(out, r.status);
    return out;
}

CoreSoak::Outcome CoreSoak::WriteOne() {
    std::vector<int> rows;
    for (int i = 0; i < reg::kCount; ++i) if (IsSingleWriteRow(i)) rows.push_back(i);
    const int index = rows[Draw(rows.size())];
    const int32_t value = DrawValue(index);
    Outcome out;
    out.boundMs = SendFrameBoundMs(m_timeouts);
    const Result<bool> r = m_data->WriteRegister(index, value);
    TakeTruthAfter();
    out.success = r.Ok();
    const size_t k = static_cast<size_t>(index);
    const RegisterSnapshot stored = Stored();
    if (out.success) {
        // A reported success needs both the program's copy and the camera to hold the drawn value.
        if (stored[k] != value || m_truthAfter[k] != value) {
            out.wrong = "write of " + std::to_string(value) + " reported done: " + RowText(index, stored[k]);
        }
    } else {
        CheckFailureCode(out, r.status);
        if (stored != m_storedBefore) out.ruleBreak = "a failed write changed the stored values";
        // The camera may have taken the value before its answer was lost.
        if (m_truthAfter[k] != m_truthBefore[k] && m_truthAfter[k] != value) {
            out.ruleBreak = "after a failed write of " + std::to_string(value) + " " + RowText(index, stored[k]);
        }
    }
    for (int i = 0; i < reg::kCount; ++i) {
        if (i != index && stored[static_cast<size_t>(i)] != m_storedBefore[static_cast<size_t>(i)]) {
            out.ruleBreak = "row " + std::to_string(i) + " changed by a write of row " + std::to_string(index);
        }
    }
    return out;
}

void CoreSoak::CheckReadAll(Outcome& out, bool succeeded, int lastRow) {
    const RegisterSnapshot stored = Stored();
    for (int i = 0; i < reg::kCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // lastRow is the row the progress callback named last. On failure that is the failing row,
        // so it and every later readable row must keep their earlier stored values.
        const bool read = IsReadRow(i) && (succeeded || i < lastRow);
        if (read && !IsTrue(i, stored[k])) {
            out.wrong = "read-all: " + RowText(i, stored[k]);
        } else if (!read && IsReadRow(i) && stored[k] != m_storedBefore[k]) {
            out.ruleBreak = "read-all stopped at row " + std::to_string(lastRow) + " but row " + std::to_string(i) +
                            " changed";
        }
    }
}

CoreSoak::Outcome CoreSoak::ReadAll() {
    Outcome out;
    // One exchange bound per readable row: 40 readable rows allow 40 exchange bounds.
    out.boundMs = CountRows(IsReadRow) * ExchangeBoundMs(m_timeouts);
    int lastRow = -1;
    const RegisterRunResult run = m_data->ReadAll([&](int index, int, int) { lastRow = index; });
    TakeTruthAfter();
    out.success = run.Ok();
    CheckReadAll(out, out.success, lastRow);
    if (!out.success) {
        CheckFailureCode(out, run.status);
        if (run.failedIndex != lastRow) out.ruleBreak = "read-all names row " + std::to_string(run.failedIndex) +
                                                        " as failed, but row " + std::to_string(lastRow) + " was last";
    }
    return out;
}

CoreSoak::Outcome CoreSoak::WriteAll() {
    // New values for every row, as a loaded data file brings them.
    for (int i = 0; i < reg::kCount; ++i) {
        if (IsSingleWriteRow(i)) m_data->Values().SetValue(i, DrawValue(i));
    }
    // Replaces the snapshot Run took, since the drawn values are now the ones write-all should
    // send and keep.
    m_storedBefore = Stored();
    Outcome out;
    out.boundMs = CountRows(IsWriteAllRow) * SendFrameBoundMs(m_timeouts);
    int lastRow = -1;
    const RegisterRunResult run = m_data->WriteAll([&](int index, int, int) { lastRow = index; });
    TakeTruthAfter();
    out.success = run.Ok();
    if (!out.success) {
        CheckFailureCode(out, run.status);
        if (run.failedIndex != lastRow) out.ruleBreak = "write-all names row " + std::to_string(run.failedIndex) +
                                                        " as failed, but row " + std::to_string(lastRow) + " was last";
    }
    // Write-all stores nothing new, except "Factory Set", which goes out (and is kept) as 0.
    const RegisterSnapshot stored = Stored();
    for (int i = 0; i < reg::kCount; ++i) {
        const size_t k = static_cast<size_t>(i);
        // A failure at the "Factory Set" row itself does not count it as sent, so its stored value
        // must then be unchanged.
        const bool factorySetSent = i == reg::kFactorySet && (out.success || i < lastRow);
        if (stored[k] != (factorySetSent ? 0 : m_storedBefore[k])) {
            out.ruleBreak = "write-all changed the stored value of row " + std::to_string(i);
        }
    }
    for (int i = 0; i < reg::kCount; ++i) {
        if (!IsWriteAllRow(i)) continue;
        const size_t k = static_cast<size_t>(i);
        const int32_t sent = WriteAllValue(i, m_storedBefore[k]);
        const bool done = out.success || i < lastRow;
        const bool open = !out.success && i == lastRow;   // its answer may have been lost
        // A row written before the stop must hold what was sent. After a reported success a
        // mismatch is an accepted wrong value; after a failure it breaks the rule of stopping at
        // the named row.
        if (done && m_truthAfter[k] != sent) {
            (out.success ? out.wrong : out.ruleBreak) = "write-all sent " + std::to_string(sent) + ": " +
                                                        RowText(i, m_storedBefore[k]);
        } else if (!done && !open && m_truthAfter[k] != m_truthBefore[k]) {
            out.ruleBreak = "write-all stopped at row " + std::to_string(lastRow) + " but the camera's row " +
                            std::to_string(i) + " changed";
        } else if (open && m_truthAfter[k] != sent && m_truthAfter[k] != m_truthBefore[k]) {
            out.ruleBreak = "write-all failed at " + RowText(i, m_storedBefore[k]);
        }
    }
    return out;
}

CoreSoak::Outcome CoreSoak::Query() {
    std::vector<int> rows;
    for (int i = 0; i < reg::kCount; ++i) if (IsReadRow(i)) rows.push_back(i);
    const int index = rows[Draw(rows.size())];
    const RegisterEntry& e = g_registerTable[static_cast<size_t>(index)];
    char payload[proto::kCommandBufferSize];
    CameraConnection::BuildCommand(payload, proto::kModeEeprom, proto::kFixedByte, e.readArea, e.address, e.minimum,
                                   e.maximum, 0);
    Outcome out;
    out.boundMs = ExchangeBoundMs(m_timeouts);
    // Bypasses the program's register store: the raw reply is decoded here the same way
    // CameraTruth decodes it, and the stored values must not move.
    const Result<std::string> r = m_data->Connection().SendAndReceive(payload);
    TakeTruthAfter();
    out.success = r.Ok();
    const std::string& reply = r.value;
    if (out.success && reply.size() != static_cast<size_t>(proto::kReplyDataLength)) {
        out.wrong = std::string("query ") + payload + " answered " + reply + ": " + std::to_string(reply.size()) +
                    " data characters";
    } else if (out.success) {
        constexpr int kHexPerByte = 2;
        int32_t w = 0;
        int32_t weight = 1;
        // kReplyDataLength hex characters, two per byte, lowest byte first, as in CameraTruth's
        // DecodeReply.
        for (int b = 0; b < proto::kReplyDataLength / kHexPerByte; ++b) {
            w += CameraConnection::ParseHex(reply.c_str() + b * kHexPerByte, kHexPerByte) * weight;
            weight *= 256;
        }
        const int32_t value = FromCamera(index, CameraConnection::OrderValueBytes(e.readArea, e.minimum, e.maximum, w));
        if (!IsTrue(index, value)) {
            out.wrong = std::string("query ") + payload + " answered " + reply + ": " + RowText(index, value);
        }
    } else {
        CheckFailureCode(out, r.status);
    }
    if (Stored() != m_storedBefore) out.ruleBreak = "a manual query changed the stored values";
    return out;
}

CoreSoak::Outcome CoreSoak::Defects() {
    Outcome out;
    // Each entry and one end marker may take two exchanges: 4 defects allow 10 exchange bounds.
    out.boundMs = 2 * (m_options.defects + 1) * ExchangeBoundMs(m_timeouts);
    const defects::DefectTable table = defects::ReadDefectTable(m_data->Connection());
    TakeTruthAfter();
    out.success = table.complete();
    for (size_t k = 0; k < table.points.size(); ++k) {
        const int entry = static_cast<int>(k);
        const defects::DefectPoint want{sim::CameraSimulator::DefectCoordinate(entry, 0),
                                        sim::CameraSimulator::DefectCoordinate(entry, 1)};
        // Entries are checked even in an incomplete table; an index at or beyond the configured
        // count is wrong whatever its coordinates.
        if (entry >= m_options.defects || !(table.points[k] == want)) {
            out.wrong = "defect entry " + std::to_string(entry) + " is " + std::to_string(table.points[k].x) + "," +
                        std::to_string(table.points[k].y);
        }
    }
    if (out.success && table.points.size() != static_cast<size_t>(m_options.defects)) {
        out.wrong = "defect table complete with " + std::to_string(table.points.size()) + " entries";
    }
    if (!out.success) CheckFailureCode(out, table.result);
    return out;
}

CoreSoak::Outcome CoreSoak::FactoryReset() {
    // As the control panel does it: start the reset, poll until the camera
    // reports the end, then read everything.
    Outcome out;
    out.boundMs = SendFrameBoundMs(m_timeouts) + (kFactoryPolls + 1 + CountRows(IsReadRow)) * ExchangeBoundMs(m_timeouts);
    Status last = m_data->WriteRegister(reg::kFactorySet, kFactorySetStart).status;
    int lastRow = -1;
    bool readAllStarted = false;
    // Polling stops at the first failed status, after kFactorySetPollLimit reads, or once the
    // stored value leaves kFactorySetStart; only that last case starts the read-all.
    for (int poll = 0; last.Ok() && poll < kFactorySetPollLimit; ++poll) {
        last = m_data->ReadRegister(reg::kFactorySet).status;
        if (last.Ok() && m_data->Values().GetValue(reg::kFactorySet) != kFactorySetStart) {
            readAllStarted = true;
            last = m_data->ReadAll([&](int index, int, int) { lastRow = index; }).status;
            break;
        }
    }
    TakeTruthAfter();
    // A run that used up its polls without the camera finishing has no failed status but still
    // counts as unsuccessful.
    out.success = last.Ok() && readAllStarted;
    if (!out.success) CheckFailureCode(out, last);
    if (readAllStarted) {
        // "Factory Set" was written and polled before the read-all: its value
        // then is the one the read-all rules start from.
        m_storedBefore[static_cast<size_t>(reg::kFactorySet)] = m_data->Values().GetValue(reg::kFactorySet);
        CheckReadAll(out, last.Ok(), lastRow);
    }
    return out;
}

CoreSoak::Outcome CoreSoak::RunOp(Op op, int /*number*/) {
    switch (op) {
    case Op::Read: return ReadOne();
    case Op::Write: return WriteOne();
    case Op::ReadAll: return ReadAll();
    case Op::WriteAll: return WriteAll();
    case Op::Query: return Query();
    case Op::Defects: return Defects();
    case Op::FactoryReset: return FactoryReset();
    }
    return {};
}

void CoreSoak::Record(int number, Op op, const Outcome& out, double elapsedMs) {
    ++m_figures.operations;
    ++m_figures.operationsByKind[OpName(op)];
    if (out.success) {
        ++m_figures.successes;
    } else if (out.code >= 0 && out.code <= status::kHighest) {
        ++m_figures.failuresByCode[static_cast<size_t>(out.code)];
    }
    // The slack absorbs scheduling delay: a bound of 1200 ms becomes 1700 ms, and 1800 ms elapsed
    // counts as a hang.
    const double bound = out.boundMs + kSchedulingSlackMs;
    m_figures.longestMs = std::max(m_figures.longestMs, elapsedMs);
    m_figures.longestBoundRatio = std::max(m_figures.longestBoundRatio, elapsedMs / bound);
    auto problem = [&](const std::string& what) {
        // Counters keep rising past maxProblems; only the problem texts are capped.
        if (static_cast<int>(m_figures.problems.size()) < m_options.maxProblems) {
            m_figures.problems.push_back("operation " + std::to_string(number) + " (" + OpName(op) + "): " + what);
        }
    };
    if (!out.wrong.empty()) {
        ++m_figures.wrongValues;
        problem("wrong value accepted: " + out.wrong);
    }
    if (!out.ruleBreak.empty()) {
        ++m_figures.ruleBreaks;
        problem(out.ruleBreak);
    }
    if (elapsedMs > bound) {
        ++m_figures.hangs;
        problem("took " + std::to_string(static_cast<long>(elapsedMs)) + " ms, bound " +
                std::to_string(static_cast<long>(bound)) + " ms");
    }
    if (m_options.trace && (!out.wrong.empty() || !out.ruleBreak.empty() || elapsedMs > bound)) {
        std::fprintf(stderr, "operation %d (%s):\n%s", number, OpName(op), m_opTrace.c_str());
    }
    // Cleared after every operation, so a printed trace holds only that operation's transfers.
    m_opTrace.clear();
    if (m_options.verbose) {
        std::fprintf(stderr, "%6d %-15s %s %3d %7.1f ms\n", number, OpName(op), out.success ? "ok  " : "fail",
                     out.code, elapsedMs);
    }
}

SoakFigures CoreSoak::Run() {
    const auto runStart = Clock::now();
    for (int number = 1; number <= m_options.operations; ++number) {
        const Op op = DrawOp();
        m_truthBefore = CameraTruth::Snapshot(*m_camera);
        m_storedBefore = Stored();
        const auto start = Clock::now();
        const Outcome out = RunOp(op, number);
        // The time includes the after-snapshot taken inside RunOp but not the before-snapshot.
        const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        Record(number, op, out, elapsedMs);
        // The camera's log of frames is the simulator's, not the program's: it
        // is emptied so that the memory figure measures the program.
        m_camera->ClearPayloads();

        // The operation number and warm-up count are passed on, so samples taken during the
        // warm-up can be told apart from the rest.
        m_figures.SampleProcess(number, m_options.warmUp);
    }
    m_figures.SampleEnd();
    m_figures.seconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    m_figures.faultsByKind = m_camera->Stats().chaosFaults;
    return m_figures;
}

} // namespace sltx::soak
