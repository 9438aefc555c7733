#pragma once
// A bare client of a serial device for the simulator's tests: raw mode, whole
// writes, reads with a deadline (poll-based).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sltx::test {

class PtyClient {
public:
    explicit PtyClient(const std::string& path);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    bool Write(const std::vector<uint8_t>& bytes);
    bool Write(const std::string& bytes);
    // Reads until count bytes came or the time-out passed.
    std::vector<uint8_t> Read(size_t count, std::chrono::milliseconds timeout);
    // A register exchange: ENQ, the frame, and for a read the ten reply bytes
    // (acknowledged with ACK). Returns everything the camera sent.
    std::vector<uint8_t> Exchange(const std::string& payload, bool expectReply,
                                  std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));

private:
    int m_fd = -1;
};

// The six data characters of a reply frame at the end of an exchange, or "".
std::string ReplyData(const std::vector<uint8_t>& answer);

} // namespace sltx::test
