// Random faults of the simulated camera: the option syntax, one seed giving one
// sequence, and what each fault kind does to the bytes and to the register
// memory (the ground truth a long run checks the program against).

#include <gtest/gtest.h>

#include "comm/CameraConnection.h"
#include "sim/CameraSimulator.h"
#include "sim/ChaosInjector.h"
#include "sim/SimOptions.h"

namespace sltx::sim {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWaitMs = 200;
constexpr uint32_t kMicrosPerMs = 1000;
constexpr uint8_t kSpoiltAck = ctl::kAck | 0x80;
const std::string kReadDsp = "01FF8205000000";    // DSP register 05
const std::string kWriteDsp = "01FF02053C0000";   // DSP register 05 = 0x3C

Bytes Reply(const std::string& data) { return CameraSimulator::BuildFrame(data); }
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
Bytes Send(CameraSimulator& sim, const Bytes& bytes) { return sim.Feed(bytes.data(), bytes.size()); }
std::vector<uint32_t> Pauses(const SimOutput& out) {
    std::vector<uint32_t> pauses;
    for (const auto& piece : out.Pieces()) {
        if (piece.pauseUs != 0) pauses.push_back(piece.pauseUs / kMicrosPerMs);
    }
    return pauses;
}

TEST(ChaosOptions, ParsesSeedRateWaitAndKindsAndRefusesBadValues) {
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimOptions({"--chaos", "18446744073709551615:0.25", "--chaos-wait", "80", "--chaos-only",
                                 "nak,pause-over"},
                                o, error))
        << error;
    EXPECT_TRUE(o.chaos);
    EXPECT_EQ(o.chaosSeed, 18446744073709551615ULL);
    EXPECT_EQ(o.chaosRate, 0.25);
    EXPECT_EQ(o.chaosWaitMs, 80u);
    EXPECT_EQ(o.chaosKinds, ChaosKindBit(ChaosFault::Nak) | ChaosKindBit(ChaosFault::PauseOver));

    SimOptions plain;
    ASSERT_TRUE(ParseSimOptions({"--chaos=7"}, plain, error)) << error;
    EXPECT_EQ(plain.chaosSeed, 7u);
    EXPECT_EQ(plain.chaosRate, kDefaultChaosRate);

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--chaos"}, {"--chaos", ""}, {"--chaos", "x"}, {"--chaos", "-1"}, {"--chaos", "7:"}, {"--chaos", "7:1.5"},
             {"--chaos", "7:-0.1"}, {"--chaos", "7:nan"}, {"--chaos", "7:0.1:2"}, {"--chaos-wait", "0"},
             {"--chaos-only", "nak,"}, {"--chaos-only", "thunder"}}) {
        SimOptions o2;
        std::string problem;
        EXPECT_FALSE(ParseSimOptions(args, o2, problem)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(problem.empty());
    }
}

// The draws of a seed are fixed: the same generator and arithmetic on every
// machine and standard library, so a seed written into a report repeats the run.
TEST(ChaosInjector, SeedGivesTheSameDrawsEverywhere) {
    ChaosInjector chaos;
    chaos.Configure(true, 12345, 0.5);
    std::string drawn;
    for (int i = 0; i < 16; ++i) drawn += std::string(ChaosFaultName(chaos.Draw(ChaosEvent::Query))) + " ";
    EXPECT_EQ(drawn,
              "silence none none none pause-under none wrong-ack pause-under reply-twice none silence silence "
              "wrong-ack none none none ");

    // Configure with the same settings keeps the sequence going; Restart starts it again.
    ChaosInjector again;
    again.Configure(true, 12345, 0.5);
    again.Draw(ChaosEvent::Query);
    again.Configure(true, 12345, 0.5);
    const ChaosFault second = again.Draw(ChaosEvent::Query);
    again.Restart();
    again.Draw(ChaosEvent::Query);
    EXPECT_EQ(again.Draw(ChaosEvent::Query), second);
}

