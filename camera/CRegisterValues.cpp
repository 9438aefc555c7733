/*
 * Keeps one stored value per register, each starting at its default. Values are converted to or
 * from the camera's form only when a caller asks.
 */
#include "camera/CRegisterValues.h"

#include <cstddef>

CRegisterValues::CRegisterValues() {
    for (int i = 0; i < sltx::reg::kCount; ++i) ResetToDefault(i);
}

CRegisterValues::~CRegisterValues() = default;

int32_t CRegisterValues::GetValue(int index, bool convert) const {
    const int32_t v = m_values[static_cast<size_t>(index)];
    return convert ? ToCamera(index, v) : v;
}

int32_t CRegisterValues::SetValue(int index, int32_t value, bool convert) {
    const int32_t v = convert ? FromCamera(index, value) : value;
    int32_t& slot = m_values[static_cast<size_t>(index)];
    // The comparison comes after conversion, so 1 means the stored value really changed and 0
    // means it did not.
    if (slot == v) return 0;
    slot = v;
    return 1;
}

void CRegisterValues::ResetToDefault(int index) { m_values[static_cast<size_t>(index)] = GetDefault(index, true); }
