#pragma once
// A simulated camera on a pseudo-terminal for tests: a CameraSimulator served
// on the pty master by a background thread (poll-based, stopped and joined by
// the destructor). All accessors are thread-safe.
//
// Usage:
//   sltx::sim::SimOptions options;             // defaults: model "SL-TX900NCK", 5 defects, ...
//   options.model = "SL-TXR900NCK";
//   sltx::test::SimulatedCamera camera(options);
//   ASSERT_TRUE(camera.IsRunning()) << camera.Error();
//   comm.OpenDevice(camera.SlavePath(), 9600);  // any client of a serial device
//   ...
//   EXPECT_EQ(camera.Payloads().back(), "01FF01080A0000");
//   EXPECT_EQ(camera.Register(sltx::sim::area::kCommon, 0x08), 10u);
//   camera.WithSimulator([](sltx::sim::CameraSimulator& s) { s.Options().nakEnq = true; });
//
// The Camera Link flavour is libclsersim.so (options in the environment
// variable SLTX_CAMSIM); its path is CameraLinkLibraryPath(). A test using it
// or CamsimProgramPath() should add_dependencies() on clsersim / sltx-camsim.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/CameraSimulator.h"
#include "sim/SimOptions.h"

namespace sltx::sim {
class SimPtyServer;
}

namespace sltx::test {

class SimulatedCamera {
public:
    explicit SimulatedCamera(sim::SimOptions options = {});
    ~SimulatedCamera();
    SimulatedCamera(const SimulatedCamera&) = delete;
    SimulatedCamera& operator=(const SimulatedCamera&) = delete;

    // False when the pseudo-terminal could not be set up (see Error()).
    bool IsRunning() const { return m_running; }
    const std::string& Error() const { return m_error; }
    // The device path a client opens, e.g. /dev/pts/7.
    const std::string& SlavePath() const { return m_slavePath; }

    // Payloads of the frames received with a good checksum, in order.
    std::vector<std::string> Payloads() const;
    void ClearPayloads();
    // Waits until at least count payloads were received, or the time-out passed.
    bool WaitForPayloads(size_t count, std::chrono::milliseconds timeout) const;

    // Register memory by write area code (sim::area) and address.
    uint32_t Register(uint8_t areaCode, uint8_t address) const;
    void SetRegister(uint8_t areaCode, uint8_t address, uint32_t value);

    sim::SimOptions Options() const;
    void SetOptions(const sim::SimOptions& options);   // faults take effect at once
    sim::SimStats Stats() const;

    // Runs f(CameraSimulator&) under the simulator's lock and returns its result.
    template <class F>
    auto WithSimulator(F&& f) {
        std::lock_guard guard(m_lock);
        return f(m_simulator);
    }

    static std::string CameraLinkLibraryPath();
    static std::string CamsimProgramPath();

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_received;
    sim::CameraSimulator m_simulator;
    std::unique_ptr<sim::SimPtyServer> m_server;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
    bool m_running = false;
    std::string m_error;
    std::string m_slavePath;
};

} // namespace sltx::test