TEST(ChaosInjector, RateAndKindsBoundTheDraws) {
    constexpr int kDraws = 20000;
    ChaosInjector chaos;
    chaos.Configure(true, 99, 0.1);
    std::array<int, kChaosFaultSlots> counts{};
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<size_t>(chaos.Draw(ChaosEvent::Query))];
    const int faults = kDraws - counts[0];
    EXPECT_NEAR(faults, kDraws / 10, kDraws / 100);
    for (size_t k = 1; k < kChaosFaultSlots; ++k) EXPECT_GT(counts[k], faults / 20) << ChaosFaultName(ChaosFault(k));

    // A frame without a reply and an ENQ never draw a reply fault; a mixture
    // with no kind that fits draws nothing.
    for (ChaosEvent event : {ChaosEvent::Enquiry, ChaosEvent::Command}) {
        chaos.Configure(true, 5, 1.0);
        for (int i = 0; i < 500; ++i) {
            const ChaosFault f = chaos.Draw(event);
            EXPECT_TRUE(f == ChaosFault::Nak || f == ChaosFault::Silence || f == ChaosFault::WrongAck ||
                        f == ChaosFault::PauseUnder || f == ChaosFault::PauseOver)
                << ChaosFaultName(f);
        }
        chaos.Configure(true, 5, 1.0, ChaosKindBit(ChaosFault::SplitReply));
        EXPECT_EQ(chaos.Draw(event), ChaosFault::None);
    }
    chaos.Configure(false, 5, 1.0);
    EXPECT_EQ(chaos.Draw(ChaosEvent::Query), ChaosFault::None);
}

// Feeds the ENQ with chaos off, then the frame with only the one fault kind.
SimOutput FrameWithFault(CameraSimulator& sim, ChaosFault fault, const std::string& payload) {
    sim.Options().chaos = false;
    EXPECT_EQ(Send(sim, {ctl::kEnq}), Bytes{ctl::kAck});
    sim.Options().chaos = true;
    sim.Options().chaosRate = 1.0;
    sim.Options().chaosWaitMs = kWaitMs;
    sim.Options().chaosKinds = ChaosKindBit(fault);
    const Bytes frame = CameraSimulator::BuildFrame(payload);
    return sim.FeedTimed(frame.data(), frame.size());
}

