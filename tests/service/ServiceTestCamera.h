#pragma once
// A simulated camera opened on a camera data object with short protocol
// time-outs, for the service tools' tests.

#include <gtest/gtest.h>

#include "camera/CCameraData.h"
#include "comm/ProtocolTimeouts.h"
#include "support/SimulatedCamera.h"

namespace sltx::test {

inline ProtocolTimeouts FastTimeouts() {
    ProtocolTimeouts t;
    t.writeMsPerByte = 200;
    t.ackAfterEnqMs = 40;
    t.ackAfterFrameMs = 60;
    t.replyStxMs = 60;
    t.replyMsPerByte = 40;
    return t;
}

inline constexpr int32_t kBaud = 9600;

// Opens camera on the simulator's pty and clears the stored status.
inline void OpenOnSimulator(CCameraData& camera, const SimulatedCamera& sim) {
    ASSERT_TRUE(sim.IsRunning()) << sim.Error();
    camera.SetTimeouts(FastTimeouts());
    ASSERT_EQ(camera.OpenDevice(sim.SlavePath(), kBaud), 0);
    camera.m_nStatus = 0;
}

} // namespace sltx::test
