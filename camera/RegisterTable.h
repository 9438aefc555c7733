#pragma once
// The constant table of the camera's 72 configuration registers.

#include <array>
#include <cstdint>
#include <string>

#include "camera/RegisterIndex.h"

inline constexpr uint8_t RF_WRITE_ALL = 0x01;  // written by the write-all operation
inline constexpr uint8_t RF_READ = 0x02;       // read by the read-one and read-all operations

using RegisterHook = int32_t (*)(int32_t);

struct RegisterEntry {
    uint8_t flags;
    uint8_t readArea;
    uint8_t writeArea;
    uint8_t address;
    int32_t defaultValue;
    int32_t minimum;
    int32_t maximum;
    RegisterHook fromCamera;  // nullptr: identity
    RegisterHook toCamera;    // nullptr: identity
    int nameId;               // display name in the string table
};

extern const std::array<RegisterEntry, sltx::reg::kCount> g_registerTable;

int32_t GetDefault(int index, bool convert);
int32_t GetMin(int index, bool convert);
int32_t GetMax(int index, bool convert);
std::string GetRegisterName(int index);
int32_t FromCamera(int index, int32_t value);
int32_t ToCamera(int index, int32_t value);
