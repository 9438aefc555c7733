/*
 * Holds the state every sltxctl command shares: the global options, one CameraSession, whether its
 * channel is open and whether a progress line is on screen. OpenChannel opens the connection on
 * its first call; when no channel option was given it falls back to SLTX_DEVICE or the desktop's
 * stored COM port. Before opening, it applies the scaled time-outs, tracing and TLS options. The
 * static helpers print to stderr and return exit codes, and they parse integers and register
 * indices; the destructor clears any progress line and then closes the connection.
 */
#include "cli/CliContext.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "res/StringIds.h"
#include "res/StringTable.h"

#include "camera/RegisterIndex.h"
#include "camera/RegisterTable.h"
#include "cli/DesktopPortSettings.h"
#include "cli/RegisterNames.h"
#include "platform/ChannelAddress.h"
#include "cli/TlsOptions.h"

namespace sltx::cli {
namespace {

// Bytes from blank to '~' appear as themselves in the trace's text column; all others appear as
// '.'.
constexpr int kHexBase = 16;
constexpr int kDecimalBase = 10;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;

// Every time-out divided by the divisor from the environment (at least 1 ms).
ProtocolTimeouts ScaledTimeouts(ProtocolTimeouts t) {
    const char* text = std::getenv(kTimeoutDivisorVariable);
    int32_t divisor = 0;
    // A missing, unparseable, zero, negative or 1 divisor leaves every time-out unchanged.
    if (text == nullptr || !CliContext::ParseInt(text, divisor) || divisor <= 1) return t;
    // Integer division can reach 0, so each result is raised to at least 1: a 250 ms time-out with
    // divisor 1000 becomes 0 and then 1.
    const auto scale = [divisor](uint32_t& ms) { ms = std::max<uint32_t>(1, ms / static_cast<uint32_t>(divisor)); };
    scale(t.writeMsPerByte);
    scale(t.ackAfterEnqMs);
    scale(t.ackAfterFrameMs);
    scale(t.replyStxMs);
    scale(t.replyMsPerByte);
    return t;
}

// "  12.345678 ->  05 |.|": seconds since the first traced block, direction
// (-> to the camera, <- from it), the bytes in hex and as text.
void TraceBytes(bool sent, const uint8_t* bytes, size_t count) {
    // A function-local static is set on the first call only, so the first traced block shows about
    // 0 seconds.
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string hex;
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // Room for one blank, two hex digits and the terminating NUL.
        char pair[4];
        std::snprintf(pair, sizeof pair, " %02X", bytes[i]);
        hex += pair;
        text += (bytes[i] >= kFirstPrintable && bytes[i] <= kLastPrintable) ? static_cast<char>(bytes[i]) : '.';
    }
    std::fprintf(stderr, "%11.6f %s%s |%s|\n", elapsed, sent ? "->" : "<-", hex.c_str(), text.c_str());
}

} // namespace

CliContext::CliContext(GlobalOptions options) : m_options(std::move(options)) {}

CliContext::~CliContext() {
    // The progress line is cleared first, so that later messages do not start in the middle of it.
    EndRowProgress();
    // Close before main returns: a Camera Link library's own static objects
    // may be gone once static destruction starts.
    m_session.Connection().Close();
}

bool CliContext::ResolveDefaultChannel() {
    // A non-empty SLTX_DEVICE wins over the desktop settings; an empty value counts as unset.
    if (const char* device = std::getenv(kDeviceVariable); device != nullptr && device[0] != '\0') {
        m_options.channel = ChannelKind::Device;
        m_options.device = device;
        return true;
    }
    const DesktopPortSettings desktop = DesktopPortSettings::Load();
    // A stored COM number is taken only when it maps to a device path.
    if (desktop.ComPort() > 0 && !desktop.PortPath(desktop.ComPort()).empty()) {
        m_options.channel = ChannelKind::Port;
        m_options.port = desktop.ComPort();
        return true;
    }
    UsageError(std::string("no port named. Name the camera's port with --device PATH (e.g. /dev/ttyUSB0; "
                           "'sltxctl ports' lists them), --port N, --camera-link LIB, or the variable ") +
               kDeviceVariable);
    return false;
}

