#pragma once
// One serial device opened through POSIX termios, held exclusively by this
// process, in raw mode, with reads and writes bounded by monotonic deadlines.
// It knows nothing of the camera protocol.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/ByteChannel.h"
#include "platform/Deadline.h"
#include "platform/LowLatencyMode.h"

namespace sltx {

class SerialDevice : public ByteChannel {
public:
    enum class OpenError { None, CannotOpen, Held, NoSuchPort };

    // Opens an existing device for reading and writing without waiting for
    // carrier and without becoming its controlling terminal, and holds it
    // exclusively (TIOCEXCL and an flock). Asks the driver for low latency
    // (put back at close). Returns nullptr and the reason on failure.
    static std::unique_ptr<SerialDevice> Open(const std::string& path, OpenError* error = nullptr);

    ~SerialDevice() override;

    // Raw mode with the given line settings, no flow control, receiver on,
    // modem lines ignored. The settings are read back: false when the driver
    // refused them, applied them only in part, or they cannot be expressed
    // (1.5 stop bits, unknown baud rate or byte size).
    bool Configure(const LineSettings& settings) override;

    // Raises DTR and RTS; devices without modem lines (pseudo-terminals) ignore it.
    void RaiseModemLines() override;

    IoResult Write(const uint8_t* buffer, size_t count, const Deadline& deadline) override;
    IoResult Read(uint8_t* buffer, size_t count, const Deadline& deadline) override;

    bool DiscardInput() override;
    bool DiscardOutput() override;
    // Waits, without discarding anything, until the transmit queue is empty
    // or the deadline passes.
    void DrainOutput(const Deadline& deadline) override;

    // Line errors since the previous call (or since Configure). Devices
    // without error counters report none.
    LineErrorCounts TakeLineErrors() override;

    // The driver took the low-latency request.
    bool LowLatency() const { return m_lowLatency.Applied(); }
    int Fd() const override { return m_fd; }
    // The device node has gone (an unplugged USB adapter).
    bool DeviceGone() const override;

private:
    SerialDevice(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    void ResetErrorBaseline();

    int m_fd = -1;
    std::string m_path;
    bool m_hasCounters = true;
    LineErrorCounts m_baseline;
    LowLatencyMode m_lowLatency;
};

} // namespace sltx
