#pragma once
// The serial port of a Camera Link frame grabber as a byte channel, reached
// through the grabber maker's serial library (loaded at run time). One object
// per open port; the library file is loaded once by the dynamic loader and
// shared by every channel that names it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteChannel.h"

// Entry points of a Camera Link serial library, bound with the standard's
// 32-bit types (some vendor headers say unsigned long, 64-bit on Linux).
extern "C" {
using ClSerialInitFn = int32_t (*)(uint32_t serialIndex, void** serialRefPtr);
using ClSerialReadFn = int32_t (*)(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout);
using ClSerialWriteFn = int32_t (*)(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout);
using ClSerialCloseFn = void (*)(void* serialRef);
using ClFlushPortFn = int32_t (*)(void* serialRef);
}

namespace sltx {

class CameraLinkChannel : public ByteChannel {
public:
    enum class OpenError { None, NotLoaded, MissingEntryPoint, BoardNotOpened };

    // Loads the library (the name as the user gave it; see DynamicLibrary for
    // the ".dll" fallback), binds its entry points and opens the grabber's
    // first serial port with clSerialInit. nullptr and the reason on failure;
    // on BoardNotOpened the serial reference is forgotten whatever the library
    // wrote into it.
    static std::unique_ptr<CameraLinkChannel> Open(const std::string& library, OpenError* error = nullptr);

    // clSerialClose.
    ~CameraLinkChannel() override;

    // The grabber's port has its own line settings; nothing to send.
    bool Configure(const LineSettings&) override { return true; }
    void RaiseModemLines() override {}

    // Move up to count bytes before the deadline. A library that returns
    // before its time-out without all the bytes is asked again for the
    // missing ones (reads), with short sleeps after empty answers; a write is
    // one call, and the count it leaves is the answer. Counts the library
    // reports are clamped to what was asked. A short transfer times out.
    IoResult Write(const uint8_t* buffer, size_t count, const Deadline& deadline) override;
    IoResult Read(uint8_t* buffer, size_t count, const Deadline& deadline) override;

    // clFlushPort when the library exports it, else reads with a zero
    // time-out until nothing comes.
    bool DiscardInput() override;
    bool DiscardOutput() override { return true; }
    void DrainOutput(const Deadline&) override {}
    LineErrorCounts TakeLineErrors() override { return {}; }

    // The library takes the per-byte figure as the time-out of the whole call.
    uint64_t TransferWaitMs(size_t, uint32_t msPerByte) const override { return msPerByte; }
    // Received bytes stay in the grabber until a purge.
    bool DropsInputAfterFailedRead() const override { return false; }

private:
    struct EntryPoints {
        ClSerialInitFn init = nullptr;
        ClSerialReadFn read = nullptr;
        ClSerialWriteFn write = nullptr;
        ClSerialCloseFn close = nullptr;
        ClFlushPortFn flush = nullptr;   // optional
    };

    CameraLinkChannel(const EntryPoints& entryPoints, void* serialRef)
        : m_entryPoints(entryPoints), m_serialRef(serialRef) {}

    EntryPoints m_entryPoints;
    void* m_serialRef = nullptr;
};

} // namespace sltx
