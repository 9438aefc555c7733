#pragma once
// What a soak run counts: operations by kind, successes, failures by status
// code, invariant breaks (wrong values accepted, hangs, values stored against
// the rules), faults the camera injected, descriptors and memory.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "comm/CommStatus.h"
#include "sim/ChaosInjector.h"

namespace sltx::soak {

struct SoakFigures {
    uint64_t seed = 0;
    double rate = 0;
    int operations = 0;
    std::map<std::string, int> operationsByKind;
    int successes = 0;
    std::array<int, status::kHighest + 1> failuresByCode{};
    std::array<int, sim::kChaosFaultSlots> faultsByKind{};
    int wrongValues = 0;        // a success whose values are not the camera's
    int hangs = 0;              // an operation longer than the protocol's bound
    int ruleBreaks = 0;         // stored values changed against the operation's rules, or no code
    double longestMs = 0;
    double longestBoundRatio = 0;   // longest elapsed / bound over all operations
    double seconds = 0;
    int descriptorsAfterWarmUp = -1;
    int descriptorsMax = -1;
    int descriptorsEnd = -1;
    uint64_t residentAfterWarmUp = 0;
    uint64_t residentEnd = 0;
    std::vector<std::string> problems;   // first few, with the operation number

    // Takes the process's descriptors (and at the end of the warm-up its
    // resident memory) after operation number.
    void SampleProcess(int number, int warmUp);
    // Takes the descriptors and resident memory at the end of the run.
    void SampleEnd();

    int Failures() const;
    // Memory and descriptor checks as well as the invariants. Under
    // AddressSanitizer freed memory is held in quarantine, so resident memory
    // grows by design there: the memory figure is printed but not judged.
    bool Clean(uint64_t memoryLimitBytes) const;
    static bool MemoryJudged();
    // Plain-text table of every figure.
    std::string Format(const std::string& title) const;
};

} // namespace sltx::soak
