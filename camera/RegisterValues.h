#pragma once
// The 72 stored register values, one per row of the register table. No camera
// traffic: this is the store that the camera data object keeps in step with
// what the camera acknowledged.

#include <array>
#include <cstdint>

#include "camera/RegisterTable.h"

class RegisterValues {
public:
    RegisterValues();
    ~RegisterValues();

    int32_t GetValue(int index, bool convert = false) const;
    // 1 when the stored value changed, 0 when it was already equal.
    int32_t SetValue(int index, int32_t value, bool convert = false);
    void ResetToDefault(int index);

protected:
    std::array<int32_t, sltx::reg::kCount> m_values{};
};
