// sltx-soak-desktop: the desktop program offscreen, its control panel driven
// at random against a chaos camera. Prints every figure and exits 0 only when
// no wrong value was stored, nothing hung, every error box carried a status
// code and descriptors and memory stayed flat after the warm-up.
//
//   sltx-soak-desktop [--seconds S] [--actions N] [--seed S] [--rate R]
//                     [--only KIND,...] [--warm-up N] [--memory-limit-kib K] [--verbose]

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/soak/DesktopSoak.h"
#include "bench/soak/SoakCommandLine.h"

namespace {

using namespace sltx::soak;

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "sltx-soak-desktop: %s\n"
                 "Usage: sltx-soak-desktop [--seconds S] [--actions N] [--seed S] [--rate R] [--only KIND,...]\n"
                 "                         [--warm-up N] [--memory-limit-kib K] [--verbose]\n",
                 problem.c_str());
    return kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApp(argc, argv);
    sltx::soak::DesktopSoakOptions options;
    uint64_t memoryLimitKiB = kDefaultMemoryLimitKiB;
    std::string only;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (i + 1 >= args.size()) return Usage(name + " needs a value");
        const std::string& value = args[++i];
        bool ok = false;
        if (name == "--seconds") {
            ok = ParseNumber(value, options.seconds) && options.seconds >= 0;
        } else if (name == "--actions") {
            ok = ParseNumber(value, options.actions) && options.actions >= 0;
        } else if (!ParseSharedOption(name, value, options, memoryLimitKiB, only, ok)) {
            return Usage("unknown option " + name);
        }
        if (!ok) return Usage("bad value for " + name + ": " + value);
    }
    if (const std::string error = ApplyFaultMixture(only, options.chaosKinds); !error.empty()) return Usage(error);

    int exitCode = kExitProblems;
    {
        sltx::soak::DesktopSoak soak(options);
        std::string error;
        if (!soak.Start(error)) {
            std::fprintf(stderr, "sltx-soak-desktop: %s\n", error.c_str());
            return kExitProblems;
        }
        const sltx::soak::SoakFigures figures = soak.Run();
        const bool clean = figures.Clean(memoryLimitKiB * kBytesPerKiB);
        std::fputs(figures.Format("desktop soak (operations: panel actions; successes: actions without an error box; "
                                  "failures: error boxes)")
                       .c_str(),
                   stdout);
        for (const auto& [text, count] : soak.OtherBoxes()) {
            std::printf("  other box (%d): %s\n", count, text.c_str());
        }
        std::printf("  %-34s %s\n", "verdict", clean ? "clean" : "PROBLEMS");
        exitCode = clean ? kExitClean : kExitProblems;
    }
    return exitCode;
}
