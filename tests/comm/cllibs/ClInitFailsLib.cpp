// A Camera Link serial library whose board does not open; it leaves junk in
// the reference it was handed.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int32_t clSerialInit(uint32_t, void** ref) {
    *ref = reinterpret_cast<void*>(static_cast<uintptr_t>(0xDEAD));
    return -10001;
}
__attribute__((visibility("default"))) int32_t clSerialRead(void*, char*, uint32_t* size, uint32_t) {
    *size = 0;
    return 0;
}
__attribute__((visibility("default"))) int32_t clSerialWrite(void*, char*, uint32_t* size, uint32_t) {
    *size = 0;
    return 0;
}
__attribute__((visibility("default"))) void clSerialClose(void*) {}
}
