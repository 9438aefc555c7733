/*
 * Opens a tty serial port for exclusive use, sets raw line settings, and moves bytes with
 * non-blocking reads and writes bounded by a Deadline through poll. Open takes an advisory lock
 * and sets TIOCEXCL, then asks for low latency. Configure checks each setting against termios and
 * reads the result back to confirm it. The destructor restores the latency flag, drops exclusivity
 * and closes. Line errors are reported as differences of the kernel's interrupt counters. The
 * baseline for those differences is reset at open and after every successful Configure, so counts
 * cover only the current settings.
 */
#include "platform/SerialDevice.h"



#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

namespace sltx {
namespace {

struct BaudEntry {
    int32_t baud;
    speed_t speed;
};

// Only these standard rates are accepted. Any other baud, such as 250000, makes Configure return
// false.
constexpr std::array<BaudEntry, 14> kBaudRates = {{
    {110, B110}, {300, B300}, {600, B600}, {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800}, {921600, B921600},
}};

// Stop-bit and parity codes of LineSettings.
constexpr int32_t kOneStopBit = 0;
// Code 1 (one and a half stop bits) has no constant here, because StopFlagsFor rejects it.
constexpr int32_t kTwoStopBits = 2;
constexpr int32_t kNoParity = 0;
constexpr int32_t kOddParity = 1;
constexpr int32_t kEvenParity = 2;
constexpr int32_t kMarkParity = 3;
constexpr int32_t kSpaceParity = 4;

// Sleep between looks at the transmit queue while it drains.
constexpr auto kDrainPollInterval = std::chrono::milliseconds(1);

// Linear search over the table. On false, *speed is left untouched.
bool SpeedFor(int32_t baud, speed_t* speed) {
    for (const BaudEntry& e : kBaudRates) {
        if (e.baud == baud) {
            *speed = e.speed;
            return true;
        }
    }
    return false;
}

bool SizeFlagFor(int32_t byteSize, tcflag_t* flag) {
    switch (byteSize) {
    case 5: *flag = CS5; return true;
    case 6: *flag = CS6; return true;
    case 7: *flag = CS7; return true;
    case 8: *flag = CS8; return true;
    default: return false;
    }
}

// CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), without it always 0
// (space).
bool ParityFlagsFor(int32_t parity, tcflag_t* flags) {
    switch (parity) {
    case kNoParity: *flags = 0; return true;
    case kOddParity: *flags = PARENB | PARODD; return true;
    case kEvenParity: *flags = PARENB; return true;
    case kMarkParity: *flags = PARENB | PARODD | CMSPAR; return true;
    case kSpaceParity: *flags = PARENB | CMSPAR; return true;
    default: return false;
    }
}

bool StopFlagsFor(int32_t stopBits, tcflag_t* flags) {
    switch (stopBits) {
    case kOneStopBit: *flags = 0; return true;
    case kTwoStopBits: *flags = CSTOPB; return true;
    default: return false;   // termios has no 1.5 stop bits
    }
}

// ENXIO counts as a missing device here, even though IsHangupErrno treats the same code as a
// hang-up during I/O.
SerialOpenFailure::Kind KindOfOpenErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO: return SerialOpenFailure::Kind::Missing;
    case EACCES:
    case EPERM: return SerialOpenFailure::Kind::Permission;
    case EBUSY: return SerialOpenFailure::Kind::Busy;
    case EISDIR:
    case ENOTDIR: return SerialOpenFailure::Kind::NotTerminal;
    default: return SerialOpenFailure::Kind::Other;
    }
}

// These codes after a successful open mean the device went away under the descriptor, so they are
// reported as HungUp rather than Failed.
bool IsHangupErrno(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

} // namespace

