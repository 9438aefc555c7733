#pragma once
// One serial device opened through POSIX termios, held exclusively by this
// process, in raw mode, with reads and writes bounded by monotonic deadlines.
// It knows nothing of the camera protocol.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Deadline.h"
#include "platform/LowLatencyMode.h"

namespace sltx {

// Line settings in the camera tool's codes (stop bits 0 one, 1 one and a
// half, 2 two; parity 0 none, 1 odd, 2 even, 3 mark, 4 space).
struct LineSettings {
    int32_t baud = 0;
    int32_t byteSize = 8;
    int32_t stopBits = 0;
    int32_t parity = 0;
};

// Line errors counted by the driver since the previous query.
struct LineErrorCounts {
    int frame = 0;
    int parity = 0;
    int overrun = 0;       // UART overrun
    int bufferOverrun = 0; // receive buffer overflow
    int breaks = 0;
};

struct IoResult {
    enum class End {
        Complete,   // every byte moved
        TimedOut,   // the deadline passed first
        HungUp,     // the device went away (unplugged adapter, closed peer)
        Failed,     // any other error of the device
    };
    size_t count = 0;
    End end = End::Complete;
};

class SerialDevice {
public:
    enum class OpenError { None, CannotOpen, Held, NoSuchPort };

    // Opens an existing device for reading and writing without waiting for
    // carrier and without becoming its controlling terminal, and holds it
    // exclusively (TIOCEXCL and an flock). Asks the driver for low latency
    // (put back at close). Returns nullptr and the reason on failure.
    static std::unique_ptr<SerialDevice> Open(const std::string& path, OpenError* error = nullptr);

    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Raw mode with the given line settings, no flow control, receiver on,
    // modem lines ignored. The settings are read back: false when the driver
    // refused them, applied them only in part, or they cannot be expressed
    // (1.5 stop bits, unknown baud rate or byte size).
    bool Configure(const LineSettings& settings);

    // Raises DTR and RTS; devices without modem lines (pseudo-terminals) ignore it.
    void RaiseModemLines();

    IoResult Write(const uint8_t* buffer, size_t count, const Deadline& deadline);
    IoResult Read(uint8_t* buffer, size_t count, const Deadline& deadline);

    bool DiscardInput();
    bool DiscardOutput();
    // Waits, without discarding anything, until the transmit queue is empty
    // or the deadline passes.
    void DrainOutput(const Deadline& deadline);

    // Line errors since the previous call (or since Configure). Devices
    // without error counters report none.
    LineErrorCounts TakeLineErrors();

    int Fd() const { return m_fd; }
    // The driver took the low-latency request.
    bool LowLatency() const { return m_lowLatency.Applied(); }

private:
    explicit SerialDevice(int fd) : m_fd(fd) {}
    void ResetErrorBaseline();

    int m_fd = -1;
    bool m_hasCounters = true;
    LineErrorCounts m_baseline;
    LowLatencyMode m_lowLatency;
};

} // namespace sltx
