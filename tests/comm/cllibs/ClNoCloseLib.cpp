// A Camera Link serial library that lacks clSerialClose.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int32_t clSerialInit(uint32_t, void** ref) {
    // The static gives the reference handed back a lasting, non-null address after clSerialInit
    // returns.
    static int port;
    *ref = &port;
    return 0;
}
__attribute__((visibility("default"))) int32_t clSerialRead(void*, char*, uint32_t* size, uint32_t) {
    *size = 0;
    // Reads and writes report zero bytes yet return 0.
    return 0;
}
__attribute__((visibility("default"))) int32_t clSerialWrite(void*, char*, uint32_t* size, uint32_t) {
    *size = 0;
    return 0;
}
}
