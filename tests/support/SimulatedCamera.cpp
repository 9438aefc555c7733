/*
 * Serves a CameraSimulator on a pseudo-terminal. The pty server hands each chunk of bytes read
 * from the master to the simulator under m_lock and writes back the answer, and every accessor
 * takes the same lock from the test thread. Each fed chunk wakes WaitForPayloads through
 * m_received, and a wake pipe lets the destructor end Serve on its thread.
 */
#include "support/SimulatedCamera.h"

#include <fcntl.h>
#include <unistd.h>

#include "sim/SimPtyServer.h"

namespace sltx::test {

SimulatedCamera::SimulatedCamera(sim::SimOptions options) : m_simulator(std::move(options)) {
    m_server = std::make_unique<sim::SimPtyServer>(
        [this](const uint8_t* bytes, size_t count) {
            sim::SimOutput answer;
            {
                std::lock_guard guard(m_lock);
                answer = m_simulator.FeedTimed(bytes, count);
            }
            m_received.notify_all();
            return answer;
        },
        [this] {
            std::lock_guard guard(m_lock);
            return m_simulator.Options().paceBaud;
        });
    // On failure m_running stays false and m_error keeps whatever Open wrote into it.
    if (!m_server->Open(m_error)) {
        return;
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_error = "pipe2 failed";
        return;
    }
    m_slavePath = m_server->SlavePath();
    m_running = true;
    // The destructor's byte on m_wake is what ends Serve and lets the join return.
    m_thread = std::thread([this] { m_server->Serve(m_wake[0]); });
}

SimulatedCamera::~SimulatedCamera() {
    if (m_thread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] ssize_t ignored = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (int fd : m_wake) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::vector<std::string> SimulatedCamera::Payloads() const {
    std::lock_guard guard(m_lock);
    return m_simulator.PayloadLog();
}

void SimulatedCamera::ClearPayloads() {
    std::lock_guard guard(m_lock);
    m_simulator.ClearPayloadLog();
}

bool SimulatedCamera::WaitForPayloads(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock guard(m_lock);
    // The predicate is checked under the lock before any wait, so payloads that arrived before the
    // call count at once.
    return m_received.wait_for(guard, timeout, [&] { return m_simulator.PayloadLog().size() >= count; });
}

uint32_t SimulatedCamera::Register(uint8_t areaCode, uint8_t address) const {
    std::lock_guard guard(m_lock);
    return m_simulator.Register(areaCode, address);
}

void SimulatedCamera::SetRegister(uint8_t areaCode, uint8_t address, uint32_t value) {
    std::lock_guard guard(m_lock);
    m_simulator.SetRegister(areaCode, address, value);
}

sim::SimOptions SimulatedCamera::Options() const {
    std::lock_guard guard(m_lock);
    return m_simulator.Options();
}

void SimulatedCamera::SetOptions(const sim::SimOptions& options) {
    std::lock_guard guard(m_lock);
    m_simulator.Options() = options;
}

sim::SimStats SimulatedCamera::Stats() const {
    std::lock_guard guard(m_lock);
    return m_simulator.Stats();
}

// Both paths are fixed at build time by the SLTX_CLSERSIM_PATH and SLTX_CAMSIM_PATH macros.
std::string SimulatedCamera::CameraLinkLibraryPath() {
    return SLTX_CLSERSIM_PATH;
}

std::string SimulatedCamera::CamsimProgramPath() {
    return SLTX_CAMSIM_PATH;
}

} // namespace sltx::test
