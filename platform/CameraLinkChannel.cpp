#include "platform/CameraLinkChannel.h"

#include <chrono>
#include <thread>

#include "platform/DynamicLibrary.h"

namespace sltx {
namespace {

// The grabber's first serial port.
constexpr uint32_t kSerialIndex = 0;
// Pause after an empty answer of a library that returned before its time-out.
constexpr auto kEmptyAnswerPause = std::chrono::milliseconds(2);
// Upper bound of bytes discarded by one drain without clFlushPort.
constexpr uint32_t kDrainLimit = 4096;
constexpr uint32_t kDrainChunk = 64;

template <typename Fn>
Fn Resolve(void* handle, const char* name) {
    return reinterpret_cast<Fn>(DynamicLibrary::Symbol(handle, name));
}

} // namespace

std::unique_ptr<CameraLinkChannel> CameraLinkChannel::Open(const std::string& library, OpenError* error) {
    OpenError ignored = OpenError::None;
    OpenError& reason = error != nullptr ? *error : ignored;
    reason = OpenError::None;
    void* handle = DynamicLibrary::Load(library);
    if (handle == nullptr) {
        reason = OpenError::NotLoaded;
        return nullptr;
    }
    EntryPoints entry;
    entry.init = Resolve<ClSerialInitFn>(handle, "clSerialInit");
    entry.read = Resolve<ClSerialReadFn>(handle, "clSerialRead");
    entry.write = Resolve<ClSerialWriteFn>(handle, "clSerialWrite");
    entry.close = Resolve<ClSerialCloseFn>(handle, "clSerialClose");
    entry.flush = Resolve<ClFlushPortFn>(handle, "clFlushPort");
    if (entry.init == nullptr || entry.read == nullptr || entry.write == nullptr || entry.close == nullptr) {
        reason = OpenError::MissingEntryPoint;
        return nullptr;
    }
    void* reference = nullptr;
    if (entry.init(kSerialIndex, &reference) != 0 || reference == nullptr) {
        reason = OpenError::BoardNotOpened;
        return nullptr;
    }
    return std::unique_ptr<CameraLinkChannel>(new CameraLinkChannel(entry, reference));
}

CameraLinkChannel::~CameraLinkChannel() { m_entryPoints.close(m_serialRef); }

IoResult CameraLinkChannel::Read(uint8_t* buffer, size_t count, const Deadline& deadline) {
    // Reads until count bytes are in or the time-out has passed: a library may
    // return before its time-out with fewer bytes than asked for.
    IoResult result;
    if (count == 0) return result;
    const uint32_t wanted32 = static_cast<uint32_t>(count);
    uint32_t done = 0;
    uint32_t wait = static_cast<uint32_t>(deadline.RemainingMs());
    for (;;) {
        const uint32_t wanted = wanted32 - done;
        uint32_t moved = wanted;
        m_entryPoints.read(m_serialRef, reinterpret_cast<char*>(buffer + done), &moved, wait);
        if (moved > wanted) {
            moved = wanted;
        }
        done += moved;
        if (done == wanted32 || deadline.Expired()) {
            break;
        }
        if (moved == 0) {
            std::this_thread::sleep_for(kEmptyAnswerPause);
        }
        wait = static_cast<uint32_t>(deadline.RemainingMs());
        if (wait == 0) {
            break;
        }
    }
    result.count = done;
    result.end = done == wanted32 ? IoResult::End::Complete : IoResult::End::TimedOut;
    return result;
}

IoResult CameraLinkChannel::Write(const uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    if (count == 0) return result;
    // One call: the library waits for its own time-out, and the count it leaves
    // is the answer. A refused write is not asked again.
    const uint32_t wanted = static_cast<uint32_t>(count);
    uint32_t moved = wanted;
    // The library takes a non-const buffer but only reads from it.
    m_entryPoints.write(m_serialRef, reinterpret_cast<char*>(const_cast<uint8_t*>(buffer)), &moved,
                        static_cast<uint32_t>(deadline.RemainingMs()));
    result.count = moved > wanted ? wanted : moved;
    result.end = result.count == count ? IoResult::End::Complete : IoResult::End::TimedOut;
    return result;
}

bool CameraLinkChannel::DiscardInput() {
    if (m_entryPoints.flush != nullptr) {
        m_entryPoints.flush(m_serialRef);
        return true;
    }
    uint8_t scratch[kDrainChunk];
    for (uint32_t discarded = 0; discarded < kDrainLimit;) {
        uint32_t moved = kDrainChunk;
        m_entryPoints.read(m_serialRef, reinterpret_cast<char*>(scratch), &moved, 0);
        if (moved == 0) {
            return true;
        }
        discarded += moved > kDrainChunk ? kDrainChunk : moved;
    }
    return true;
}

} // namespace sltx
