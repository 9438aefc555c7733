/*
 * Gathers and judges the figures of one soak run. SampleProcess runs after each operation and
 * fixes the descriptor and memory baseline at the warm-up's last operation. SampleEnd takes the
 * final readings, and Clean compares them with that baseline and with the invariant counters.
 * Format renders every figure as an aligned two-column table.
 */
#include "bench/soak/SoakFigures.h"

#include <algorithm>

#include "bench/soak/ProcessGauge.h"

#include <cstdio>

namespace sltx::soak {
namespace {

constexpr double kBytesPerKiB = 1024.0;

// Indents by two spaces and pads the name to 34 columns. snprintf cuts any row longer than 159
// characters rather than writing past the buffer.
std::string Line(const char* name, const std::string& value) {
    char text[160];
    std::snprintf(text, sizeof text, "  %-34s %s\n", name, value.c_str());
    return text;
}

} // namespace

void SoakFigures::SampleProcess(int number, int warmUp) {
    const int descriptors = ProcessGauge::OpenDescriptors();
    // Only the operation numbered exactly warmUp sets the baseline, so a run shorter than the
    // warm-up leaves descriptorsAfterWarmUp at -1. Later operations only raise the maximum, and
    // earlier ones are ignored.
    if (number == warmUp) {
        descriptorsAfterWarmUp = descriptors;
        descriptorsMax = descriptors;
        residentAfterWarmUp = ProcessGauge::ResidentBytes();
    } else if (number > warmUp) {
        descriptorsMax = std::max(descriptorsMax, descriptors);
    }
}

void SoakFigures::SampleEnd() {
    descriptorsEnd = ProcessGauge::OpenDescriptors();
    residentEnd = ProcessGauge::ResidentBytes();
}

int SoakFigures::Failures() const {
    int total = 0;
    for (int n : failuresByCode) total += n;
    return total;
}

// False under AddressSanitizer, which GCC shows through __SANITIZE_ADDRESS__ and Clang through
// __has_feature; true otherwise.
bool SoakFigures::MemoryJudged() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool SoakFigures::Clean(uint64_t memoryLimitBytes) const {
    // A missing baseline (-1) counts as not flat, so a run that never reached the end of its
    // warm-up is never clean.
    const bool descriptorsFlat = descriptorsAfterWarmUp >= 0 && descriptorsMax <= descriptorsAfterWarmUp &&
                                 descriptorsEnd <= descriptorsAfterWarmUp;
    // With the default 1024 KiB limit, a baseline of 50000 KiB passes only while the end figure
    // stays under 51024 KiB.
    const bool memoryFlat = !MemoryJudged() || residentEnd < residentAfterWarmUp + memoryLimitBytes;
    return wrongValues == 0 && hangs == 0 && ruleBreaks == 0 && descriptorsFlat && memoryFlat;
}

std::string SoakFigures::Format(const std::string& title) const {
    std::string out = title + "\n";
    char text[160];
    std::snprintf(text, sizeof text, "%llu, rate %.3g", static_cast<unsigned long long>(seed), rate);
    out += Line("seed", text);
    std::snprintf(text, sizeof text, "%d in %.1f s", operations, seconds);
    out += Line("operations", text);
    for (const auto& [kind, count] : operationsByKind) {
        out += Line(("  " + kind).c_str(), std::to_string(count));
    }
    out += Line("successes", std::to_string(successes));
    out += Line("failures", std::to_string(Failures()));
    for (size_t code = 0; code < failuresByCode.size(); ++code) {
        if (failuresByCode[code] != 0) {
            // Status messages may span lines; newlines become spaces so each code stays on one
            // table row.
            std::string message = StatusMessageFor(static_cast<int32_t>(code));
            for (char& c : message) {
                if (c == '\n' || c == '\r') c = ' ';
            }
            out += Line(("  code " + std::to_string(code) + " " + message).c_str(),
                        std::to_string(failuresByCode[code]));
        }
    }
    int injected = 0;
    // Slot 0 of faultsByKind is left out of both the total and the per-kind rows.
    for (size_t k = 1; k < faultsByKind.size(); ++k) injected += faultsByKind[k];
    out += Line("faults injected", std::to_string(injected));
    for (size_t k = 1; k < faultsByKind.size(); ++k) {
        out += Line((std::string("  ") + sim::ChaosFaultName(static_cast<sim::ChaosFault>(k))).c_str(),
                    std::to_string(faultsByKind[k]));
    }
    out += Line("wrong values accepted", std::to_string(wrongValues));
    out += Line("hangs (over the protocol bound)", std::to_string(hangs));
    out += Line("stored values against the rules", std::to_string(ruleBreaks));
    std::snprintf(text, sizeof text, "%.0f ms (%.0f %% of its bound)", longestMs, 100.0 * longestBoundRatio);
    out += Line("longest operation", text);
    std::snprintf(text, sizeof text, "%d after warm-up, %d at most, %d at the end", descriptorsAfterWarmUp,
                  descriptorsMax, descriptorsEnd);
    out += Line("open descriptors", text);
    std::snprintf(text, sizeof text, "%.0f KiB after warm-up, %.0f KiB at the end (%+.0f KiB)",
                  static_cast<double>(residentAfterWarmUp) / kBytesPerKiB, static_cast<double>(residentEnd) / kBytesPerKiB,
                  (static_cast<double>(residentEnd) - static_cast<double>(residentAfterWarmUp)) / kBytesPerKiB);
    out += Line(MemoryJudged() ? "resident memory" : "resident memory (not judged: ASan)", text);
    for (const std::string& problem : problems) {
        out += "  ! " + problem + "\n";
    }
    return out;
}

} // namespace sltx::soak
