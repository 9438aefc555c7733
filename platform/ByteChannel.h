#pragma once
// A two-way byte channel to the camera: a local serial device, or a serial
// port shared over the network. The camera protocol runs on top of it and
// does not know which one it has; every wait is bounded by a deadline.

#include <cstddef>
#include <cstdint>

#include "platform/Deadline.h"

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

class ByteChannel {
public:
    ByteChannel() = default;
    virtual ~ByteChannel() = default;
    ByteChannel(const ByteChannel&) = delete;
    ByteChannel& operator=(const ByteChannel&) = delete;

    // Raw 8-bit line with the given settings and no flow control. False when
    // the far end refused them, applied them only in part, or they cannot be
    // expressed.
    virtual bool Configure(const LineSettings& settings) = 0;

    // Raises DTR and RTS where the line has them; never waits for an answer.
    virtual void RaiseModemLines() = 0;

    virtual IoResult Write(const uint8_t* buffer, size_t count, const Deadline& deadline) = 0;
    virtual IoResult Read(uint8_t* buffer, size_t count, const Deadline& deadline) = 0;

    // Drops what has been received and not read yet.
    virtual bool DiscardInput() = 0;
    virtual bool DiscardOutput() = 0;
    // Waits, without discarding anything, until the bytes written have left
    // or the deadline passes.
    virtual void DrainOutput(const Deadline& deadline) = 0;

    // Line errors since the previous call (or since Configure). Channels
    // without error counters report none.
    virtual LineErrorCounts TakeLineErrors() = 0;

    // True once the far end has gone (a server that closed the connection).
    virtual bool HasHungUp() const { return false; }

    // The descriptor the channel waits on (a terminal or a socket); -1 for a
    // channel that waits inside a library.
    virtual int Fd() const { return -1; }

    // True when the device behind a silent line has gone (a local device
    // node that no longer exists): the silence is an unplugged adapter.
    virtual bool DeviceGone() const { return false; }

    // How long a transfer of count bytes may take at msPerByte. Serial lines
    // and servers give every byte its share; a Camera Link serial library
    // takes the per-byte figure as the time-out of the whole call.
    virtual uint64_t TransferWaitMs(size_t count, uint32_t msPerByte) const {
        return static_cast<uint64_t>(count) * msPerByte;
    }

    // Whether what is left in the receive queue after a failed read is
    // dropped. A grabber's serial port keeps it: it is flushed only by a purge.
    virtual bool DropsInputAfterFailedRead() const { return true; }
};

} // namespace sltx
