// Transport half of CameraConnection: opening and closing the channel and moving
// byte blocks over a COM device or the Camera Link serial port.

#include "comm/CameraConnection.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "comm/CameraLinkPort.h"
#include "platform/Deadline.h"
#include "platform/HostUi.h"
#include "platform/ByteChannel.h"
#include "platform/ChannelAddress.h"
#include "platform/ChannelOpener.h"
#include "res/StringTable.h"

namespace {

// "Board Open Error" box of a Camera Link board whose serial port does not open.
constexpr int kBoardOpenErrorText = 63000;
constexpr int kBoardOpenErrorCaption = 63001;

// Environment variable naming the device of COM<n>.
constexpr const char* kPortEnvPrefix = "SLTX_COM";
constexpr const char* kPortDevicePrefix = "/dev/ttyS";

// How long Purge lets the transmit queue drain before it gives up waiting.
constexpr uint32_t kDrainLimitMs = 1000;

std::mutex g_resolverMutex;
CameraConnection::PortPathResolver g_resolver;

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
    uint32_t flags = m_serialDevice ? FlagsOf(m_serialDevice->TakeLineErrors()) : 0;
    if (hungUp) {
        flags |= sltx::commerr::kIoError;
    }
    return flags;
}

std::string CameraConnection::DevicePathForPort(int32_t port) {
    if (port <= 0) {
        return {};   // port 0 names no device
    }
    if (std::string fromEnv = PortPathFromEnvironment(port); !fromEnv.empty()) {
        return fromEnv;
    }
    {
        std::lock_guard<std::mutex> lock(g_resolverMutex);
        if (g_resolver) {
            std::string resolved = g_resolver(port);
            if (!resolved.empty()) {
                return resolved;
            }
        }
    }
    return kPortDevicePrefix + std::to_string(port - 1);
}

std::string CameraConnection::PortPathFromEnvironment(int32_t port) {
    const std::string variable = kPortEnvPrefix + std::to_string(port);
    const char* fromEnv = std::getenv(variable.c_str());
    return fromEnv != nullptr ? fromEnv : "";
}

