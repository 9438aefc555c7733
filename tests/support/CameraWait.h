#pragma once
// Tests of the desktop wait for its camera's thread through the event loop,
// as the window does: until every queued request has run and completed.

#include <QTest>

#include "document/CameraController.h"

namespace sltx::test {

inline constexpr int kCameraWaitMs = 20000;

inline bool WaitForCamera(CameraController& camera, int timeoutMs = kCameraWaitMs) {
    return QTest::qWaitFor([&camera] { return camera.IsIdle(); }, timeoutMs);
}

// Runs setup on the session on the camera's thread and waits for it (time-outs, ports).
template <typename F>
void OnSession(CameraController& camera, F setup) {
    camera.RunAndWait([&setup](CameraSession& session, const sltx::RunControl&) {
        setup(session);
        return CameraController::Completion{};
    });
}

} // namespace sltx::test
