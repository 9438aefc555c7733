// libclsersim.so: the camera simulator behind the Camera Link serial calls.
// Options come from the environment variable SLTX_CAMSIM, read at each
// clSerialInit. The simulator answers inside clSerialWrite; clSerialRead hands
// out the answer, waiting (sleeping, not spinning) up to its time-out for bytes
// that are not there yet, or, with --pace, not yet due on the line.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "sim/CameraSimulator.h"
#include "sim/SimOptions.h"

namespace {

using Clock = std::chrono::steady_clock;

// Result codes of the Camera Link serial calls.
constexpr int32_t kClNoError = 0;
constexpr int32_t kClPortInUse = -10003;
constexpr int32_t kClTimeout = -10004;
constexpr int32_t kClInvalidIndex = -10005;
constexpr int32_t kClInvalidReference = -10006;

constexpr uint32_t kOnlySerialIndex = 0;
constexpr const char* kOptionsVariable = "SLTX_CAMSIM";

struct PendingByte {
    uint8_t value;
    Clock::time_point due;   // when the byte has arrived on the line
};

struct SimPort {
    explicit SimPort(const sltx::sim::SimOptions& options) : simulator(options) {}
    std::mutex lock;
    sltx::sim::CameraSimulator simulator;
    std::deque<PendingByte> pending;
    Clock::time_point lineFree = Clock::now();
};

SimPort* PortFrom(void* serialRef) {
    return static_cast<SimPort*>(serialRef);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t clSerialInit(uint32_t serialIndex, void** serialRefPtr) {
    if (serialRefPtr == nullptr) {
        return kClInvalidReference;
    }
    if (serialIndex != kOnlySerialIndex) {
        return kClInvalidIndex;
    }
    sltx::sim::SimOptions options;
    const char* text = std::getenv(kOptionsVariable);
    std::string error;
    if (text != nullptr && !sltx::sim::ParseSimOptions(sltx::sim::SplitOptionString(text), options, error)) {
        return kClInvalidReference;
    }
    if (options.initFails) {
        return kClPortInUse;
    }
    *serialRefPtr = new SimPort(options);
    return kClNoError;
}

__attribute__((visibility("default"))) int32_t clSerialWrite(void* serialRef, char* buffer, uint32_t* bufferSize,
                                                             uint32_t /*serialTimeout*/) {
    if (serialRef == nullptr || bufferSize == nullptr || (buffer == nullptr && *bufferSize != 0)) {
        return kClInvalidReference;
    }
    SimPort* port = PortFrom(serialRef);
    std::lock_guard guard(port->lock);
    const sltx::sim::SimOutput answer =
        port->simulator.FeedTimed(reinterpret_cast<const uint8_t*>(buffer), *bufferSize);
    const auto byteTime = std::chrono::microseconds(sltx::sim::ByteTimeMicros(port->simulator.Options().paceBaud));
    Clock::time_point due = std::max(port->lineFree, Clock::now());
    for (const sltx::sim::SimPiece& piece : answer.Pieces()) {
        due += std::chrono::microseconds(piece.pauseUs);
        for (uint8_t byte : piece.bytes) {
            due += byteTime;
            port->pending.push_back({byte, due});
        }
    }
    port->lineFree = due;
    return kClNoError;
}

__attribute__((visibility("default"))) int32_t clSerialRead(void* serialRef, char* buffer, uint32_t* bufferSize,
                                                            uint32_t serialTimeout) {
    if (serialRef == nullptr || bufferSize == nullptr || (buffer == nullptr && *bufferSize != 0)) {
        return kClInvalidReference;
    }
    SimPort* port = PortFrom(serialRef);
    const uint32_t wanted = *bufferSize;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(serialTimeout);
    Clock::time_point wakeAt;
    {
        // Nothing else adds bytes while the caller waits in this call, so the
        // moment the request can be met (or not) is known in advance.
        std::lock_guard guard(port->lock);
        if (port->pending.size() >= wanted) {
            wakeAt = wanted == 0 ? Clock::now() : port->pending[wanted - 1].due;
        } else {
            wakeAt = deadline;
        }
    }
    std::this_thread::sleep_until(std::min(wakeAt, deadline));
    std::lock_guard guard(port->lock);
    const Clock::time_point now = Clock::now();
    uint32_t got = 0;
    while (got < wanted && !port->pending.empty() && port->pending.front().due <= now) {
        buffer[got++] = static_cast<char>(port->pending.front().value);
        port->pending.pop_front();
    }
    *bufferSize = got;
    return got == wanted ? kClNoError : kClTimeout;
}

__attribute__((visibility("default"))) void clSerialClose(void* serialRef) {
    delete PortFrom(serialRef);
}

} // extern "C"
