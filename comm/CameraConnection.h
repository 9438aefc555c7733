#pragma once
// The camera's serial control channel: byte transport over a COM port, a
// serial port server or a Camera Link serial library, and the camera's framed
// ASCII-hex protocol on top of it. Every call returns a typed result with the
// status code of what failed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "comm/CommStatus.h"
#include "comm/ProtocolTimeouts.h"
#include "platform/ByteChannel.h"
#include "platform/ChannelOpener.h"

// Control bytes of the protocol.
namespace sltx::ctl {
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kEnq = 0x05;
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
} // namespace sltx::ctl

namespace sltx::proto {
inline constexpr int kMaxPayload = 22;        // characters of one message payload
inline constexpr int kReplyLength = 10;       // STX, 6 data characters, ETX, 2 checksum digits
inline constexpr int kReplyDataLength = 6;
inline constexpr int kCommandLength = 14;     // register command payload
inline constexpr int kCommandBufferSize = 28;
inline constexpr uint8_t kModeFpga = 0x00;
inline constexpr uint8_t kModeEeprom = 0x01;
inline constexpr uint8_t kFixedByte = 0xFF;
inline constexpr uint32_t kPurgeTxClear = 0x0004;
inline constexpr uint32_t kPurgeRxClear = 0x0008;
inline constexpr uint32_t kPurgeBoth = kPurgeTxClear | kPurgeRxClear;
} // namespace sltx::proto

// Line-setting codes as the camera tool names them.
namespace sltx::line {
inline constexpr int32_t kByteSize8 = 8;
inline constexpr int32_t kOneStopBit = 0;
inline constexpr int32_t kOneAndHalfStopBits = 1;
inline constexpr int32_t kTwoStopBits = 2;
inline constexpr int32_t kNoParity = 0;
inline constexpr int32_t kOddParity = 1;
inline constexpr int32_t kEvenParity = 2;
inline constexpr int32_t kMarkParity = 3;
inline constexpr int32_t kSpaceParity = 4;
inline constexpr int32_t kHighestPort = 10;
} // namespace sltx::line

// Line-error flags as the port reports them.
namespace sltx::commerr {
inline constexpr uint32_t kRxOver = 0x0001;
inline constexpr uint32_t kOverrun = 0x0002;
inline constexpr uint32_t kRxParity = 0x0004;
inline constexpr uint32_t kFrame = 0x0008;
inline constexpr uint32_t kBreak = 0x0010;
inline constexpr uint32_t kTxFull = 0x0100;
inline constexpr uint32_t kParallelTimeout = 0x0200;
inline constexpr uint32_t kIoError = 0x0400;
inline constexpr uint32_t kDeviceNotSelected = 0x0800;
inline constexpr uint32_t kOutOfPaper = 0x1000;
inline constexpr uint32_t kMode = 0x8000;
} // namespace sltx::commerr

// How the open of a Camera Link port ended: status 4 when it failed, and
// whether the library loaded but the grabber's serial port did not open.
struct CameraLinkOpenResult {
    sltx::Status status;
    bool boardNotOpened = false;
};

class CameraConnection {
public:
    // Observer of every byte block moved: sent = true for PC to camera.
    using TraceSink = std::function<void(bool sent, const uint8_t* bytes, size_t count)>;
    // Maps a COM port number to a device path.
    using PortPathResolver = std::function<std::string(int32_t port)>;

    CameraConnection();
    ~CameraConnection();
    CameraConnection(const CameraConnection&) = delete;
    CameraConnection& operator=(const CameraConnection&) = delete;

    // --- transport -------------------------------------------------------
    sltx::Status OpenPort(int32_t port, int32_t baud, int32_t byteSize, int32_t stopBits, int32_t parity);
    sltx::Status OpenPort(int32_t port, int32_t baud);
    // Opens a serial device by path, or a shared port by rfc2217://HOST:PORT
    // or tcp://HOST:PORT (command-line tool, tests); 8N1.
    sltx::Status OpenDevice(const std::string& path, int32_t baud);
    // The grabber's first serial port through its Camera Link serial library;
    // replaces whatever channel was open.
    CameraLinkOpenResult OpenCameraLink(const std::string& library);
    void Close();
    // Bytes moved in value; a short or failed transfer has the code of why.
    sltx::Result<int32_t> WriteBytes(const uint8_t* buffer, int32_t count, uint32_t msPerByte);
    sltx::Result<int32_t> ReadBytes(uint8_t* buffer, int32_t count, uint32_t msPerByte);
    sltx::Status Purge(uint32_t flags);
    static int32_t StatusFromCommErrors(uint32_t flags);

    bool IsOpen() const { return m_channel != nullptr; }
    bool IsPortOpen() const { return m_channel != nullptr && !m_cameraLink; }   // a COM channel
    bool IsCameraLinkOpen() const { return m_channel != nullptr && m_cameraLink; }
    // The device went away (hang-up, EIO, node gone) and has been closed; the
    // next exchange first opens the same device name with the same line
    // settings again. Close() and a new open forget the lost line.
    bool IsLineLost() const { return m_lineLost; }
    // The device name of the last successful open, e.g. a by-id link.
    const std::string& LineName() const { return m_lineName; }
    // The COM port number of the last OpenPort (0 for none).
    int32_t Port() const { return m_port; }