// Maps the detailed failure onto the coarse OpenError. Missing, Permission, NotTerminal and Other
// all become CannotOpen. A null error pointer skips the mapping.
std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& path, OpenError* error) {
    SerialOpenFailure failure;
    std::unique_ptr<SerialDevice> device = Open(path, failure);
    if (error != nullptr) {
        switch (failure.kind) {
        case SerialOpenFailure::Kind::None: *error = OpenError::None; break;
        case SerialOpenFailure::Kind::Busy: *error = OpenError::Held; break;
        case SerialOpenFailure::Kind::NoHardware: *error = OpenError::NoSuchPort; break;
        default: *error = OpenError::CannotOpen; break;
        }
    }
    return device;
}

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& path, SerialOpenFailure& failure) {
    using Kind = SerialOpenFailure::Kind;
    // Reset first, so a successful open leaves the kind None.
    failure = SerialOpenFailure{};
    const auto fail = [&](Kind kind, int systemError) {
        failure = ExplainSerialOpenFailure(path, kind, systemError);
        return nullptr;
    };
    // An empty path is reported as missing without calling open.
    if (path.empty()) return fail(Kind::Missing, ENOENT);
    // O_NONBLOCK: a plain open would wait for carrier detect on a 3-wire cable.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(KindOfOpenErrno(errno), errno);
    if (!isatty(fd)) {
        // isatty sets errno on failure, so it is saved before close can overwrite it.
        const int notTerminal = errno;
        ::close(fd);
        return fail(Kind::NotTerminal, notTerminal);
    }
    // TIOCEXCL does not stop root, so the lock is what really holds the port.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // Busy is reported with EBUSY whatever errno flock left.
        return fail(Kind::Busy, EBUSY);
    }
    // A /dev/ttyS* node without hardware behind it opens and then fails.
    serial_struct info{};
    // Only an explicit PORT_UNKNOWN rejects the port. A driver that refuses TIOCGSERIAL, such as a
    // pseudo-terminal, is accepted.
    if (ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN) {
        ::close(fd);
        return fail(Kind::NoHardware, 0);
    }
    // Makes later opens of the tty by other non-root processes fail with EBUSY; the result is not
    // checked.
    ioctl(fd, TIOCEXCL);
    std::unique_ptr<SerialDevice> device(new SerialDevice(fd, path));
    // USB adapters otherwise hold received bytes for their latency timer,
    // and every exchange waits for the camera three times.
    device->m_lowLatency.Apply(LowLatencyMode::ForDescriptor(fd));
    // The counters may already hold errors from earlier users, and the baseline keeps them out of
    // the first TakeLineErrors.
    device->ResetErrorBaseline();
    return device;
}

// A descriptor below zero means there is nothing to undo. Otherwise the latency flag is restored
// while the descriptor is still open, before it is closed.
SerialDevice::~SerialDevice() {
    if (m_fd >= 0) {
        m_lowLatency.Restore(LowLatencyMode::ForDescriptor(m_fd));
        ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
}

bool SerialDevice::Configure(const LineSettings& settings) {
    speed_t speed = 0;
    tcflag_t sizeFlag = 0;
    tcflag_t parityFlags = 0;
    tcflag_t stopFlags = 0;
    if (!SpeedFor(settings.baud, &speed) || !SizeFlagFor(settings.byteSize, &sizeFlag) ||
        !ParityFlagsFor(settings.parity, &parityFlags) || !StopFlagsFor(settings.stopBits, &stopFlags)) {
        return false;
    }
    termios wanted{};
    // Starts from the current attributes so that fields not set below keep their values.
    if (tcgetattr(m_fd, &wanted) != 0) {
        return false;
    }
    // Raw mode: cooked settings would swallow ETX (VINTR) and NAK (VKILL).
    cfmakeraw(&wanted);
    // Reads return at once and every wait is done by poll against the Deadline, never by the
    // driver.
    wanted.c_cc[VMIN] = 0;
    wanted.c_cc[VTIME] = 0;
    // No hardware flow control. HUPCL is cleared so closing does not drop the modem lines, and
    // CLOCAL makes the port ignore carrier detect.
    wanted.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    wanted.c_cflag |= sizeFlag | parityFlags | stopFlags | CLOCAL | CREAD;
    // Software flow control is off so that XON and XOFF bytes pass as data. Parity checking
    // (INPCK) is on only when parity is used. With IGNPAR and PARMRK cleared, bad bytes are
    // neither skipped nor marked.
    wanted.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    if (settings.parity != kNoParity) {
        wanted.c_iflag |= INPCK;
    }
    // The same speed is set for both directions.
    if (cfsetispeed(&wanted, speed) != 0 || cfsetospeed(&wanted, speed) != 0) {
        return false;
    }
    if (tcsetattr(m_fd, TCSANOW, &wanted) != 0) {
        return false;
    }
    // tcsetattr succeeds when only part of the request was applied.
    termios applied{};
    if (tcgetattr(m_fd, &applied) != 0) {
        return false;
    }
    // HUPCL is left out of the comparison. The input and local masks check that the raw-mode bits
    // cfmakeraw cleared stayed cleared.
    const tcflag_t cMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CLOCAL | CREAD;
    const tcflag_t iMask = IXON | IXOFF | IXANY | INPCK | ICRNL | INLCR | IGNCR | ISTRIP;
    const tcflag_t lMask = ICANON | ECHO | ISIG | IEXTEN;
    const bool same = (applied.c_cflag & cMask) == (wanted.c_cflag & cMask) &&
                      (applied.c_iflag & iMask) == (wanted.c_iflag & iMask) &&
                      (applied.c_lflag & lMask) == (wanted.c_lflag & lMask) &&
                      (applied.c_oflag & OPOST) == (wanted.c_oflag & OPOST) &&
                      applied.c_cc[VMIN] == wanted.c_cc[VMIN] && applied.c_cc[VTIME] == wanted.c_cc[VTIME] &&
                      cfgetispeed(&applied) == speed && cfgetospeed(&applied) == speed;
    // A refused or partial setting leaves the error baseline as it was.
    if (same) {
        ResetErrorBaseline();
    }
    return same;
}

void SerialDevice::RaiseModemLines() {
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(m_fd, TIOCMBIS, &lines);   // a pseudo-terminal has no modem lines
}

IoResult SerialDevice::Write(const uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    // Loops until every byte is written. EINTR retries at once, EAGAIN waits for POLLOUT, and the
    // count of bytes already written is kept on every early return.
    while (result.count < count) {
        const ssize_t n = ::write(m_fd, buffer + result.count, count - result.count);
        if (n > 0) {
            result.count += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            result.end = IsHangupErrno(errno) ? IoResult::End::HungUp : IoResult::End::Failed;
            return result;
        }
        const int remaining = deadline.RemainingMs();
        // With no time left, the result is TimedOut with a partial count.
        if (remaining == 0) {
            result.end = IoResult::End::TimedOut;
            return result;
        }
        pollfd p{m_fd, POLLOUT, 0};
        const int r = poll(&p, 1, remaining);
        // An interrupted poll goes round the loop again and tries the write.
        if (r < 0 && errno != EINTR) {
            result.end = IoResult::End::Failed;
            return result;
        }
        // An error flag together with POLLOUT is not treated as a hang-up; the next write reports
        // its own error instead.
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (p.revents & POLLOUT) == 0) {
            result.end = IoResult::End::HungUp;
            return result;
        }
    }
    return result;
}

