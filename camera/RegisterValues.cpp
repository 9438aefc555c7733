/*
 * Stores one value per register-table row; the constructor seeds each row through ResetToDefault,
 * and convert routes values through ToCamera on reads and FromCamera on writes.
 */
#include "camera/RegisterValues.h"

#include <cstddef>

RegisterValues::RegisterValues() {
    for (int i = 0; i < sltx::reg::kCount; ++i) ResetToDefault(i);
}

RegisterValues::~RegisterValues() = default;

int32_t RegisterValues::GetValue(int index, bool convert) const {
    const int32_t v = m_values[static_cast<size_t>(index)];
    return convert ? ToCamera(index, v) : v;
}

int32_t RegisterValues::SetValue(int index, int32_t value, bool convert) {
    const int32_t v = convert ? FromCamera(index, value) : value;
    int32_t& slot = m_values[static_cast<size_t>(index)];
    // The comparison uses the converted value, so a camera value that maps onto the stored one
    // reports 0.
    if (slot == v) return 0;
    slot = v;
    return 1;
}

void RegisterValues::ResetToDefault(int index) { m_values[static_cast<size_t>(index)] = GetDefault(index, true); }
