#pragma once
// Soak of the program's core against a camera that fails at random: N
// operations drawn at random (single reads and writes, read-all, write-all,
// manual queries, the defect listing, a factory reset) on a camera session
// connected to a simulated camera with chaos faults, with scaled time-outs. After every
// operation it checks: a success carries the camera's true values; a failure
// carries a status code and leaves the stored values as the operation's rules
// say; the operation ended within the protocol's own bound. After a warm-up,
// open descriptors must not grow and resident memory must stay flat.

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "bench/soak/CameraTruth.h"
#include "bench/soak/SoakFigures.h"
#include "comm/CommStatus.h"
#include "sim/FaultTimeouts.h"

class CameraSession;

namespace sltx::test {
class SimulatedCamera;
}

namespace sltx::soak {

struct CoreSoakOptions {
    uint64_t seed = 1;
    double rate = 0.05;           // share of ENQs and frames that draw a fault
    uint32_t chaosKinds = 0;      // fault mixture (bit mask of ChaosFault); 0: every kind
    int operations = 200;
    int warmUp = -1;              // operations before the descriptor and memory baseline; -1: a tenth, at least 20
    int defects = 5;              // entries in the camera's defect table
    int maxProblems = 20;         // problems kept for the report
    bool verbose = false;         // one line per operation on stderr
    bool trace = false;           // the bytes of every operation with a problem, on stderr
};

class CoreSoak {
public:
    explicit CoreSoak(CoreSoakOptions options);
    ~CoreSoak();
    CoreSoak(const CoreSoak&) = delete;
    CoreSoak& operator=(const CoreSoak&) = delete;

    // False with a message when the camera or the channel could not be set up.
    bool Start(std::string& error);
    SoakFigures Run();

private:
    enum class Op { Read, Write, ReadAll, WriteAll, Query, Defects, FactoryReset };
    struct Outcome {
        bool success = false;
        int32_t code = 0;        // status code of a failure
        double boundMs = 0;
        std::string wrong;       // a success with values that are not the camera's
        std::string ruleBreak;   // stored values against the rules, or a failure without a code
    };

    static const char* OpName(Op op);
    Op DrawOp();
    size_t Draw(size_t count);
    int32_t DrawValue(int index);
    Outcome RunOp(Op op, int number);
    Outcome ReadOne();
    Outcome WriteOne();
    Outcome ReadAll();
    Outcome WriteAll();
    Outcome Query();
    Outcome Defects();
    Outcome FactoryReset();
    // Read-all rules: rows read before lastRow carry the camera's values, the rest are untouched.
    void CheckReadAll(Outcome& outcome, bool succeeded, int lastRow);
    // A failure names its cause: a status code of 2 to 27.
    void CheckFailureCode(Outcome& outcome, const Status& failure);
    bool IsTrue(int index, int32_t value) const;
    void TakeTruthAfter();
    RegisterSnapshot Stored() const;
    std::string RowText(int index, int32_t got) const;
    void Record(int number, Op op, const Outcome& outcome, double elapsedMs);

    CoreSoakOptions m_options;
    ProtocolTimeouts m_timeouts;
    std::unique_ptr<test::SimulatedCamera> m_camera;
    std::unique_ptr<CameraSession> m_data;
    std::mt19937_64 m_random;
    RegisterSnapshot m_truthBefore{};
    RegisterSnapshot m_truthAfter{};
    RegisterSnapshot m_storedBefore{};
    SoakFigures m_figures;
    std::string m_opTrace;        // bytes moved by the running operation (with trace)
};

} // namespace sltx::soak
