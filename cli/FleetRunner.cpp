/*
 * Spreads count jobs over a group of threads that draw indices from one atomic counter. Each index
 * below count is handed out exactly once, and faster threads take more jobs.
 */
#include "cli/FleetRunner.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace sltx::cli {

void FleetRunner::Run(size_t count, size_t parallel, const std::function<void(size_t index)>& job) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        // next++ is an atomic fetch-and-add. Each thread stops once its index reaches count, so
        // the counter may pass count.
        for (size_t i = next++; i < count; i = next++) job(i);
    };
    // For example, parallel 8 with count 3 gives 3 threads. Parallel 0, or count 0, gives 1
    // thread, whose loop then does nothing when count is 0.
    const size_t threads = std::clamp<size_t>(std::min(parallel, count), 1, kMostParallel);
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // out of threads: the ones running share the rest
        }
    }
    // The calling thread works too, then waits for every helper.
    work();
    for (std::thread& helper : helpers) helper.join();
}

} // namespace sltx::cli
