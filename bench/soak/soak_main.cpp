// sltx-soak: the core soak against a chaos camera. Prints every figure and
// exits 0 only when no wrong value was accepted, nothing hung, every failure
// carried a status code and left the stored values by the rules, and
// descriptors and memory stayed flat after the warm-up.
//
//   sltx-soak [--operations N] [--seed S] [--rate R] [--only KIND,...]
//             [--warm-up N] [--memory-limit-kib K] [--verbose] [--trace]

#include <cstdio>
#include <string>
#include <vector>

#include "bench/soak/CoreSoak.h"
#include "bench/soak/SoakCommandLine.h"

namespace {

using namespace sltx::soak;

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "sltx-soak: %s\n"
                 "Usage: sltx-soak [--operations N] [--seed S] [--rate R] [--only KIND,...] [--warm-up N]\n"
                 "                 [--memory-limit-kib K] [--verbose] [--trace]\n",
                 problem.c_str());
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    sltx::soak::CoreSoakOptions options;
    uint64_t memoryLimitKiB = kDefaultMemoryLimitKiB;
    std::string only;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--verbose" || name == "--trace") {
            (name == "--verbose" ? options.verbose : options.trace) = true;
            continue;
        }
        if (i + 1 >= args.size()) return Usage(name + " needs a value");
        const std::string& value = args[++i];
        bool ok = false;
        if (name == "--operations") {
            ok = ParseNumber(value, options.operations) && options.operations > 0;
        } else if (!ParseSharedOption(name, value, options, memoryLimitKiB, only, ok)) {
            return Usage("unknown option " + name);
        }
        if (!ok) return Usage("bad value for " + name + ": " + value);
    }
    if (const std::string error = ApplyFaultMixture(only, options.chaosKinds); !error.empty()) return Usage(error);

    sltx::soak::CoreSoak soak(options);
    std::string error;
    if (!soak.Start(error)) {
        std::fprintf(stderr, "sltx-soak: %s\n", error.c_str());
        return kExitProblems;
    }
    const sltx::soak::SoakFigures figures = soak.Run();
    const bool clean = figures.Clean(memoryLimitKiB * kBytesPerKiB);
    std::fputs(figures.Format("core soak" + (only.empty() ? std::string() : " (only " + only + ")")).c_str(), stdout);
    std::printf("  %-34s %s\n", "verdict", clean ? "clean" : "PROBLEMS");
    return clean ? kExitClean : kExitProblems;
}
