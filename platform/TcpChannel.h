#pragma once
// A serial port shared as plain bytes over TCP (tcp://HOST:PORT). The line
// settings are the server's own: Configure has nothing to send; it only lets
// the server pass on what its device held from before, and drops it.

#include <memory>

#include "platform/ByteChannel.h"
#include "platform/TcpStream.h"

namespace sltx {

class TcpChannel : public ByteChannel {
public:
    explicit TcpChannel(std::unique_ptr<TcpStream> stream) : m_stream(std::move(stream)) {}

    bool Configure(const LineSettings& settings) override;
    void RaiseModemLines() override {}
    IoResult Write(const uint8_t* buffer, size_t count, const Deadline& deadline) override;
    IoResult Read(uint8_t* buffer, size_t count, const Deadline& deadline) override;
    bool DiscardInput() override;
    bool DiscardOutput() override { return true; }   // what was sent is in the network
    void DrainOutput(const Deadline&) override {}    // nothing is held back in this process
    LineErrorCounts TakeLineErrors() override { return {}; }
    bool HasHungUp() const override { return m_hungUp; }
    int Fd() const override { return m_stream->Fd(); }

private:
    std::unique_ptr<TcpStream> m_stream;
    bool m_hungUp = false;
};

} // namespace sltx
