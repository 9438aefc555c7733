/*
 * Turns a seeded 64-bit Mersenne Twister into fault draws. Draw compares a unit value with the
 * rate, then picks uniformly among the faults that fit the event and pass the kind mask. Configure
 * reseeds only when a setting changes, so passing the same settings again continues the sequence.
 * The name functions map fault kinds to and from their option spellings.
 */
#include "sim/ChaosInjector.h"

namespace sltx::sim {
namespace {

// Shifting out the low 11 bits leaves a 53-bit integer; scaling it by 2^-53 maps it onto [0, 1),
// and every such value is exact in a double.
constexpr int kUnusedLowBits = 11;            // 64 - 53 mantissa bits
constexpr double kUnitScale = 0x1.0p-53;

// Faults that fit an event. A frame without a reply has no reply to spoil.
constexpr std::array kAnswerFaults = {ChaosFault::Nak, ChaosFault::Silence, ChaosFault::WrongAck,
                                      ChaosFault::PauseUnder, ChaosFault::PauseOver};
// Query events also get the faults that spoil a reply, because only they have one.
constexpr std::array kQueryFaults = {ChaosFault::Nak,           ChaosFault::Silence,        ChaosFault::BadChecksum,
                                     ChaosFault::NoiseBeforeStx, ChaosFault::TruncatedReply, ChaosFault::SplitReply,
                                     ChaosFault::ReplyTwice,     ChaosFault::WrongAck,       ChaosFault::PauseUnder,
                                     ChaosFault::PauseOver};

} // namespace

const char* ChaosFaultName(ChaosFault fault) {
    switch (fault) {
    case ChaosFault::None: return "none";
    case ChaosFault::Nak: return "nak";
    case ChaosFault::Silence: return "silence";
    case ChaosFault::BadChecksum: return "bad-checksum";
    case ChaosFault::NoiseBeforeStx: return "noise-before-stx";
    case ChaosFault::TruncatedReply: return "truncated-reply";
    case ChaosFault::SplitReply: return "split-reply";
    case ChaosFault::ReplyTwice: return "reply-twice";
    case ChaosFault::WrongAck: return "wrong-ack";
    case ChaosFault::PauseUnder: return "pause-under";
    case ChaosFault::PauseOver: return "pause-over";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

ChaosFault ChaosFaultFromName(const std::string& name) {
    // Starting at 1 skips None, so the name "none" falls through to None just like an unknown
    // name.
    for (size_t k = 1; k < kChaosFaultSlots; ++k) {
        const auto fault = static_cast<ChaosFault>(k);
        if (name == ChaosFaultName(fault)) {
            return fault;
        }
    }
    return ChaosFault::None;
}

void ChaosInjector::Configure(bool enabled, uint64_t seed, double rate, ChaosKindMask kinds) {
    if (enabled == m_enabled && seed == m_seed && rate == m_rate && kinds == m_kinds) {
        return;
    }
    m_enabled = enabled;
    m_seed = seed;
    m_rate = rate;
    m_kinds = kinds;
    Restart();
}

void ChaosInjector::Restart() {
    m_engine.seed(m_seed);
}

double ChaosInjector::NextUnit() {
    return static_cast<double>(m_engine() >> kUnusedLowBits) * kUnitScale;
}

size_t ChaosInjector::NextIndex(size_t count) {
    // count must not be zero; Draw calls this only after checking that.
    return static_cast<size_t>(m_engine() % count);
}

ChaosFault ChaosInjector::Draw(ChaosEvent event) {
    // The rate is drawn only when enabled, so a disabled injector takes nothing from the
    // generator; rate 0 never faults and rate 1 always picks one.
    if (!m_enabled || NextUnit() >= m_rate) {
        return ChaosFault::None;
    }
    const ChaosFault* fitting = event == ChaosEvent::Query ? kQueryFaults.data() : kAnswerFaults.data();
    // Enquiry and Command events both use the answer list.
    const size_t fittingCount = event == ChaosEvent::Query ? kQueryFaults.size() : kAnswerFaults.size();
    std::array<ChaosFault, kChaosFaultSlots> allowed{};
    size_t count = 0;
    for (size_t i = 0; i < fittingCount; ++i) {
        // Example: a mask of Nak and BadChecksum gives {Nak} for an enquiry and {Nak, BadChecksum}
        // for a query.
        if (m_kinds == kAllChaosKinds || (m_kinds & ChaosKindBit(fitting[i])) != 0) {
            allowed[count++] = fitting[i];
        }
    }
    // A mask with no kind that fits this event returns None even though the rate draw hit, and the
    // generator has still advanced one step.
    if (count == 0) {
        return ChaosFault::None;
    }
    return allowed[NextIndex(count)];
}

} // namespace sltx::sim
