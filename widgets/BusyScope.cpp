#include "widgets/BusyScope.h"

#include <atomic>

namespace sltx {
namespace {
// Scopes alive. The program runs its exchanges on the user-interface thread;
// tests and tools that run them on other threads must not make it race.
std::atomic<int> g_depth{0};
std::atomic<WaitTurns*> g_turns{nullptr};
} // namespace

void BusyScope::SetWaitTurns(WaitTurns* turns) { g_turns = turns; }

BusyScope::BusyScope() { Enter(); }

BusyScope::~BusyScope() { Leave(); }

void BusyScope::Enter() {
    if (g_depth++ == 0) {
        if (WaitTurns* turns = g_turns.load()) turns->Restart();
    }
    GetHostUi().SetBusy(true);
}

void BusyScope::Leave() {
    --g_depth;
    GetHostUi().SetBusy(false);
}

bool BusyScope::Active() { return g_depth > 0; }

} // namespace sltx
