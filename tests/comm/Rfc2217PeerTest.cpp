// The RFC 2217 client against a small Telnet peer in the test: option
// negotiation that is refused, split into single bytes or never finished,
// line settings answered with other values or not at all, IAC (0xFF) in the
// data both ways, leftovers of the server's device, purges that are never
// answered, and a connection that drops.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/CameraConnection.h"
#include "platform/Rfc2217Channel.h"
#include "platform/TelnetCodec.h"
#include "support/ResultCodes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
namespace tn = sltx::telnet;

// Poll interval of the peer thread, and thus the longest time it takes to notice m_stop and let
// the destructor's join return.
constexpr int kPollMs = 20;
// The pause between single-byte sends that, together with TCP_NODELAY, keeps each byte in its own
// segment.
constexpr auto kSplitGap = std::chrono::milliseconds(1);
// An RFC 2217 server answers a COM-PORT command with the command number plus 100, e.g. 101 for a
// speed setting.
constexpr uint8_t kAnswerOffset = 100;
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetControl = 5;
// PURGE-DATA; the client's purge request is counted below with value 1.
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kDtrOn = 8;
// Used both as the peer's purge delay and as the least time Purge must take when it waits for the
// server.
constexpr int kServerPurgeMs = 60;
constexpr uint8_t kRtsOn = 11;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The defaults describe a server that accepts every option and answers every setting with the
// value asked for.
struct PeerBehaviour {
    bool refuseComPort = false;
    bool refuseBinary = false;
    bool answerSettings = true;
    std::optional<uint32_t> baudAnswer;   // answered instead of the speed asked for
    bool answerPurge = true;
    std::chrono::milliseconds purgeTakes{0};   // how long the server takes to purge and answer
    Bytes afterSettings;                  // what the device held, passed on once it is set up
    bool oneBytePerSegment = false;       // every answer byte in its own TCP segment
    bool busy = false;                    // says its port is held by another client and closes
};

