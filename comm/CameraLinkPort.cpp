#include "comm/CameraLinkPort.h"

#include <chrono>
#include <thread>

#include "platform/Deadline.h"
#include "platform/DynamicLibrary.h"
#include "platform/WaitSlices.h"

void* g_serialRef = nullptr;

namespace sltx {
namespace {

// The grabber's first serial port.
constexpr uint32_t kSerialIndex = 0;
// Pause after an empty answer of a library that returned before its time-out.
constexpr auto kEmptyAnswerPause = std::chrono::milliseconds(2);
// Upper bound of bytes discarded by one drain without clFlushPort.
constexpr uint32_t kDrainLimit = 4096;
constexpr uint32_t kDrainChunk = 64;

struct EntryPoints {
    ClSerialInitFn init = nullptr;
    ClSerialReadFn read = nullptr;
    ClSerialWriteFn write = nullptr;
    ClSerialCloseFn close = nullptr;
    ClFlushPortFn flush = nullptr;   // optional
};

EntryPoints g_entryPoints;

template <typename Fn>
Fn Resolve(void* handle, const char* name) {
    return reinterpret_cast<Fn>(DynamicLibrary::Symbol(handle, name));
}

using TransferFn = int32_t (*)(void*, char*, uint32_t*, uint32_t);

// Reads until count bytes are in or the time-out has passed: a library may
// return before its time-out with fewer bytes than asked for.
// With hostTurns the wait is cut into the host's slices (reads, which wait
// for the camera); the whole call still ends at the same deadline.
uint32_t Transfer(TransferFn call, uint8_t* buffer, uint32_t count, uint32_t timeoutMs, bool hostTurns = false) {
    if (call == nullptr || g_serialRef == nullptr || count == 0) {
        return 0;
    }
    const Deadline deadline(timeoutMs);
    uint32_t done = 0;
    uint32_t wait = timeoutMs;
    for (;;) {
        const uint32_t wanted = count - done;
        uint32_t moved = wanted;
        if (hostTurns) {
            if (GiveHostTurn()) {
                wait = static_cast<uint32_t>(deadline.RemainingMs());
            }
            wait = static_cast<uint32_t>(NextWaitMs(static_cast<int>(wait)));
        }
        call(g_serialRef, reinterpret_cast<char*>(buffer + done), &moved, wait);
        if (moved > wanted) {
            moved = wanted;
        }
        done += moved;
        if (done == count || deadline.Expired()) {
            return done;
        }
        if (moved == 0) {
            std::this_thread::sleep_for(kEmptyAnswerPause);
        }
        wait = static_cast<uint32_t>(deadline.RemainingMs());
        if (wait == 0) {
            return done;
        }
    }
}

} // namespace

CameraLinkPort::LoadResult CameraLinkPort::Load(const std::string& library) {
    void* handle = DynamicLibrary::Load(library);
    if (handle == nullptr) {
        return LoadResult::NotLoaded;
    }
    EntryPoints entry;
    entry.init = Resolve<ClSerialInitFn>(handle, "clSerialInit");
    entry.read = Resolve<ClSerialReadFn>(handle, "clSerialRead");
    entry.write = Resolve<ClSerialWriteFn>(handle, "clSerialWrite");
    entry.close = Resolve<ClSerialCloseFn>(handle, "clSerialClose");
    entry.flush = Resolve<ClFlushPortFn>(handle, "clFlushPort");
    if (entry.init == nullptr || entry.read == nullptr || entry.write == nullptr || entry.close == nullptr) {
        return LoadResult::MissingEntryPoint;
    }
    g_entryPoints = entry;
    return LoadResult::Loaded;
}

bool CameraLinkPort::Init() {
    if (g_entryPoints.init == nullptr) {
        return false;
    }
    void* reference = nullptr;
    if (g_entryPoints.init(kSerialIndex, &reference) != 0 || reference == nullptr) {
        g_serialRef = nullptr;
        return false;
    }
    g_serialRef = reference;
    return true;
}

void CameraLinkPort::Close() {
    if (g_serialRef != nullptr) {
        if (g_entryPoints.close != nullptr) {
            g_entryPoints.close(g_serialRef);
        }
        g_serialRef = nullptr;
    }
}

uint32_t CameraLinkPort::Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs) {
    return Transfer(g_entryPoints.read, buffer, count, timeoutMs, true);
}

uint32_t CameraLinkPort::Write(const uint8_t* buffer, uint32_t count, uint32_t timeoutMs) {
    if (g_entryPoints.write == nullptr || g_serialRef == nullptr || count == 0) {
        return 0;
    }
    // One call: the library waits for its own time-out, and the count it leaves
    // is the answer. A refused write is not asked again.
    uint32_t moved = count;
    // The library takes a non-const buffer but only reads from it.
    g_entryPoints.write(g_serialRef, reinterpret_cast<char*>(const_cast<uint8_t*>(buffer)), &moved, timeoutMs);
    return moved > count ? count : moved;
}

void CameraLinkPort::DrainInput() {
    if (g_serialRef == nullptr) {
        return;
    }
    if (g_entryPoints.flush != nullptr) {
        g_entryPoints.flush(g_serialRef);
        return;
    }
    uint8_t scratch[kDrainChunk];
    for (uint32_t discarded = 0; discarded < kDrainLimit;) {
        uint32_t moved = kDrainChunk;
        g_entryPoints.read(g_serialRef, reinterpret_cast<char*>(scratch), &moved, 0);
        if (moved == 0) {
            return;
        }
        discarded += moved > kDrainChunk ? kDrainChunk : moved;
    }
}

} // namespace sltx
