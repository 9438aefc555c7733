// Transport half of CameraConnection: opening and closing the channel and moving
// byte blocks over a COM device, a serial port server or a grabber's serial port.

#include "comm/CameraConnection.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/Deadline.h"
#include "platform/ByteChannel.h"
#include "platform/ChannelAddress.h"
#include "platform/ChannelOpener.h"

namespace {

using sltx::Result;
using sltx::Status;

// Environment variable naming the device of COM<n>.
constexpr const char* kPortEnvPrefix = "SLTX_COM";
constexpr const char* kPortDevicePrefix = "/dev/ttyS";

// How long Purge lets the transmit queue drain before it gives up waiting.
constexpr uint32_t kDrainLimitMs = 1000;

// Status code of the first line-error flag present, in the camera tool's order.
struct FlagCode {
    uint32_t flag;
    int32_t code;
};
constexpr FlagCode kFlagOrder[] = {
    {sltx::commerr::kMode, sltx::status::kModeError},
    {sltx::commerr::kBreak, sltx::status::kBreak},
    {sltx::commerr::kFrame, sltx::status::kFraming},
    {sltx::commerr::kIoError, sltx::status::kIoError},
    {sltx::commerr::kOverrun, sltx::status::kOverrun},
    {sltx::commerr::kRxOver, sltx::status::kReceiveOverflow},
    {sltx::commerr::kRxParity, sltx::status::kParity},
    {sltx::commerr::kTxFull, sltx::status::kTransmitFull},
    {sltx::commerr::kDeviceNotSelected, sltx::status::kDeviceNotSelected},
    {sltx::commerr::kParallelTimeout, sltx::status::kParallelTimeout},
    {sltx::commerr::kOutOfPaper, sltx::status::kOutOfPaper},
};

uint32_t FlagsOf(const sltx::LineErrorCounts& counts) {
    uint32_t flags = 0;
    if (counts.frame > 0) flags |= sltx::commerr::kFrame;
    if (counts.parity > 0) flags |= sltx::commerr::kRxParity;
    if (counts.overrun > 0) flags |= sltx::commerr::kOverrun;
    if (counts.bufferOverrun > 0) flags |= sltx::commerr::kRxOver;
    if (counts.breaks > 0) flags |= sltx::commerr::kBreak;
    return flags;
}

} // namespace

CameraConnection::CameraConnection() = default;

CameraConnection::~CameraConnection() { Close(); }

int32_t CameraConnection::StatusFromCommErrors(uint32_t flags) {
    for (const FlagCode& entry : kFlagOrder) {
        if ((flags & entry.flag) != 0) {
            return entry.code;
        }
    }
    return sltx::status::kTimeout;
}

uint32_t CameraConnection::TakeLineErrorFlags(bool hungUp) {
    uint32_t flags = m_channel ? FlagsOf(m_channel->TakeLineErrors()) : 0;
    if (hungUp) {
        flags |= sltx::commerr::kIoError;
    }
    return flags;
}

std::string CameraConnection::DevicePathForPort(int32_t port, const PortPathResolver& resolver) {
    if (port <= 0) {
        return {};   // port 0 names no device
    }
    if (std::string fromEnv = PortPathFromEnvironment(port); !fromEnv.empty()) {
        return fromEnv;
    }
    if (resolver) {
        std::string resolved = resolver(port);
        if (!resolved.empty()) {
            return resolved;
        }
    }
    return kPortDevicePrefix + std::to_string(port - 1);
}

std::string CameraConnection::PortPathFromEnvironment(int32_t port) {
    const std::string variable = kPortEnvPrefix + std::to_string(port);
    const char* fromEnv = std::getenv(variable.c_str());
    return fromEnv != nullptr ? fromEnv : "";
}

Status CameraConnection::OpenPort(int32_t port, int32_t baud) {
    return OpenPort(port, baud, sltx::line::kByteSize8, sltx::line::kOneStopBit, sltx::line::kNoParity);
}

Status CameraConnection::OpenPort(int32_t port, int32_t baud, int32_t byteSize, int32_t stopBits, int32_t parity) {
    Close();
    if (static_cast<uint32_t>(port) > static_cast<uint32_t>(sltx::line::kHighestPort)) {
        return Status(sltx::status::kBadPortNumber);
    }
    m_port = port;
    return OpenLine(DevicePathForPort(port, m_resolver), {baud, byteSize, stopBits, parity});
}

Status CameraConnection::OpenDevice(const std::string& path, int32_t baud) {
    Close();
    return OpenLine(path, {baud, sltx::line::kByteSize8, sltx::line::kOneStopBit, sltx::line::kNoParity});
}

Status CameraConnection::OpenLine(const std::string& path, const sltx::LineSettings& settings) {
    sltx::ChannelOpenResult opened = sltx::OpenByteChannel(path, m_channelOptions);
    if (!opened.Opened()) {
        return Status(sltx::status::kCannotOpenPort, opened.cause);
    }
    m_channel = std::move(opened.channel);
    m_cameraLink = false;
    if (!m_channel->Configure(settings)) {
        // A port whose line settings did not take must not look open. A
        // server that closed the connection instead (its port is held by
        // another client) did not open the port.
        const int32_t code = m_channel->HasHungUp() ? sltx::status::kCannotOpenPort
                                                    : StatusFromCommErrors(TakeLineErrorFlags(false));
        m_channel.reset();
        return Status(code);
    }
    m_channel->RaiseModemLines();
    m_lineName = path;
    m_lineSettings = settings;
    m_lineLost = false;
    return Status();
}

void CameraConnection::MarkLineLost() {
    if (!m_channel) {
        return;
    }
    m_channel.reset();   // nothing to drain or discard on a dead line
    m_lineLost = true;
    m_lateAckPossible = false;   // the reopened line starts without answers of the old one
}

