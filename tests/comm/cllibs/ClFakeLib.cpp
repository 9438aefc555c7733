// A Camera Link serial library with the habits of real ones: reads return at
// once whatever has arrived instead of waiting out their time-out, and it can
// report more bytes than were asked for or refuse writes. The test steers it
// through the clFake* calls.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;
struct Pending {
    char byte;
    Clock::time_point due;
};
std::deque<Pending> g_pending;
std::string g_written;
uint32_t g_readCalls = 0;
uint32_t g_writeCalls = 0;
uint32_t g_closeCalls = 0;
uint32_t g_firstTimeout = 0;
bool g_overReport = false;
bool g_refuseWrites = false;
int g_port;
} // namespace

#define CL_EXPORT extern "C" __attribute__((visibility("default")))

CL_EXPORT int32_t clSerialInit(uint32_t, void** ref) {
    *ref = &g_port;
    return 0;
}

CL_EXPORT int32_t clSerialRead(void*, char* buffer, uint32_t* size, uint32_t timeout) {
    if (g_readCalls++ == 0) {
        g_firstTimeout = timeout;
    }
    uint32_t n = 0;
    while (n < *size && !g_pending.empty() && g_pending.front().due <= Clock::now()) {
        buffer[n++] = g_pending.front().byte;
        g_pending.pop_front();
    }
    *size = (g_overReport && n > 0) ? n + 7 : n;
    return n ? 0 : -10003;
}

CL_EXPORT int32_t clSerialWrite(void*, char* buffer, uint32_t* size, uint32_t) {
    ++g_writeCalls;
    if (g_refuseWrites) {
        *size = 0;
        return -10003;
    }
    g_written.append(buffer, *size);
    return 0;
}

CL_EXPORT void clSerialClose(void*) { ++g_closeCalls; }

CL_EXPORT void clFakeFeed(const char* bytes, uint32_t count, uint32_t delayMs) {
    const auto due = Clock::now() + std::chrono::milliseconds(delayMs);
    for (uint32_t i = 0; i < count; ++i) {
        g_pending.push_back({bytes[i], due});
    }
}
CL_EXPORT void clFakeReset() {
    g_pending.clear();
    g_written.clear();
    g_readCalls = g_writeCalls = g_closeCalls = g_firstTimeout = 0;
    g_overReport = g_refuseWrites = false;
}
CL_EXPORT void clFakeSetOverReport(int on) { g_overReport = on != 0; }
CL_EXPORT void clFakeSetRefuseWrites(int on) { g_refuseWrites = on != 0; }
CL_EXPORT uint32_t clFakeReadCalls() { return g_readCalls; }
CL_EXPORT uint32_t clFakeWriteCalls() { return g_writeCalls; }
CL_EXPORT uint32_t clFakeCloseCalls() { return g_closeCalls; }
CL_EXPORT uint32_t clFakeFirstTimeout() { return g_firstTimeout; }
CL_EXPORT const char* clFakeWritten() { return g_written.c_str(); }