// A serial port server on 127.0.0.1 for one client, served by a thread.
// Modem-line requests are never answered, as ser2net on a pseudo-terminal does.
class TelnetPeer : private tn::DecoderEvents {
public:
    // The address has port 0, so the system picks a free loopback port and getsockname reads it
    // back. If any step fails, m_port stays 0 and the client's open fails. The serving thread
    // starts at once.
    explicit TelnetPeer(PeerBehaviour behaviour) : m_behaviour(std::move(behaviour)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listen, 1) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
        m_thread = std::thread([this] { Serve(); });
    }
    // The stop flag must be set before join, or Serve would keep polling forever; the connection
    // is shut down only after the thread is gone.
    ~TelnetPeer() {
        m_stop = true;
        m_thread.join();
        CloseConnection();
        ::close(m_listen);
    }

    // Builds the device name that makes OpenDevice use the RFC 2217 channel instead of a local
    // port.
    std::string Name() const { return "rfc2217://127.0.0.1:" + std::to_string(m_port); }

    // Camera bytes to the client, as they are (the test escapes them).
    void SendRaw(const Bytes& bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        SendLocked(bytes);
    }
    // Shuts the connection down in both directions, so the client reads end of stream.
    void CloseConnection() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_conn >= 0) {
            ::shutdown(m_conn, SHUT_RDWR);
        }
    }
    // Data holds the bytes after Telnet decoding; Raw holds them as they came over the wire, with
    // doubled IACs and negotiations still in place.
    Bytes Data() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_data;
    }
    Bytes Raw() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_raw;
    }
    // COM port commands received: command number and first value byte (the
    // whole value for the speed).
    std::vector<std::pair<uint8_t, uint32_t>> Commands() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    // Polls every millisecond; returns false when fewer than count data bytes arrived before the
    // timeout.
    bool WaitForData(size_t count, std::chrono::milliseconds timeout) const {
        const auto until = Clock::now() + timeout;
        while (Clock::now() < until) {
            if (Data().size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    // The first loop accepts exactly one client. The second feeds its bytes to the decoder under
    // m_mutex, so every decoder callback below already holds the lock, which is why they send
    // through SendLocked.
    void Serve() {
        while (!m_stop && m_conn < 0) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) > 0) {
                const int conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int on = 1;
                ::setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_conn = conn;
                // A busy server agrees to the COM port option, sends a text line as plain data and
                // hangs up, so the client sees an answer followed by a closed connection.
                if (m_behaviour.busy) {
                    Bytes answer;
                    tn::AppendNegotiation(answer, tn::kDo, tn::kOptionComPort);
                    for (char c : std::string("Port already in use\r\n")) answer.push_back(static_cast<uint8_t>(c));
                    SendLocked(answer);
                    ::shutdown(m_conn, SHUT_RDWR);
                }
            }
        }
        uint8_t block[512];
        while (!m_stop) {
            pollfd p{m_conn, POLLIN, 0};
            if (::poll(&p, 1, kPollMs) <= 0) continue;
            const ssize_t n = ::recv(m_conn, block, sizeof block, 0);
            // An orderly close (0) or an error ends the serving loop; no second client is
            // accepted.
            if (n <= 0) break;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_raw.insert(m_raw.end(), block, block + n);
            m_decoder.Feed(block, static_cast<size_t>(n), *this);
        }
    }

    // The caller must hold m_mutex. In split mode the lock stays held across the pauses, so no
    // other answer can interleave with the bytes of this one.
    void SendLocked(const Bytes& bytes) {
        if (m_conn < 0 || bytes.empty()) return;
        if (!m_behaviour.oneBytePerSegment) {
            ::send(m_conn, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            return;
        }
        for (uint8_t b : bytes) {
            ::send(m_conn, &b, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(kSplitGap);
        }
    }

    void OnData(uint8_t byte) override { m_data.push_back(byte); }

    // WILL is answered with DO or DONT and DO with WILL or WONT; any other verb leaves answer
    // empty, and SendLocked sends nothing. The COM port option can only be refused when the client
    // offers it with WILL.
    void OnNegotiation(uint8_t verb, uint8_t option) override {
        Bytes answer;
        const bool binary = option == tn::kOptionBinary;
        if (verb == tn::kWill) {
            const bool refuse = (option == tn::kOptionComPort && m_behaviour.refuseComPort) ||
                                (binary && m_behaviour.refuseBinary);
            tn::AppendNegotiation(answer, refuse ? tn::kDont : tn::kDo, option);
        } else if (verb == tn::kDo) {
            tn::AppendNegotiation(answer, binary && m_behaviour.refuseBinary ? tn::kWont : tn::kWill, option);
        }
        SendLocked(answer);
    }

    void OnSubnegotiation(const Bytes& body) override {
        // The body starts with the option and the command; at least one value byte is required.
        if (body.size() < 3 || body[0] != tn::kOptionComPort) return;
        const uint8_t command = body[1];
        uint32_t value = 0;
        // Value bytes are joined most significant first, so the speed 00 01 C2 00 reads as 115200.
        for (size_t i = 2; i < body.size(); ++i) value = (value << 8) | body[i];
        // Each command is recorded before deciding whether to answer, so unanswered DTR and RTS
        // requests still show in Commands().
        m_commands.emplace_back(command, value);
        if (command == kSetControl && (value == kDtrOn || value == kRtsOn)) return;
        Bytes answer;
        if (command == kPurgeData) {
            if (!m_behaviour.answerPurge) return;
            // Sleeping here blocks the serving thread with the lock held, so the purge answer
            // arrives no sooner than purgeTakes.
            std::this_thread::sleep_for(m_behaviour.purgeTakes);
        } else if (!m_behaviour.answerSettings) {
            return;
        }
        // The answer echoes the requested value; with baudAnswer set, the speed answer is replaced
        // by that speed in four bytes, most significant first.
        Bytes answered(body.begin() + 2, body.end());
        if (command == kSetBaudRate && m_behaviour.baudAnswer) {
            const uint32_t b = *m_behaviour.baudAnswer;
            answered = {static_cast<uint8_t>(b >> 24), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8),
                        static_cast<uint8_t>(b)};
        }
        answered.insert(answered.begin(), static_cast<uint8_t>(command + kAnswerOffset));
        tn::AppendSubnegotiation(answer, tn::kOptionComPort, answered.data(), answered.size());
        // The held device bytes follow the SET-CONTROL answer, escaped so that any 0xFF in them
        // arrives as data. DTR and RTS returned earlier, so this is the flow-control answer.
        if (command == kSetControl) {
            tn::AppendEscaped(answer, m_behaviour.afterSettings.data(), m_behaviour.afterSettings.size());
        }
        SendLocked(answer);
    }

    PeerBehaviour m_behaviour;
    int m_listen = -1;
    // Stays -1 until a client is accepted; SendLocked and CloseConnection do nothing before then.
    int m_conn = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Guards the connection, the decoder and the three recorded buffers between the serving thread
    // and the test thread.
    mutable std::mutex m_mutex;
    tn::Decoder m_decoder;
    Bytes m_data;
    Bytes m_raw;
    std::vector<std::pair<uint8_t, uint32_t>> m_commands;
};

