/*
 * Collects a simulated camera's answer as a list of pieces, each a pause followed by bytes. Put
 * adds to the last piece and starts one if there is none. A pause opens a new piece, so it always
 * comes before the bytes put after it. Flatten and ByteCount walk the pieces and ignore the
 * pauses.
 */
#include "sim/SimOutput.h"

namespace sltx::sim {

void SimOutput::Put(uint8_t byte) {
    if (m_pieces.empty()) {
        m_pieces.emplace_back();
    }
    m_pieces.back().bytes.push_back(byte);
}

void SimOutput::Put(const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) {
        Put(byte);
    }
}

namespace {
constexpr uint32_t kMicrosPerMilli = 1000;
}

void SimOutput::Pause(uint32_t pauseMs) { PauseMicros(pauseMs * kMicrosPerMilli); }

void SimOutput::PauseMicros(uint32_t pauseUs) {
    if (pauseUs == 0) {
        return;
    }
    // A last piece with no bytes yet is still an open pause, so merging keeps each piece one pause
    // followed by its bytes; e.g. Pause(2) then PauseMicros(500) gives a single piece of 2500 us.
    if (!m_pieces.empty() && m_pieces.back().bytes.empty()) {
        m_pieces.back().pauseUs += pauseUs;   // two pauses in a row are one longer pause
        return;
    }
    m_pieces.push_back({pauseUs, {}});
}

std::vector<uint8_t> SimOutput::Flatten() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(ByteCount());
    for (const SimPiece& piece : m_pieces) {
        bytes.insert(bytes.end(), piece.bytes.begin(), piece.bytes.end());
    }
    return bytes;
}

size_t SimOutput::ByteCount() const {
    size_t count = 0;
    for (const SimPiece& piece : m_pieces) {
        count += piece.bytes.size();
    }
    return count;
}

} // namespace sltx::sim
