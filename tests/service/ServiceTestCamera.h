#pragma once
// A simulated camera opened on a camera session with short protocol
// time-outs, for the service tools' tests.

#include "support/TestTimeouts.h"
#include <gtest/gtest.h>

#include "camera/CameraSession.h"
#include "comm/ProtocolTimeouts.h"
#include "support/SimulatedCamera.h"

namespace sltx::test {


inline constexpr int32_t kBaud = 9600;

// Opens the session's connection on the simulator's pty.
inline void OpenOnSimulator(CameraSession& session, const SimulatedCamera& sim) {
    ASSERT_TRUE(sim.IsRunning()) << sim.Error();
    session.Connection().SetTimeouts(FastTimeouts());
    const Status opened = session.Connection().OpenDevice(sim.SlavePath(), kBaud);
    ASSERT_TRUE(opened.Ok()) << opened.Message();
}

} // namespace sltx::test
