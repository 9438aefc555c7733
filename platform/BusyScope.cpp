#include "platform/BusyScope.h"

#include <atomic>

#include "platform/WaitSlices.h"

namespace sltx {
namespace {
// Scopes alive. The program runs its exchanges on the user-interface thread;
// tests and tools that run them on other threads must not make it race.
std::atomic<int> g_depth{0};
} // namespace

BusyScope::BusyScope() {
    // The host's first turn comes one slice into the run, not at its first wait.
    if (g_depth++ == 0) RestartWaitSlices();
    GetHostUi().SetBusy(true);
}

BusyScope::~BusyScope() {
    --g_depth;
    GetHostUi().SetBusy(false);
}

bool BusyScope::Active() { return g_depth > 0; }

} // namespace sltx
