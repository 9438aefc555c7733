#pragma once
// The serial port of a Camera Link frame grabber, reached through the
// grabber maker's serial library. There is one per program: the loaded
// library, its entry points and the serial reference are process-wide.

#include <cstdint>
#include <string>

// Entry points of a Camera Link serial library, bound with the standard's
// 32-bit types (some vendor headers say unsigned long, 64-bit on Linux).
extern "C" {
using ClSerialInitFn = int32_t (*)(uint32_t serialIndex, void** serialRefPtr);
using ClSerialReadFn = int32_t (*)(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout);
using ClSerialWriteFn = int32_t (*)(void* serialRef, char* buffer, uint32_t* bufferSize, uint32_t serialTimeout);
using ClSerialCloseFn = void (*)(void* serialRef);
using ClFlushPortFn = int32_t (*)(void* serialRef);
}

// The serial reference clSerialInit returned; null while no Camera Link port is open.
extern void* g_serialRef;

namespace sltx {

class CameraLinkPort {
public:
    enum class LoadResult { Loaded, NotLoaded, MissingEntryPoint };

    // Loads the library (the name as the user gave it; see DynamicLibrary for
    // the ".dll" fallback) and binds its four entry points. A library that was
    // loaded earlier stays loaded; the new entry points replace the old ones.
    static LoadResult Load(const std::string& library);

    // clSerialInit for the grabber's first serial port. On failure the serial
    // reference stays null whatever the library wrote into it.
    static bool Init();

    static bool IsOpen() { return g_serialRef != nullptr; }

    // clSerialClose and forget the reference.
    static void Close();

    // Moves up to count bytes; the whole call may take timeoutMs. A library
    // that returns before the time-out without all the bytes is asked again
    // for the missing ones, with short sleeps after empty answers. Counts the
    // library reports are clamped to what was asked. Returns the bytes moved.
    static uint32_t Read(uint8_t* buffer, uint32_t count, uint32_t timeoutMs);
    static uint32_t Write(const uint8_t* buffer, uint32_t count, uint32_t timeoutMs);

    // Discards what the grabber has received: clFlushPort when the library
    // exports it, else reads with a zero time-out until nothing comes.
    static void DrainInput();
};

} // namespace sltx
