/*
 * Serves a TCP stream as a byte channel and keeps one sticky hang-up flag. Once any send or
 * receive reports HungUp, Write and Read return HungUp at once, and Configure and DiscardInput
 * stop reading. Configure and DiscardInput both receive into a scratch block and drop the bytes;
 * they differ only in how long they wait.
 */
#include "platform/TcpChannel.h"

#include <array>

namespace sltx {
namespace {
constexpr size_t kDiscardBlock = 512;
// How long discarding may take what keeps coming: a flooding server must not
// hold the exchange.
constexpr uint32_t kDiscardTakeMs = 100;
}

bool TcpChannel::Configure(const LineSettings& settings) {
    // A reply to an exchange cut off by an earlier outage must not pass for
    // the first exchange's answer.
    std::array<uint8_t, kDiscardBlock> scratch{};
    const Deadline settle(kOpenSettleMs);
    // Each receive waits up to kOpenQuietMs. The loop keeps draining while parts end Complete, and
    // stops at the first other end, at a hang-up, or once kOpenSettleMs has passed. It returns
    // false for a baud of zero or below, or after a hang-up.
    while (!settle.Expired() && !m_hungUp) {
        const IoResult part = m_stream->ReceiveSome(scratch.data(), scratch.size(), Deadline(kOpenQuietMs));
        if (part.end == IoResult::End::HungUp) {
            m_hungUp = true;
        } else if (part.end != IoResult::End::Complete) {
            break;
        }
    }
    return settings.baud > 0 && !m_hungUp;
}

IoResult TcpChannel::Write(const uint8_t* buffer, size_t count, const Deadline& deadline) {
    if (m_hungUp) {
        return {0, IoResult::End::HungUp};
    }
    IoResult result = m_stream->Send(buffer, count, deadline);
    m_hungUp = result.end == IoResult::End::HungUp;
    return result;
}

IoResult TcpChannel::Read(uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    // Keeps receiving until count bytes are in. A timeout or any other end returns the partial
    // count with that end. A hang-up is reported on the next pass, together with the bytes already
    // read.
    while (result.count < count) {
        if (m_hungUp) {
            result.end = IoResult::End::HungUp;
            return result;
        }
        const IoResult part = m_stream->ReceiveSome(buffer + result.count, count - result.count, deadline);
        result.count += part.count;
        if (part.end == IoResult::End::HungUp) {
            m_hungUp = true;
        } else if (part.end != IoResult::End::Complete) {
            result.end = part.end;
            return result;
        }
    }
    return result;
}

bool TcpChannel::DiscardInput() {
    std::array<uint8_t, kDiscardBlock> scratch{};
    // A zero deadline asks only for what is already buffered, so the loop ends as soon as a
    // receive finds nothing. The result is true even after a hang-up, which HasHungUp then
    // reports.
    const Deadline now(0);
    const Deadline take(kDiscardTakeMs);
    while (!m_hungUp && !take.Expired()) {
        const IoResult part = m_stream->ReceiveSome(scratch.data(), scratch.size(), now);
        if (part.end == IoResult::End::HungUp) {
            m_hungUp = true;
        } else if (part.end != IoResult::End::Complete) {
            break;
        }
    }
    return true;
}

} // namespace sltx