TEST(CameraSimulatorChaos, EachFaultShapesTheAnswerToARead) {
    const Bytes reply = Reply("3C0000");
    Bytes badChecksum = reply;
    badChecksum[badChecksum.size() - 1] = '5';   // checksum C4 + 1
    const Bytes noise = {0x00, 0x7E, 0xFF, 0x55};
    struct Case {
        ChaosFault fault;
        Bytes bytes;
        std::vector<uint32_t> pauses;
    };
    const Case cases[] = {
        {ChaosFault::Nak, {ctl::kNak}, {}},
        {ChaosFault::Silence, {}, {}},
        {ChaosFault::BadChecksum, Cat({{ctl::kAck}, badChecksum}), {}},
        {ChaosFault::NoiseBeforeStx, Cat({{ctl::kAck}, noise, reply}), {}},
        {ChaosFault::TruncatedReply, Cat({{ctl::kAck}, Bytes(reply.begin(), reply.begin() + 5)}), {}},
        {ChaosFault::SplitReply, Cat({{ctl::kAck}, reply}), {kWaitMs / 4, kWaitMs / 4}},
        {ChaosFault::ReplyTwice, Cat({{ctl::kAck}, reply, reply}), {}},
        {ChaosFault::WrongAck, Cat({{kSpoiltAck}, reply}), {}},
        {ChaosFault::PauseUnder, Cat({{ctl::kAck}, reply}), {kWaitMs * 3 / 4}},
        {ChaosFault::PauseOver, Cat({{ctl::kAck}, reply}), {kWaitMs * 5 / 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ChaosFaultName(c.fault));
        CameraSimulator sim;
        sim.SetRegister(area::kDsp, 0x05, 0x3C);
        const SimOutput out = FrameWithFault(sim, c.fault, kReadDsp);
        EXPECT_EQ(out.Flatten(), c.bytes);
        EXPECT_EQ(Pauses(out), c.pauses);
        EXPECT_EQ(sim.Stats().chaosFaults[static_cast<size_t>(c.fault)], 1);
        if (c.fault == ChaosFault::BadChecksum || c.fault == ChaosFault::TruncatedReply) {
            // Only the first copy is spoilt: the repetition a NAK asks for is sound.
            sim.Options().chaos = false;
            EXPECT_EQ(Send(sim, {ctl::kNak}), reply);
        }
    }
}

// What the camera holds after a faulty write is the truth the program is
// checked against: a NAK or a lost frame stores nothing, every other answer
// comes from a camera that did store the value.
TEST(CameraSimulatorChaos, WriteIsStoredUnlessNakedOrLost) {
    struct Case {
        ChaosFault fault;
        uint8_t firstByte;   // 0: no answer
        bool stored;
    };
    for (const Case& c : {Case{ChaosFault::Nak, ctl::kNak, false}, Case{ChaosFault::Silence, 0, false},
                          Case{ChaosFault::WrongAck, kSpoiltAck, true}, Case{ChaosFault::PauseUnder, ctl::kAck, true},
                          Case{ChaosFault::PauseOver, ctl::kAck, true}, Case{ChaosFault::ReplyTwice, ctl::kAck, true}}) {
        SCOPED_TRACE(ChaosFaultName(c.fault));
        CameraSimulator sim;
        const Bytes out = FrameWithFault(sim, c.fault, kWriteDsp).Flatten();
        EXPECT_EQ(out.empty() ? 0 : out[0], c.firstByte);
        EXPECT_EQ(out.size(), c.firstByte == 0 ? 0u : 1u);
        EXPECT_EQ(sim.Register(area::kDsp, 0x05), c.stored ? 0x3Cu : 0u);
        // The lost or refused frame can be sent again without a new ENQ; the
        // camera then takes it.
        if (!c.stored) {
            sim.Options().chaos = false;
            const Bytes frame = CameraSimulator::BuildFrame(kWriteDsp);
            EXPECT_EQ(sim.Feed(frame.data(), frame.size()), Bytes{ctl::kAck});
            EXPECT_EQ(sim.Register(area::kDsp, 0x05), 0x3Cu);
        }
    }
}

TEST(CameraSimulatorChaos, EnquiryFaults) {
    struct Case {
        ChaosFault fault;
        Bytes bytes;
        std::vector<uint32_t> pauses;
        bool framesAccepted;
    };
    for (const Case& c : {Case{ChaosFault::Nak, {ctl::kNak}, {}, false}, Case{ChaosFault::Silence, {}, {}, false},
                          Case{ChaosFault::WrongAck, {kSpoiltAck}, {}, true},
                          Case{ChaosFault::PauseOver, {ctl::kAck}, {kWaitMs * 5 / 4}, true}}) {
        SCOPED_TRACE(ChaosFaultName(c.fault));
        SimOptions o;
        o.chaos = true;
        o.chaosRate = 1.0;
        o.chaosWaitMs = kWaitMs;
        o.chaosKinds = ChaosKindBit(c.fault);
        CameraSimulator sim(o);
        const SimOutput out = sim.FeedTimed(Bytes{ctl::kEnq}.data(), 1);
        EXPECT_EQ(out.Flatten(), c.bytes);
        EXPECT_EQ(Pauses(out), c.pauses);
        sim.Options().chaos = false;
        const Bytes frame = CameraSimulator::BuildFrame(kWriteDsp);
        EXPECT_EQ(sim.Feed(frame.data(), frame.size()), c.framesAccepted ? Bytes{ctl::kAck} : Bytes{});
    }
}

// A whole conversation replayed against two cameras with one seed gives the
// same bytes, pauses and counts; Reset starts the sequence again.
TEST(CameraSimulatorChaos, SameSeedSameConversation) {
    auto converse = [](CameraSimulator& sim) {
        std::vector<std::pair<Bytes, std::vector<uint32_t>>> log;
        for (int i = 0; i < 300; ++i) {
            char payload[16];
            std::snprintf(payload, sizeof payload, i % 3 == 0 ? "01FF02%02X%02X0000" : "01FF82%02X000000", i % 40, i % 256);
            for (const Bytes& in : {Bytes{ctl::kEnq}, CameraSimulator::BuildFrame(payload), Bytes{ctl::kNak},
                                    Bytes{ctl::kAck}}) {
                const SimOutput out = sim.FeedTimed(in.data(), in.size());
                log.emplace_back(out.Flatten(), Pauses(out));
            }
        }
        return log;
    };
    SimOptions o;
    ASSERT_TRUE([&] { std::string e; return ParseSimOptions({"--chaos", "2026:0.3"}, o, e); }());
    CameraSimulator first(o), second(o);
    const auto log = converse(first);
    EXPECT_EQ(converse(second), log);
    EXPECT_EQ(first.Stats().chaosFaults, second.Stats().chaosFaults);
    first.Reset();
    EXPECT_EQ(converse(first), log);

    o.chaosSeed = 2027;
    CameraSimulator other(o);
    EXPECT_NE(converse(other), log);
}

} // namespace
} // namespace sltx::sim
