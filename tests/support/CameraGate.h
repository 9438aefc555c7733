#pragma once
// Holds the desktop camera's thread, as a long exchange would: a request that
// waits until the gate opens. What is requested meanwhile queues behind it,
// and a newer slider write replaces a queued one. Opens at the latest when it
// goes out of scope (before its controller does).

#include <future>

#include "document/CameraController.h"

namespace sltx::test {

class CameraGate {
public:
    explicit CameraGate(CameraController& camera) {
        camera.Post(nullptr, [opened = m_open.get_future().share()](CameraSession&, const sltx::RunControl&) {
            opened.wait();
            return CameraController::Completion{};
        });
    }
    ~CameraGate() { Open(); }
    CameraGate(const CameraGate&) = delete;
    CameraGate& operator=(const CameraGate&) = delete;

    void Open() {
        if (m_opened) return;
        m_opened = true;
        m_open.set_value();
    }

private:
    std::promise<void> m_open;
    bool m_opened = false;
};

} // namespace sltx::test