void CameraConnection::SetPortPathResolver(PortPathResolver resolver) {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

bool CameraConnection::IsPortOpen() const { return m_serialDevice != nullptr; }

bool CameraConnection::IsCameraLinkOpen() { return sltx::CameraLinkPort::IsOpen(); }

int32_t CameraConnection::OpenPort(int32_t port, int32_t baud) {
    return OpenPort(port, baud, sltx::line::kByteSize8, sltx::line::kOneStopBit, sltx::line::kNoParity);
}

int32_t CameraConnection::OpenPort(int32_t port, int32_t baud, int32_t byteSize, int32_t stopBits, int32_t parity) {
    Close();
    if (static_cast<uint32_t>(port) > static_cast<uint32_t>(sltx::line::kHighestPort)) {
        return SetStatus(sltx::status::kBadPortNumber);
    }
    m_port = port;
    return OpenLine(DevicePathForPort(port), {baud, byteSize, stopBits, parity});
}

int32_t CameraConnection::OpenDevice(const std::string& path, int32_t baud) {
    Close();
    return OpenLine(path, {baud, sltx::line::kByteSize8, sltx::line::kOneStopBit, sltx::line::kNoParity});
}

int32_t CameraConnection::OpenLine(const std::string& path, const sltx::LineSettings& settings) {
    std::unique_ptr<sltx::ByteChannel> device = sltx::OpenByteChannel(path);
    if (!device) {
        return SetStatus(sltx::status::kCannotOpenPort);
    }
    m_serialDevice = std::move(device);
    if (!m_serialDevice->Configure(settings)) {
        // A port whose line settings did not take must not look open. A
        // server that closed the connection instead (its port is held by
        // another client) did not open the port.
        const int32_t code = m_serialDevice->HasHungUp() ? sltx::status::kCannotOpenPort
                                                         : StatusFromCommErrors(TakeLineErrorFlags(false));
        m_serialDevice.reset();
        return SetStatus(code);
    }
    m_serialDevice->RaiseModemLines();
    m_lineName = path;
    m_lineSettings = settings;
    m_lineLost = false;
    return 0;
}

void CameraConnection::MarkLineLost() {
    if (!m_serialDevice) {
        return;
    }
    m_serialDevice.reset();   // nothing to drain or discard on a dead line
    m_lineLost = true;
    m_lateAckPossible = false;   // the reopened line starts without answers of the old one
}

int32_t CameraConnection::ReopenLostLine() {
    if (!m_lineLost) {
        return 0;
    }
    const int32_t result = OpenLine(m_lineName, m_lineSettings);
    if (result < 0) {
        m_lineLost = true;   // still lost: the next exchange tries again
    }
    return result;
}

CameraConnection::ExchangeScope::ExchangeScope(CameraConnection& connection) : m_connection(connection) {
    if (m_connection.m_exchangeDepth++ == 0 && !sltx::CameraLinkPort::IsOpen()) {
        m_result = m_connection.ReopenLostLine();
    }
}

CameraConnection::ExchangeScope::~ExchangeScope() { --m_connection.m_exchangeDepth; }

int32_t CameraConnection::OpenCameraLink(const std::string& library) {
    // dlopen("") would hand back the program itself.
    if (library.empty()) {
        return SetStatus(sltx::status::kCannotOpenPort);
    }
    // One Camera Link port per program: a new library replaces the old port.
    sltx::CameraLinkPort::Close();
    if (sltx::CameraLinkPort::Load(library) != sltx::CameraLinkPort::LoadResult::Loaded) {
        return SetStatus(sltx::status::kCannotOpenPort);
    }
    if (!sltx::CameraLinkPort::Init()) {
        sltx::GetHostUi().MessageBox(std::string(sltx::LoadString(kBoardOpenErrorText)),
                                     std::string(sltx::LoadString(kBoardOpenErrorCaption)), sltx::MsgIcon::Stop,
                                     sltx::MsgButtons::Ok, false);
    }
    return 0;
}

int32_t CameraConnection::Close() {
    m_lineLost = false;
    if (m_serialDevice) {
        // The last ACK may still be on its way: let it leave, drop what came in.
        m_serialDevice->DrainOutput(sltx::Deadline(kDrainLimitMs));
        m_serialDevice->DiscardInput();
        m_serialDevice.reset();
    }
    sltx::CameraLinkPort::Close();
    m_lateAckPossible = false;   // a late answer of this line cannot reach the next one
    return 0;
}

void CameraConnection::Trace(bool sent, const uint8_t* bytes, size_t count) const {
    if (m_trace && count > 0) {
        m_trace(sent, bytes, count);
    }
}

int32_t CameraConnection::WriteBytes(const uint8_t* buffer, int32_t count, uint32_t msPerByte) {
    if (count <= 0 || buffer == nullptr) {
        return SetStatus(sltx::status::kBadByteCount);
    }
    if (sltx::CameraLinkPort::IsOpen()) {
        // The library gets the per-byte figure as the time-out of the whole call.
        const uint32_t written =
            sltx::CameraLinkPort::Write(buffer, static_cast<uint32_t>(count), msPerByte);
        Trace(true, buffer, written);
        if (written < static_cast<uint32_t>(count)) {
            SetStatus(sltx::status::kTimeout);
        }
        return static_cast<int32_t>(written);
    }
    if (!m_serialDevice) {
        if (m_lineLost) {
            // The rest of an exchange on a line that went away fails as the
            // first failing call did.
            SetStatus(StatusFromCommErrors(sltx::commerr::kIoError));
            return 0;
        }
        return SetStatus(sltx::status::kPortNotOpen);
    }
    const sltx::Deadline deadline(static_cast<uint64_t>(count) * msPerByte);
    const sltx::IoResult result = m_serialDevice->Write(buffer, static_cast<size_t>(count), deadline);
    Trace(true, buffer, result.count);
    switch (result.end) {
    case sltx::IoResult::End::Complete:
        return count;
    case sltx::IoResult::End::TimedOut:
        // Part of the block is on its way; the caller sees the short count.
        SetStatus(StatusFromCommErrors(TakeLineErrorFlags(false)));
        return static_cast<int32_t>(result.count);
    case sltx::IoResult::End::HungUp:
    case sltx::IoResult::End::Failed:
        break;
    }
    m_serialDevice->DiscardOutput();
    SetStatus(StatusFromCommErrors(TakeLineErrorFlags(result.end == sltx::IoResult::End::HungUp)));
    if (result.end == sltx::IoResult::End::HungUp) {
        MarkLineLost();
    }
    return 0;
}

int32_t CameraConnection::ReadBytes(uint8_t* buffer, int32_t count, uint32_t msPerByte) {
    if (count <= 0 || buffer == nullptr) {
        return SetStatus(sltx::status::kBadByteCount);
    }
    if (sltx::CameraLinkPort::IsOpen()) {
        const uint32_t got = sltx::CameraLinkPort::Read(buffer, static_cast<uint32_t>(count), msPerByte);
        Trace(false, buffer, got);
        if (got < static_cast<uint32_t>(count)) {
            SetStatus(sltx::status::kTimeout);
        }
        return static_cast<int32_t>(got);
    }
    if (!m_serialDevice) {
        return SetStatus(m_lineLost ? StatusFromCommErrors(sltx::commerr::kIoError) : sltx::status::kPortNotOpen);
    }
    const sltx::Deadline deadline(static_cast<uint64_t>(count) * msPerByte);
    const sltx::IoResult result = m_serialDevice->Read(buffer, static_cast<size_t>(count), deadline);
    Trace(false, buffer, result.count);
    if (result.end == sltx::IoResult::End::Complete) {
        return count;
    }
    m_serialDevice->DiscardInput();
    const int32_t failed =
        SetStatus(StatusFromCommErrors(TakeLineErrorFlags(result.end != sltx::IoResult::End::TimedOut)));
    // A silent local line whose device node has gone is an unplugged adapter
    // too. A network name has no node: a silent camera behind a server is
    // only silent, and its connection stays.
    std::error_code ec;
    const bool nodeGone = !sltx::HasNetworkScheme(m_lineName) && !std::filesystem::exists(m_lineName, ec) && !ec;
    if (result.end == sltx::IoResult::End::HungUp || (result.end == sltx::IoResult::End::TimedOut && nodeGone)) {
        MarkLineLost();
    }
    return failed;
}

int32_t CameraConnection::Purge(uint32_t flags) {
    if (sltx::CameraLinkPort::IsOpen()) {
        if ((flags & sltx::proto::kPurgeRxClear) != 0) {
            sltx::CameraLinkPort::DrainInput();
        }
        return 0;
    }
    if (!m_serialDevice) {
        return SetStatus(m_lineLost ? StatusFromCommErrors(sltx::commerr::kIoError) : sltx::status::kPortNotOpen);
    }
    if ((flags & sltx::proto::kPurgeTxClear) != 0) {
        // Let the previous exchange's last bytes (its final ACK) leave instead
        // of discarding them.
        m_serialDevice->DrainOutput(sltx::Deadline(kDrainLimitMs));
    }
    if ((flags & sltx::proto::kPurgeRxClear) != 0 && !m_serialDevice->DiscardInput()) {
        return SetStatus(sltx::status::kPurgeFailed);
    }
    return 0;
}
