#pragma once
// Runs one job per camera on its own thread, at most a given number at once.
// Each job blocks only its own thread, so a camera that waits out its
// time-outs never holds up another; the calling thread takes jobs too.

#include <cstddef>
#include <functional>

namespace sltx::cli {

class FleetRunner {
public:
    // Most cameras served at once (the -j limit and its default).
    static constexpr size_t kMostParallel = 64;

    // Calls job(i) once for every i below count, on at most parallel threads
    // at once (1 to kMostParallel), and returns when every job has ended.
    // Should the system refuse a thread, the jobs run on fewer threads.
    static void Run(size_t count, size_t parallel, const std::function<void(size_t index)>& job);
};

} // namespace sltx::cli
