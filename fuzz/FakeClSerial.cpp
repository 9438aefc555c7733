// A Camera Link serial library whose camera is a byte string: clSerialRead
// hands out the bytes set by FuzzSetCameraBytes, clSerialWrite takes
// everything. The reply-path fuzz target loads it as the program loads a
// grabber's library, so the protocol runs unchanged over a transport that
// answers at once and never waits.

#include <cstdint>
#include <cstring>
#include <vector>

namespace {
std::vector<uint8_t> g_bytes;
size_t g_next = 0;
int g_reference = 0;
} // namespace

extern "C" {

__attribute__((visibility("default"))) void FuzzSetCameraBytes(const uint8_t* data, size_t size) {
    g_bytes.assign(data, data + size);
    g_next = 0;
}

__attribute__((visibility("default"))) int32_t clSerialInit(uint32_t, void** serialRefPtr) {
    *serialRefPtr = &g_reference;
    return 0;
}

__attribute__((visibility("default"))) int32_t clSerialRead(void*, char* buffer, uint32_t* bufferSize,
                                                            uint32_t) {
    const size_t left = g_bytes.size() - g_next;
    const size_t n = *bufferSize < left ? *bufferSize : left;
    if (n > 0) std::memcpy(buffer, g_bytes.data() + g_next, n);
    g_next += n;
    *bufferSize = static_cast<uint32_t>(n);
    return 0;
}

__attribute__((visibility("default"))) int32_t clSerialWrite(void*, char*, uint32_t*, uint32_t) { return 0; }

__attribute__((visibility("default"))) void clSerialClose(void*) {}

__attribute__((visibility("default"))) int32_t clFlushPort(void*) { return 0; }

} // extern "C"
