// sltxctl fleet on many cameras at once against one camera alone.
// (i) For 32 and 64 cameras: every camera is an sltx-camsim behind its own
//     serial line emulated at 9600 baud (both directions paced, as in (a)).
//     All lines share one relay thread (bench/LineBank.h), so that the rig's
//     own wake-ups do not crowd out the program measured on two cores.
//     The wall time of `sltxctl fleet INVENTORY backup DIR` over all of them
//     is divided by the wall time of `sltxctl read-all` on one of those lines
//     (median of the runs each). The fleet process's CPU time (user + system,
//     from wait4) and its peak memory (maximum resident set) are given too.
//     For comparison: one `sltxctl read-all` process per camera, all started
//     at once on the same lines (what a script without fleet would do), and
//     how late the emulated lines delivered their bytes on average (the
//     emulation's own share of any slowdown on a busy machine).
//
//   sltx-bench-fleet [--cameras 32,64] [--runs 5] [--baud 9600]
//
// The machine's load average is printed with each figure: the emulated lines
// and the simulators share the cores with the program measured.
//
// Prints one table line per figure: "key | measured | target | verdict".

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/LineBank.h"
#include "sim/CamsimProcess.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using sltx::bench::LineBank;
using sltx::bench::Seconds;
using sltx::sim::CamsimProcess;
using Clock = std::chrono::steady_clock;

constexpr double kRatioTarget = 1.2;
constexpr double kKiBPerMiB = 1024.0;
constexpr int kDefaultRuns = 5;
constexpr uint32_t kDefaultBaud = 9600;

struct ChildRun {
    bool ok = false;
    double wall = 0;
    double cpu = 0;       // user + system seconds
    double peakMiB = 0;   // maximum resident set
};

// The one-minute load average, from /proc/loadavg.
double LoadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0;
    in >> load;
    return load;
}

double TimevalSeconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

pid_t SpawnQuiet(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs a program with standard output and error on /dev/null.
ChildRun RunChild(std::vector<std::string> argv) {
    ChildRun run;
    const auto start = Clock::now();
    if (const pid_t pid = SpawnQuiet(std::move(argv)); pid > 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.wall = Seconds(Clock::now() - start);
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            run.cpu = TimevalSeconds(usage.ru_utime) + TimevalSeconds(usage.ru_stime);
            run.peakMiB = static_cast<double>(usage.ru_maxrss) / kKiBPerMiB;
        }
    }
    return run;
}

// Starts every program at once; the wall time until the last has ended.
ChildRun RunAllAtOnce(const std::vector<std::vector<std::string>>& programs) {
    ChildRun run;
    run.ok = true;
    const auto start = Clock::now();
    std::vector<pid_t> pids;
    for (const auto& argv : programs) pids.push_back(SpawnQuiet(argv));
    for (const pid_t pid : pids) {
        int status = 0;
        run.ok = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.ok;
    }
    run.wall = Seconds(Clock::now() - start);
    return run;
}

ChildRun Median(std::vector<ChildRun> runs) {
    std::sort(runs.begin(), runs.end(), [](const ChildRun& a, const ChildRun& b) { return a.wall < b.wall; });
    ChildRun median = runs[runs.size() / 2];
    median.ok = std::all_of(runs.begin(), runs.end(), [](const ChildRun& r) { return r.ok; });
    return median;
}