int CliContext::OpenChannel() {
    // Later calls return 0 without reopening, so any command may call this before each use of the
    // camera.
    if (m_opened) return kExitOk;
    if (m_options.channel == ChannelKind::None && !ResolveDefaultChannel()) return kExitUsage;
    CameraConnection& connection = m_session.Connection();
    // --port N: after SLTX_COM<N>, the device the desktop program stores for COM N.
    connection.SetPortPathResolver([](int32_t port) { return DesktopPortSettings::Load().PortPath(port); });
    connection.SetTimeouts(Timeouts());
    if (m_options.trace) connection.SetTrace(TraceBytes);
    if (m_options.channelOptions.tlsInsecure) std::fputs(TlsInsecureWarning(), stderr);
    connection.SetChannelOptions(m_options.channelOptions);
    Status opened;
    switch (m_options.channel) {
    // None shares the numbered-port path.
    case ChannelKind::None:
    case ChannelKind::Port:
        opened = connection.OpenPort(m_options.port, m_options.baud);
        break;
    case ChannelKind::Device:
        opened = connection.OpenDevice(m_options.device, m_options.baud);
        break;
    case ChannelKind::CameraLink: {
        const CameraLinkOpenResult result = connection.OpenCameraLink(m_options.library);
        if (result.boardNotOpened) {
            // The library loaded but the grabber's serial port did not open.
            std::fprintf(stderr, "%s\n", LoadString(str::kBoardOpenError).data());
        }
        opened = result.status;
        break;
    }
    }
    // m_opened stays false on failure, so a later call tries to open again.
    if (opened.Failed()) return CameraFailure(opened);
    m_opened = true;
    return kExitOk;
}

ProtocolTimeouts CliContext::Timeouts() { return ScaledTimeouts(ProtocolTimeouts{}); }

int CliContext::CameraFailure(const Status& status) {
    std::fprintf(stderr, "%s\n", status.Message().c_str());
    if (!status.cause.empty()) std::fprintf(stderr, "%s\n", status.cause.c_str());
    // Every failing path has a specific code; never report a failure as success.
    return status.code > status::kOk && status.code <= status::kHighest ? status.code : status::kSoftwareError;
}

int CliContext::UsageError(const std::string& text) {
    std::fprintf(stderr, "sltxctl: %s\nTry 'sltxctl --help'.\n", text.c_str());
    return kExitUsage;
}

int CliContext::Fail(int code, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return code;
}

bool CliContext::ParseInt(const std::string& text, int32_t& value) {
    if (text.empty()) return false;
    // "0x" alone is not taken as hex: it is parsed as decimal, strtoll stops at 'x', and the check
    // below rejects it.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* begin = text.c_str() + (hex ? 2 : 0);
    // The checks reject '+' and leading blanks, which strtoll would accept, and "0x-5", which
    // strtoll would read as negative hex.
    if (*begin == '+' || std::isspace(static_cast<unsigned char>(*begin)) || (hex && *begin == '-')) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(begin, &end, hex ? kHexBase : kDecimalBase);
    // The check catches overflow, trailing characters and values beyond int32_t: "0xFFFFFFFF" is
    // 4294967295 and is refused, so hex cannot give negative values.
    if (errno != 0 || end == begin || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool CliContext::ParseIndex(const std::string& text, int& index, std::string& error) {
    int32_t v = 0;
    // Any text that parses as a number is taken as an index, never as a name.
    if (!ParseInt(text, v)) return FindRegisterByName(text, index, error);
    // The upper bound is reg::kReserved, not kCount.
    if (v < 0 || v >= reg::kReserved) {
        error = "register index " + text + " is outside 0 to " + std::to_string(reg::kReserved - 1);
        return false;
    }
    index = v;
    return true;
}

bool CliContext::ParseArgs(std::string_view command, const std::vector<std::string>& args,
                           std::span<const AcceptedOption> accepted, ParsedOptions& out) {
    std::string error;
    if (OptionParser::Parse(args, accepted, out, error)) return true;
    UsageError(std::string(command) + ": " + error);
    return false;
}

CameraSession::RowProgress CliContext::RowProgress(const std::string& verb) {
    // Without a terminal, the function returns an empty callback and m_progressShown stays false,
    // so EndRowProgress prints nothing.
    if (!::isatty(STDERR_FILENO)) return {};
    m_progressShown = true;
    // "\r\033[K" moves the cursor to the start of the line and clears it, so each row overwrites
    // the one before; verb is captured by value and outlives this call.
    return [verb](int index, int n, int total) {
        std::fprintf(stderr, "\r\033[K%s %d/%d: register %d, %s", verb.c_str(), n, total, index,
                     GetRegisterName(index).c_str());
        std::fflush(stderr);
    };
}

void CliContext::EndRowProgress() {
    // The line is cleared at most once for each progress run.
    if (!m_progressShown) return;
    m_progressShown = false;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
}

} // namespace sltx::cli