IoResult SerialDevice::Read(uint8_t* buffer, size_t count, const Deadline& deadline) {
    IoResult result;
    // A hang-up seen in poll is reported only after one more read has taken in whatever is still
    // queued.
    bool hangupSeen = false;
    while (result.count < count) {
        // With VMIN = VTIME = 0 a read returns 0 at once when nothing is there.
        const ssize_t n = ::read(m_fd, buffer + result.count, count - result.count);
        if (n > 0) {
            result.count += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            result.end = IsHangupErrno(errno) ? IoResult::End::HungUp : IoResult::End::Failed;
            return result;
        }
        // Reached only after a read returned nothing, so nothing queued is lost.
        if (hangupSeen) {
            result.end = IoResult::End::HungUp;
            return result;
        }
        const int remaining = deadline.RemainingMs();
        if (remaining == 0) {
            result.end = IoResult::End::TimedOut;
            return result;
        }
        pollfd p{m_fd, POLLIN, 0};
        // A poll that times out (r == 0) loops back. The next pass reads once more and then stops
        // with TimedOut.
        const int r = poll(&p, 1, remaining);
        if (r < 0 && errno != EINTR) {
            result.end = IoResult::End::Failed;
            return result;
        }
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            hangupSeen = true;   // read once more for what is still queued, then stop
        }
    }
    return result;
}

// True only when the path certainly no longer exists. An error while checking gives false.
bool SerialDevice::DeviceGone() const {
    std::error_code ec;
    return !std::filesystem::exists(m_path, ec) && !ec;
}

bool SerialDevice::DiscardInput() { return tcflush(m_fd, TCIFLUSH) == 0; }

bool SerialDevice::DiscardOutput() { return tcflush(m_fd, TCOFLUSH) == 0; }

void SerialDevice::DrainOutput(const Deadline& deadline) {
    for (;;) {
        int queued = 0;
        // Polls the transmit queue every millisecond and, unlike tcdrain, cannot wait past the
        // deadline. It also stops silently when the ioctl fails or the queue is empty.
        if (ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0 || deadline.Expired()) {
            return;
        }
        std::this_thread::sleep_for(kDrainPollInterval);
    }
}

LineErrorCounts SerialDevice::TakeLineErrors() {
    LineErrorCounts delta;
    // Once the counters ioctl has failed, it is never tried again for this device and every result
    // is zero.
    if (!m_hasCounters) {
        return delta;
    }
    serial_icounter_struct counters{};
    if (ioctl(m_fd, TIOCGICOUNT, &counters) != 0) {
        m_hasCounters = false;   // pseudo-terminals and many USB adapters
        return delta;
    }
    LineErrorCounts now;
    now.frame = counters.frame;
    now.parity = counters.parity;
    now.overrun = counters.overrun;
    now.bufferOverrun = counters.buf_overrun;
    now.breaks = counters.brk;
    // The difference is taken from the last baseline, which then moves forward: baseline frame 3
    // and now 5 give 2, and the next call starts from 5.
    delta.frame = now.frame - m_baseline.frame;
    delta.parity = now.parity - m_baseline.parity;
    delta.overrun = now.overrun - m_baseline.overrun;
    delta.bufferOverrun = now.bufferOverrun - m_baseline.bufferOverrun;
    delta.breaks = now.breaks - m_baseline.breaks;
    m_baseline = now;
    return delta;
}

// Zeroing the baseline and then taking once, while discarding the result, leaves the current
// counters as the new baseline. Without counters the baseline stays zero.
void SerialDevice::ResetErrorBaseline() {
    m_baseline = {};
    TakeLineErrors();
}

} // namespace sltx