Status CameraConnection::ReopenLostLine() {
    if (!m_lineLost) {
        return Status();
    }
    Status result = OpenLine(m_lineName, m_lineSettings);
    if (result.Failed()) {
        m_lineLost = true;   // still lost: the next exchange tries again
    }
    return result;
}

CameraConnection::ExchangeScope::ExchangeScope(CameraConnection& connection) : m_connection(connection) {
    if (m_connection.m_exchangeDepth++ == 0) m_result = m_connection.ReopenLostLine();
}

CameraConnection::ExchangeScope::~ExchangeScope() { --m_connection.m_exchangeDepth; }

CameraLinkOpenResult CameraConnection::OpenCameraLink(const std::string& library) {
    CameraLinkOpenResult result;
    Close();
    // dlopen("") would hand back the program itself.
    if (library.empty()) {
        result.status = Status(sltx::status::kCannotOpenPort);
        return result;
    }
    sltx::ChannelOpenResult opened = sltx::OpenCameraLinkChannel(library);
    if (!opened.Opened()) {
        result.status = Status(sltx::status::kCannotOpenPort, opened.cause);
        result.boardNotOpened = opened.failure == sltx::ChannelOpenResult::Failure::BoardNotOpened;
        return result;
    }
    m_channel = std::move(opened.channel);
    m_cameraLink = true;
    m_lineName = library;
    return result;
}

void CameraConnection::Close() {
    m_lineLost = false;
    if (m_channel) {
        // The last ACK may still be on its way: let it leave, drop what came in.
        if (!m_cameraLink) {
            m_channel->DrainOutput(sltx::Deadline(kDrainLimitMs));
            m_channel->DiscardInput();
        }
        m_channel.reset();
    }
    m_cameraLink = false;
    m_lateAckPossible = false;   // a late answer of this line cannot reach the next one
}

void CameraConnection::Trace(bool sent, const uint8_t* bytes, size_t count) const {
    if (m_trace && count > 0) {
        m_trace(sent, bytes, count);
    }
}

Result<int32_t> CameraConnection::WriteBytes(const uint8_t* buffer, int32_t count, uint32_t msPerByte) {
    if (count <= 0 || buffer == nullptr) {
        return Status(sltx::status::kBadByteCount);
    }
    if (!m_channel) {
        // The rest of an exchange on a line that went away fails as the
        // first failing call did.
        return Status(m_lineLost ? StatusFromCommErrors(sltx::commerr::kIoError) : sltx::status::kPortNotOpen);
    }
    const sltx::Deadline deadline(m_channel->TransferWaitMs(static_cast<size_t>(count), msPerByte));
    const sltx::IoResult result = m_channel->Write(buffer, static_cast<size_t>(count), deadline);
    Trace(true, buffer, result.count);
    switch (result.end) {
    case sltx::IoResult::End::Complete:
        return {Status(), count};
    case sltx::IoResult::End::TimedOut:
        // Part of the block is on its way; the caller sees the short count.
        return {Status(StatusFromCommErrors(TakeLineErrorFlags(false))), static_cast<int32_t>(result.count)};
    case sltx::IoResult::End::HungUp:
    case sltx::IoResult::End::Failed:
        break;
    }
    m_channel->DiscardOutput();
    const Status failed(StatusFromCommErrors(TakeLineErrorFlags(result.end == sltx::IoResult::End::HungUp)));
    if (result.end == sltx::IoResult::End::HungUp) {
        MarkLineLost();
    }
    return {failed, 0};
}

Result<int32_t> CameraConnection::ReadBytes(uint8_t* buffer, int32_t count, uint32_t msPerByte) {
    if (count <= 0 || buffer == nullptr) {
        return Status(sltx::status::kBadByteCount);
    }
    if (!m_channel) {
        return Status(m_lineLost ? StatusFromCommErrors(sltx::commerr::kIoError) : sltx::status::kPortNotOpen);
    }
    const sltx::Deadline deadline(m_channel->TransferWaitMs(static_cast<size_t>(count), msPerByte));
    const sltx::IoResult result = m_channel->Read(buffer, static_cast<size_t>(count), deadline);
    Trace(false, buffer, result.count);
    if (result.end == sltx::IoResult::End::Complete) {
        return {Status(), count};
    }
    if (m_channel->DropsInputAfterFailedRead()) {
        m_channel->DiscardInput();
    }
    const Status failed(StatusFromCommErrors(TakeLineErrorFlags(result.end != sltx::IoResult::End::TimedOut)));
    // A silent local line whose device node has gone is an unplugged adapter
    // too. A network name has no node: a silent camera behind a server is
    // only silent, and its connection stays.
    if (result.end == sltx::IoResult::End::HungUp ||
        (result.end == sltx::IoResult::End::TimedOut && m_channel->DeviceGone())) {
        MarkLineLost();
    }
    return {failed, static_cast<int32_t>(result.count)};
}

Status CameraConnection::Purge(uint32_t flags) {
    if (!m_channel) {
        return Status(m_lineLost ? StatusFromCommErrors(sltx::commerr::kIoError) : sltx::status::kPortNotOpen);
    }
    if ((flags & sltx::proto::kPurgeTxClear) != 0) {
        // Let the previous exchange's last bytes (its final ACK) leave instead
        // of discarding them.
        m_channel->DrainOutput(sltx::Deadline(kDrainLimitMs));
    }
    if ((flags & sltx::proto::kPurgeRxClear) != 0 && !m_channel->DiscardInput()) {
        return Status(sltx::status::kPurgeFailed);
    }
    return Status();
}