    // COM port number to device path: SLTX_COM<n> from the environment, else
    // the resolver (the desktop program's settings), else /dev/ttyS<n-1>.
    static std::string DevicePathForPort(int32_t port, const PortPathResolver& resolver = {});
    // SLTX_COM<n> from the environment, empty when it is not set; it wins
    // over any stored mapping.
    static std::string PortPathFromEnvironment(int32_t port);
    // The resolver OpenPort uses.
    void SetPortPathResolver(PortPathResolver resolver) { m_resolver = std::move(resolver); }
    const PortPathResolver& PortResolver() const { return m_resolver; }

    // --- protocol --------------------------------------------------------
    sltx::Status SendFrame(std::string_view payload);
    // The reply's 6 data characters.
    sltx::Result<std::string> SendAndReceive(std::string_view payload);
    sltx::Status WaitAck(uint32_t timeoutMs);
    sltx::Status WriteRegister(uint8_t mode, uint8_t fixed, uint8_t area, uint8_t address, int32_t minimum,
                         int32_t maximum, int32_t value);
    sltx::Result<int32_t> ReadRegister(uint8_t mode, uint8_t fixed, uint8_t area, uint8_t address, int32_t minimum,
                                 int32_t maximum);
    static void BuildCommand(char* out, uint8_t mode, uint8_t fixed, uint8_t area, uint8_t address,
                             int32_t minimum, int32_t maximum, int32_t value);
    static int32_t OrderValueBytes(int32_t area, int32_t minimum, int32_t maximum, int32_t value);
    static sltx::Status CheckReply(const uint8_t* reply, int32_t length);
    static uint8_t Checksum(const uint8_t* bytes, int32_t count);
    static int32_t ParseHex(const char* chars, int32_t count);

    void SetTimeouts(const sltx::ProtocolTimeouts& timeouts) { m_protocolTimeouts = timeouts; }
    const sltx::ProtocolTimeouts& Timeouts() const { return m_protocolTimeouts; }
    void SetTrace(TraceSink sink) { m_trace = std::move(sink); }
    // What channel opens need beyond the name (the TLS settings).
    void SetChannelOptions(const sltx::ChannelOptions& options) { m_channelOptions = options; }

protected:
    // Opens and configures a COM channel (a device path or a network name);
    // closes it again when the settings do not take.
    sltx::Status OpenLine(const std::string& path, const sltx::LineSettings& settings);
    // Closes a device that went away at once (a held descriptor would keep
    // its node busy, and a replugged adapter would come back under another
    // name) and remembers to open it again at the next exchange.
    void MarkLineLost();
    // Opens the lost line again.
    sltx::Status ReopenLostLine();

    // Marks one camera exchange. The outermost one opens a lost line again
    // first; retries inside it never do, so a failing exchange reports its
    // own error.
    class ExchangeScope {
    public:
        explicit ExchangeScope(CameraConnection& connection);
        ~ExchangeScope();
        ExchangeScope(const ExchangeScope&) = delete;
        ExchangeScope& operator=(const ExchangeScope&) = delete;
        // Why the lost line could not be opened again (Ok when it needed none or opened).
        const sltx::Status& Reopened() const { return m_result; }

    private:
        CameraConnection& m_connection;
        sltx::Status m_result;
    };
    // Line-error flags since the last query; hungUp adds the I/O-error flag.
    uint32_t TakeLineErrorFlags(bool hungUp);
    void Trace(bool sent, const uint8_t* bytes, size_t count) const;
    // Reads and drops bytes until a reply's STX; fails when the reply
    // time-out passed or a read failed.
    sltx::Status WaitForReplyStart();
    // After a wait for an ACK ended with no answer (in this exchange's ENQ
    // handshake, or in an exchange that gave up): drops, for one ACK wait, an
    // ACK that answers late, so that it cannot pass for a later step's ACK.
    void DropLateAcks();
    // Marks a late ACK as possible when a wait ended without any byte.
    void NoteUnanswered(const sltx::Status& attempt);
    // Receives the reply the camera repeats after the last NAK of a message
    // attempt and drops it, so that it cannot meet the next attempt's ENQ.
    void DropRepeatedReply();
    // A transfer of exactly count bytes, or the code of why not.
    sltx::Status WriteExactly(const uint8_t* buffer, int32_t count, uint32_t msPerByte);

    // The channel: a local serial device, a serial port server or a grabber's port.
    std::unique_ptr<sltx::ByteChannel> m_channel;
    bool m_cameraLink = false;
    int32_t m_port = 0;
    PortPathResolver m_resolver;
    sltx::ProtocolTimeouts m_protocolTimeouts;
    bool m_lateAckPossible = false;   // an ACK wait ended unanswered; the answer may still come
    TraceSink m_trace;
    sltx::ChannelOptions m_channelOptions;
    std::string m_lineName;             // device name of the last successful open
    sltx::LineSettings m_lineSettings;  // and its line settings
    bool m_lineLost = false;
    int m_exchangeDepth = 0;
};
