#pragma once
// What the simulated camera sends in answer to the bytes it received: bytes,
// and pauses between them (a camera that hesitates, or a reply that comes in
// pieces). Whoever puts the bytes on the line honours the pauses; Flatten()
// gives the bytes alone for callers that have no clock.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sltx::sim {

struct SimPiece {
    uint32_t pauseUs = 0;          // quiet time on the line before these bytes, microseconds
    std::vector<uint8_t> bytes;
};

class SimOutput {
public:
    void Put(uint8_t byte);
    void Put(const std::vector<uint8_t>& bytes);
    // The bytes put after this come pauseMs later than the ones before.
    void Pause(uint32_t pauseMs);
    // The same in microseconds: the gap between two writes of a camera.
    void PauseMicros(uint32_t pauseUs);

    const std::vector<SimPiece>& Pieces() const { return m_pieces; }
    std::vector<uint8_t> Flatten() const;
    size_t ByteCount() const;

private:
    std::vector<SimPiece> m_pieces;
};

} // namespace sltx::sim
