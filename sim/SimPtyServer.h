#pragma once
// Serves a camera simulator on the master side of a pseudo-terminal. The slave
// device is set to raw mode (so ETX 0x03 and NAK 0x15 pass untouched) and held
// open for the server's lifetime, so a client may open, close and reopen it.
// Serve() waits in poll(): no CPU is used while the line is quiet.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "sim/SimOutput.h"

namespace sltx::sim {

class SimPtyServer {
public:
    // Hands received bytes to the simulator and returns the bytes to send,
    // with the pauses to make between them.
    using FeedFn = std::function<SimOutput(const uint8_t* bytes, size_t count)>;
    // Current pacing baud rate, 0 for none; asked for each byte sent.
    using PaceFn = std::function<uint32_t()>;
    // Observer of every block moved: received = true for bytes from the client.
    using TraceFn = std::function<void(bool received, const uint8_t* bytes, size_t count)>;

    enum class StopReason { Woken, InputClosed, Failed };

    explicit SimPtyServer(FeedFn feed, PaceFn pace = {});
    ~SimPtyServer();
    SimPtyServer(const SimPtyServer&) = delete;
    SimPtyServer& operator=(const SimPtyServer&) = delete;

    // Opens the pseudo-terminal; false with a message in error.
    bool Open(std::string& error);
    const std::string& SlavePath() const { return m_slavePath; }
    void SetTrace(TraceFn trace) { m_trace = std::move(trace); }

    // Serves until wakeFd becomes readable (Woken), inputFd (when >= 0) reaches
    // its end (InputClosed), or the terminal fails (Failed).
    StopReason Serve(int wakeFd, int inputFd = -1);

private:
    struct PendingByte {
        uint8_t value;
        uint32_t pauseUs;   // quiet time before this byte, still to be kept
    };
    // Writes up to count bytes from the front, stopping before a byte that
    // still has a pause to keep.
    bool WritePending(size_t count);

    std::deque<PendingByte> m_pending;

    FeedFn m_feed;
    PaceFn m_pace;
    TraceFn m_trace;
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

} // namespace sltx::sim