struct OpenCase {
    const char* what;
    PeerBehaviour behaviour;
    // The expected code, negated; 0 means the open succeeds.
    int32_t result;
};

TEST(Rfc2217Peer, OpenNegotiatesOrFailsWithinItsBound) {
    PeerBehaviour split;
    split.oneBytePerSegment = true;
    PeerBehaviour refuseComPort;
    refuseComPort.refuseComPort = true;
    PeerBehaviour refuseBinary;
    refuseBinary.refuseBinary = true;
    PeerBehaviour otherSpeed;
    otherSpeed.baudAnswer = 9600;
    PeerBehaviour silent;
    silent.answerSettings = false;
    PeerBehaviour busy;
    busy.busy = true;
    // Every way of not finishing the negotiation ends as a time-out. Only the busy server, which
    // answers and then closes, ends as cannot-open-port.
    const OpenCase cases[] = {
        {"everything answered", {}, 0},
        {"every answer byte in its own segment", split, 0},
        {"COM port option refused", refuseComPort, -sltx::status::kTimeout},
        {"binary transmission refused", refuseBinary, -sltx::status::kTimeout},
        {"another speed applied", otherSpeed, -sltx::status::kTimeout},
        {"line settings never answered", silent, -sltx::status::kTimeout},
        {"port held by another client", busy, -sltx::status::kCannotOpenPort},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        TelnetPeer peer(c.behaviour);
        CameraConnection comm;
        const auto start = Clock::now();
        // The returned code is negated as well, so a refused option must give exactly kTimeout.
        EXPECT_EQ(-comm.OpenDevice(peer.Name(), 115200).code, c.result);
        // Even the failing opens must give up within the settings-answer wait plus 500 ms.
        EXPECT_LE(MsSince(start), sltx::Rfc2217Channel::kSettingsAnswerWaitMs + 500);
        EXPECT_EQ(comm.IsPortOpen(), c.result == 0);
        if (c.result != 0) continue;
        // Speed, 8 data bits, no parity, one stop bit, no flow control, then
        // DTR and RTS on (never answered; the open did not wait for them).
        const std::vector<std::pair<uint8_t, uint32_t>> expected = {
            {1, 115200}, {2, 8}, {3, 1}, {4, 1}, {5, 1}, {5, kDtrOn}, {5, kRtsOn}};
        // DTR and RTS go out after the open has returned, so the list is polled for up to two
        // seconds before comparing.
        const auto until = Clock::now() + std::chrono::seconds(2);
        while (peer.Commands().size() < expected.size() && Clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(peer.Commands(), expected);
    }
}

TEST(Rfc2217Peer, IacBytesInTheDataTravelDoubledAndArriveOnce) {
    PeerBehaviour behaviour;
    TelnetPeer peer(behaviour);
    CameraConnection comm;
    ASSERT_EQ(comm.OpenDevice(peer.Name(), 9600).code, 0);
    // Three 0xFF bytes: one alone and two in a row, each of which must be doubled on the wire.
    const Bytes sent = {0x02, 0xFF, 0x03, 0xFF, 0xFF};
    ASSERT_EQ(sltx::test::Moved(comm.WriteBytes(sent.data(), static_cast<int32_t>(sent.size()), 100)), 5);
    ASSERT_TRUE(peer.WaitForData(sent.size(), std::chrono::seconds(2)));
    EXPECT_EQ(peer.Data(), sent);
    const Bytes raw = peer.Raw();
    const Bytes onWire = {0x02, 0xFF, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF};
    // Only the tail of the raw bytes is compared, because the option negotiation comes before the
    // data.
    EXPECT_EQ(Bytes(raw.end() - static_cast<long>(onWire.size()), raw.end()), onWire);

    // From the camera: a doubled IAC cut between two segments, with a
    // negotiation and a no-operation command among the data.
    // The first read takes the first segment whole and stops after 0x41.
    peer.SendRaw({0x41, 0xFF});
    uint8_t got[4] = {};
    ASSERT_EQ(sltx::test::Moved(comm.ReadBytes(got, 1, 100)), 1);
    // The leading 0xFF completes the doubled IAC, giving data 0xFF. FF F1 is the no-operation
    // command, FF FB with the option is a WILL negotiation, and 0x42 and 0x43 are data, so three
    // bytes are delivered.
    peer.SendRaw({0xFF, 0xFF, 0xF1, 0x42, 0xFF, 0xFB, tn::kOptionSuppressGoAhead, 0x43});
    ASSERT_EQ(sltx::test::Moved(comm.ReadBytes(got + 1, 3, 100)), 3);
    EXPECT_EQ(Bytes(got, got + 4), (Bytes{0x41, 0xFF, 0x42, 0x43}));
}

TEST(Rfc2217Peer, WhatTheDeviceHeldIsDroppedAtTheOpenAndOnlyADirtyLineIsPurgedAtTheServer) {
    PeerBehaviour behaviour;
    behaviour.afterSettings = {0x06, 0x02, '0', '0'};   // a reply cut off by an earlier outage
    behaviour.purgeTakes = std::chrono::milliseconds(kServerPurgeMs);
    TelnetPeer peer(behaviour);
    CameraConnection comm;
    // The bytes the device held were dropped during the open, so the read below times out.
    ASSERT_EQ(comm.OpenDevice(peer.Name(), 9600).code, 0);
    uint8_t byte = 0;
    // The line is clean, so this purge must not send PURGE-DATA to the server.
    EXPECT_EQ(comm.Purge(sltx::proto::kPurgeBoth).code, 0);
    EXPECT_EQ(sltx::test::Moved(comm.ReadBytes(&byte, 1, 20)), -sltx::status::kTimeout);
    // Counts PURGE-DATA requests with value 1, the receive buffer at the server.
    const auto purgesSent = [&peer] {
        const auto commands = peer.Commands();
        return std::count(commands.begin(), commands.end(), std::pair<uint8_t, uint32_t>{kPurgeData, 1});
    };
    EXPECT_EQ(purgesSent(), 0);   // a clean line costs no round trip

    // Bytes nobody asked for: dropped here and at the server, and the next
    // exchange starts only once the server has purged.
    peer.SendRaw({'S', 'T', 'A', 'L', 'E'});
    // Gives the stale bytes time to reach the client, so this purge finds a dirty line.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = Clock::now();
    EXPECT_EQ(comm.Purge(sltx::proto::kPurgeBoth).code, 0);
    // The purge waited for the server's answer, which the peer holds back for kServerPurgeMs.
    EXPECT_GE(MsSince(start), kServerPurgeMs);
    EXPECT_EQ(purgesSent(), 1);
    // A byte sent after the purge still gets through; the purge dropped only what came before.
    peer.SendRaw({0x06});
    EXPECT_EQ(sltx::test::Moved(comm.ReadBytes(&byte, 1, 100)), 1);
    EXPECT_EQ(byte, 0x06);
}

TEST(Rfc2217Peer, AServerThatNeverAnswersPurgesIsWaitedForOnceAndBriefly) {
    PeerBehaviour behaviour;
    behaviour.answerPurge = false;
    TelnetPeer peer(behaviour);
    CameraConnection comm;
    ASSERT_EQ(comm.OpenDevice(peer.Name(), 9600).code, 0);
    for (int round = 0; round < 3; ++round) {
        peer.SendRaw({'S', 'T', 'A', 'L', 'E'});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = Clock::now();
        EXPECT_EQ(comm.Purge(sltx::proto::kPurgeBoth).code, 0);
        // The first unanswered purge is waited for at most kPurgeAnswerWaitMs plus slack; later
        // rounds take at most 50 ms, so the client stops waiting once the server has proved
        // silent.
        EXPECT_LE(MsSince(start), round == 0 ? sltx::Rfc2217Channel::kPurgeAnswerWaitMs + 200 : 50);
    }
    peer.SendRaw({0x06});
    uint8_t ack = 0;
    EXPECT_EQ(sltx::test::Moved(comm.ReadBytes(&ack, 1, 100)), 1);
    EXPECT_EQ(ack, 0x06);
}

TEST(Rfc2217Peer, AConnectionThatDropsIsALostChannelAtOnce) {
    PeerBehaviour behaviour;
    TelnetPeer peer(behaviour);
    CameraConnection comm;
    ASSERT_EQ(comm.OpenDevice(peer.Name(), 9600).code, 0);
    peer.CloseConnection();
    uint8_t byte = 0;
    auto start = Clock::now();
    // The failed read shows through Moved as -kIoError, well inside the 500 ms bound despite its
    // 1000 ms limit.
    EXPECT_EQ(sltx::test::Moved(comm.ReadBytes(&byte, 1, 1000)), -sltx::status::kIoError);
    EXPECT_LT(MsSince(start), 500);
    start = Clock::now();
    const uint8_t enq = 0x05;
    // A write on the dropped connection also fails at once, with code kIoError and no bytes moved.
    const sltx::Result<int32_t> written = comm.WriteBytes(&enq, 1, 1000);
    EXPECT_EQ(written.value, 0);
    EXPECT_EQ(written.Code(), sltx::status::kIoError);
    EXPECT_LT(MsSince(start), 500);
}

} // namespace
