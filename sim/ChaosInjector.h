#pragma once
// Random faults for long runs: on each enquiry and each frame the camera
// receives, with a fixed probability, one fault drawn from the kinds that fit
// that moment. The sequence depends only on the seed and on the order of the
// events, so a run that found a failure can be repeated. The generator and the
// arithmetic that turns its output into draws are fixed here (no library
// distributions, whose output differs between standard libraries).

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace sltx::sim {

enum class ChaosFault {
    None,
    Nak,              // NAK instead of ACK
    Silence,          // the camera never heard it: no answer at all
    BadChecksum,      // the reply's checksum is wrong (once; a repetition is sound)
    NoiseBeforeStx,   // noise bytes ahead of the reply's STX
    TruncatedReply,   // the reply's last bytes never come
    SplitReply,       // the reply comes in pieces with pauses under the byte time-out
    ReplyTwice,       // the reply is sent twice in a row
    WrongAck,         // a corrupted byte where the ACK belongs (the camera did act)
    PauseUnder,       // the answer comes just before the reader's time-out
    PauseOver,        // the answer comes just after the reader's time-out
};
inline constexpr size_t kChaosFaultSlots = static_cast<size_t>(ChaosFault::PauseOver) + 1;

// What the camera has just received.
enum class ChaosEvent {
    Enquiry,   // ENQ
    Command,   // a frame with no reply (a write, a free text)
    Query,     // a frame the camera answers with a reply (a register read)
};

// Name of a fault kind as reports and options write it ("nak", "pause-over", ...).
const char* ChaosFaultName(ChaosFault fault);
// The kind with that name, or None.
ChaosFault ChaosFaultFromName(const std::string& name);

// A set of fault kinds as a bit mask (bit n: ChaosFault n); 0 stands for all.
using ChaosKindMask = uint32_t;
inline constexpr ChaosKindMask kAllChaosKinds = 0;
inline constexpr ChaosKindMask ChaosKindBit(ChaosFault fault) { return ChaosKindMask{1} << static_cast<int>(fault); }

class ChaosInjector {
public:
    // Starts the sequence again whenever the settings differ from the current ones.
    // kinds limits the draw to a mixture (kAllChaosKinds: every kind).
    void Configure(bool enabled, uint64_t seed, double rate, ChaosKindMask kinds = kAllChaosKinds);
    // The fault for this event, or None (also when no allowed kind fits the event).
    ChaosFault Draw(ChaosEvent event);
    // Starts the sequence again from the seed.
    void Restart();

private:
    double NextUnit();                 // [0, 1) from 53 bits of the generator
    size_t NextIndex(size_t count);    // [0, count)

    bool m_enabled = false;
    uint64_t m_seed = 0;
    double m_rate = 0;
    ChaosKindMask m_kinds = kAllChaosKinds;
    std::mt19937_64 m_engine;
};

} // namespace sltx::sim
