#pragma once
// The camera's own start-up register contents: area, address, default value
// and range of every register the control program knows. The range decides
// how many bytes a common-area register carries in a message.

#include <cstdint>
#include <span>

namespace sltx::sim {

struct SimRegisterDefault {
    uint8_t area;        // write area code: 01 common, 10 information
    uint8_t address;
    int32_t defaultValue;
    int32_t minimum;
    int32_t maximum;
};

std::span<const SimRegisterDefault> SimRegisterDefaults();

// The row for a write area code and address, or nullptr.
const SimRegisterDefault* FindSimRegister(uint8_t area, uint8_t address);

// Two bytes wide when bits 8 to 15 of the minimum or the maximum are set.
bool IsTwoByteRegister(const SimRegisterDefault& row);

} // namespace sltx::sim
