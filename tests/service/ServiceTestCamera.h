#pragma once
// A simulated camera opened on a camera data object with short protocol
// time-outs, for the service tools' tests.

#include "support/TestTimeouts.h"
#include <gtest/gtest.h>

#include "camera/CameraSession.h"
#include "comm/ProtocolTimeouts.h"
#include "support/SimulatedCamera.h"

namespace sltx::test {


inline constexpr int32_t kBaud = 9600;

// Opens camera on the simulator's pty and clears the stored status.
inline void OpenOnSimulator(Camera& camera, const SimulatedCamera& sim) {
    ASSERT_TRUE(sim.IsRunning()) << sim.Error();
    camera.SetTimeouts(FastTimeouts());
    ASSERT_EQ(camera.OpenDevice(sim.SlavePath(), kBaud), 0);
    camera.m_status = 0;
}

} // namespace sltx::test
