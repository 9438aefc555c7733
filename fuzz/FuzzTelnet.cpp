// Telnet decoder: whatever a server sends, split anywhere. The first input
// byte chooses where the stream is cut in two; the events of the two halves
// must equal those of the whole, a subnegotiation body never exceeds its
// limit, and data escaped by the encoder decodes to itself.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/TelnetCodec.h"

namespace {

namespace tn = sltx::telnet;

void Check(bool condition) {
    if (!condition) std::abort();
}

// Every event as bytes: kinds 0 (data), 1 (negotiation), 2 (subnegotiation).
class Recorder : public tn::DecoderEvents {
public:
    std::vector<uint8_t> events;
    std::vector<uint8_t> data;

    void OnData(uint8_t byte) override {
        events.insert(events.end(), {0, byte});
        data.push_back(byte);
    }
    void OnNegotiation(uint8_t verb, uint8_t option) override { events.insert(events.end(), {1, verb, option}); }
    void OnSubnegotiation(const std::vector<uint8_t>& body) override {
        Check(body.size() <= tn::kMaxSubnegotiation);
        events.push_back(2);
        events.push_back(static_cast<uint8_t>(body.size()));
        events.insert(events.end(), body.begin(), body.end());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size == 0) return 0;
    const uint8_t* stream = input + 1;
    const size_t length = size - 1;
    const size_t cut = length == 0 ? 0 : input[0] % (length + 1);

    Recorder whole;
    tn::Decoder one;
    one.Feed(stream, length, whole);

    Recorder halves;
    tn::Decoder two;
    two.Feed(stream, cut, halves);
    two.Feed(stream + cut, length - cut, halves);
    Check(whole.events == halves.events);

    // The stream taken as camera data: escaped, it comes back unchanged.
    std::vector<uint8_t> wire;
    tn::AppendEscaped(wire, stream, length);
    Recorder echo;
    tn::Decoder three;
    three.Feed(wire.data(), wire.size(), echo);
    Check(echo.data == std::vector<uint8_t>(stream, stream + length));
    Check(echo.events.size() == 2 * length);
    return 0;
}