void Row(const std::string& key, const std::string& measured, const std::string& target, const std::string& verdict) {
    std::printf("| %s | %s | %s | %s |\n", key.c_str(), measured.c_str(), target.c_str(), verdict.c_str());
    std::fflush(stdout);
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

bool FleetFigures(size_t count, int runs, uint32_t baud, const fs::path& work) {
    // The simulators outlive the lines (members end in reverse order).
    std::vector<std::unique_ptr<CamsimProcess>> sims;
    LineBank lines;
    std::string inventory = "# sltx-bench-fleet: one simulated camera per emulated line\n";
    for (size_t i = 0; i < count; ++i) {
        sims.push_back(std::make_unique<CamsimProcess>());
        if (!sims.back()->Start(SLTX_CAMSIM_PATH, {"--exit-on-stdin-close"}) || !lines.Add(sims.back()->Path())) {
            std::fprintf(stderr, "camera %zu did not come up\n", i + 1);
            return false;
        }
        inventory += "cam" + std::to_string(i + 1) + " " + lines.Path(i) + " " + std::to_string(baud) + "\n";
    }
    if (!lines.Start(baud)) {
        std::fprintf(stderr, "the emulated lines did not start\n");
        return false;
    }
    const fs::path inventoryPath = work / ("cameras-" + std::to_string(count) + ".txt");
    std::ofstream(inventoryPath) << inventory;
    const fs::path backups = work / ("backups-" + std::to_string(count));

    const auto readAll = [&](size_t i) {
        return std::vector<std::string>{SLTXCTL_PATH, "--baud", std::to_string(baud), "--device",
                                        lines.Path(i), "read-all"};
    };
    std::vector<std::vector<std::string>> everyReadAll;
    for (size_t i = 0; i < count; ++i) everyReadAll.push_back(readAll(i));
    std::vector<ChildRun> single;
    std::vector<ChildRun> fleet;
    std::vector<ChildRun> processes;
    for (int r = 0; r < runs; ++r) {
        single.push_back(RunChild(readAll(0)));
        fs::remove_all(backups);
        fleet.push_back(RunChild({SLTXCTL_PATH, "fleet", inventoryPath.string(), "backup", backups.string()}));
        processes.push_back(RunAllAtOnce(everyReadAll));
    }
    const ChildRun one = Median(single);
    const ChildRun all = Median(fleet);
    const ChildRun separate = Median(processes);
    const double lateness = lines.MeanLatenessMicros();
    const double load = LoadAverage();
    const size_t saved = static_cast<size_t>(
        std::distance(fs::directory_iterator(backups), fs::directory_iterator()));
    const bool ok = one.ok && all.ok && saved == count;
    const double ratio = one.wall > 0 ? all.wall / one.wall : 0;
    const std::string n = std::to_string(count);
    const std::string at = " cameras at " + std::to_string(baud);
    Row("(i) fleet backup, " + n + at + ": wall / one camera's read-all",
        Format("%.2f s / %.2f s = %.3f", all.wall, one.wall, ratio) + " (median of " + std::to_string(runs) + Format("; load average %.1f)", load),
        Format("<= %.1f", kRatioTarget), ok ? (ratio <= kRatioTarget ? "PASS" : "FAIL") : "FAILED");
    Row("(i) fleet backup, " + n + at + ": CPU time (user + system)",
        Format("%.2f s (%.1f%% of its wall time; read-all alone: %.3f s)", all.cpu, 100.0 * all.cpu / all.wall, one.cpu),
        "-", "-");
    Row("(i) fleet backup, " + n + at + ": peak memory",
        Format("%.1f MiB max RSS (read-all alone: %.1f MiB)", all.peakMiB, one.peakMiB), "-", "-");
    Row("(i) for comparison, " + n + " sltxctl read-all processes at once on the same lines",
        Format("%.2f s (%.3f of one read-all)", separate.wall, one.wall > 0 ? separate.wall / one.wall : 0), "-",
        separate.ok ? "-" : "FAILED");
    Row("(i) emulated lines, " + n + at + ": mean lateness of a delivery", Format("%.0f us", lateness), "-", "-");
    if (saved != count) std::fprintf(stderr, "%zu of %zu backups saved\n", saved, count);
    return ok && ratio <= kRatioTarget;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<size_t> counts = {32, 64};
    int runs = kDefaultRuns;
    uint32_t baud = kDefaultBaud;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cameras" && i + 1 < argc) {
            counts.clear();
            std::string list = argv[++i];
            for (size_t at = 0; at <= list.size();) {
                const size_t comma = std::min(list.find(',', at), list.size());
                counts.push_back(std::strtoul(list.substr(at, comma - at).c_str(), nullptr, 10));
                at = comma + 1;
            }
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--baud" && i + 1 < argc) {
            baud = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: sltx-bench-fleet [--cameras 32,64] [--runs N] [--baud 9600|115200]\n");
            return 2;
        }
    }
    char tmpl[] = "/tmp/sltx-bench-fleet-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) return 1;
    const fs::path work = tmpl;
    bool ok = true;
    std::printf("| figure | measured | target | verdict |\n|---|---|---|---|\n");
    for (const size_t count : counts) {
        if (count == 0) continue;
        ok = FleetFigures(count, runs, baud, work) && ok;
    }
    fs::remove_all(work);
    return ok ? 0 : 1;
}
