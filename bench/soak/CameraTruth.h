#pragma once
// The camera's true register values, taken from the simulator's memory: what a
// sound read of each row would give at this moment, decoded the way the
// program decodes a reply. The simulator is copied with its faults cleared and
// the copy is asked, so the camera under test sees no extra traffic and its
// detection and factory-set countdowns do not move.

#include <array>
#include <cstdint>

#include "camera/RegisterIndex.h"

namespace sltx::test {
class SimulatedCamera;
}

namespace sltx::soak {

using RegisterSnapshot = std::array<int32_t, reg::kCount>;

class CameraTruth {
public:
    // Rows without RF_READ read as 0.
    static RegisterSnapshot Snapshot(test::SimulatedCamera& camera);
};

} // namespace sltx::soak
