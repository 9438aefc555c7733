#include "panel/AdjustLog.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "camera/CameraInfo.h"
#include "camera/RegisterIndex.h"

namespace sltx::panel {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr mode_t kFileMode = 0644;
constexpr int kBitsPerCharacter = 8;
constexpr int32_t kByteMask = 0xFF;

// Registers read back for the record.
constexpr int kFirstModelRegister = 56;
constexpr int kModelRegisterCount = 8;
constexpr int kFirstSerialRegister = 64;
constexpr int kSerialRegisterCount = 4;

// Shift_JIS bytes of the five column titles, 47 bytes, then CR LF.
constexpr char kHeader[] =
    "\x93\xFA\x8E\x9E\x2C\x8B\x40\x8E\xED\x96\xBC\x2C\x83\x56\x83\x8A\x83\x41\x83\x8B\x4E\x6F\x2E\x2C\x83\x51"
    "\x83\x43\x83\x93\x92\xB2\x90\xAE\x2C\x83\x75\x83\x89\x83\x62\x83\x4E\x92\xB2\x90\xAE\r\n";

template <typename... Args>
std::string Printf(const char* format, Args... args) {
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    return n < 0 ? std::string{} : std::string(buffer);
}

char LowByte(int32_t v) { return static_cast<char>(v & kByteMask); }
char HighByte(int32_t v) { return static_cast<char>((v >> kBitsPerCharacter) & kByteMask); }

// Model name: registers 56 to 63 read one by one until the name ends (a zero
// low byte, or a zero high byte after its low byte), so a short name reads
// fewer registers; then decoded from the stored values.
std::string ReadBackModelName(AdjustLogCamera& camera) {
    for (int i = 0; i < kModelRegisterCount; ++i) {
        const int index = kFirstModelRegister + i;
        camera.Receive(index);
        const int32_t v = camera.Value(index);
        if (LowByte(v) == 0 || HighByte(v) == 0) break;
    }
    return sltx::DecodeCameraInfo([&camera](int index) { return camera.Value(index); }).modelName;
}

// Serial number: low then high byte of registers 64 to 66, the low byte of
// 67 and its high byte only for eight-character numbers. Each register's pair
// is cut at its first zero byte on its own, so a register left empty does not
// hide the characters of the registers after it. All four registers are read.
std::string ReadBackSerialNumber(AdjustLogCamera& camera, bool eightDigits) {
    std::string text;
    for (int i = 0; i < kSerialRegisterCount; ++i) {
        const int index = kFirstSerialRegister + i;
        camera.Receive(index);
        const int32_t v = camera.Value(index);
        const bool lastRegister = i + 1 == kSerialRegisterCount;
        if (LowByte(v) == 0) continue;
        text.push_back(LowByte(v));
        if ((!lastRegister || eightDigits) && HighByte(v) != 0) text.push_back(HighByte(v));
    }
    return text;
}

} // namespace

std::string_view AdjustLogHeader() { return {kHeader, sizeof kHeader - 1}; }

LogTime ToLogTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string FormatLogTime(const LogTime& t) {
    return Printf("%4d.%2d.%2d %d:%d,", t.year, t.month, t.day, t.hour, t.minute);
}

std::string FormatLogNames(std::string_view modelName, std::string_view serialNumber) {
    return std::string(modelName) + "," + std::string(serialNumber) + ",";
}

std::string FormatLogGain(int32_t gainAdjust) { return Printf("%d,", gainAdjust); }

std::string FormatLogBlack(int32_t blackAdjust) { return Printf("%d,%s", blackAdjust, kLineEnd); }

std::string LogFileDisplayName(std::string_view path) {
    const auto slash = path.rfind('\\');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

AdjustLogFile::~AdjustLogFile() { Close(); }

AdjustLogFile::OpenStatus AdjustLogFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, kFileMode);
    if (fd < 0) {
        m_lastErrno = errno;
        return OpenStatus::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastErrno = errno;
        ::close(fd);
        return m_lastErrno == EWOULDBLOCK ? OpenStatus::Busy : OpenStatus::Failed;
    }
    m_fd = fd;
    return OpenStatus::Opened;
}

bool AdjustLogFile::IsEmpty() const {
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_size == 0;
}

bool AdjustLogFile::Append(std::string_view bytes) {
    if (m_fd < 0) {
        m_lastErrno = EBADF;
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            m_lastErrno = errno;
            return false;
        }
        if (n == 0) {
            m_lastErrno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void AdjustLogFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);   // also releases the lock
        m_fd = -1;
    }
}

AdjustLogOutcome AppendAdjustRecord(const std::string& path, bool eightDigits, AdjustLogCamera& camera,
                                    const LogTime& now) {
    AdjustLogOutcome outcome;
    AdjustLogFile file;
    switch (file.Open(path)) {
    case AdjustLogFile::OpenStatus::Opened: break;
    case AdjustLogFile::OpenStatus::Busy:
        outcome.status = AdjustLogOutcome::Status::Busy;
        return outcome;
    case AdjustLogFile::OpenStatus::Failed:
        outcome.status = AdjustLogOutcome::Status::OpenFailed;
        outcome.error = file.Error();
        return outcome;
    }
    auto fail = [&outcome, &file]() {
        outcome.status = AdjustLogOutcome::Status::WriteFailed;
        outcome.error = file.Error();
        return outcome;
    };

    if (file.IsEmpty() && !file.Append(AdjustLogHeader())) return fail();
    if (!file.Append(FormatLogTime(now))) return fail();

    outcome.modelName = ReadBackModelName(camera);
    outcome.modelNameRead = true;
    const std::string serial = ReadBackSerialNumber(camera, eightDigits);
    if (!file.Append(FormatLogNames(outcome.modelName, serial))) return fail();

    camera.Receive(sltx::reg::kAdjustGain1);
    if (!file.Append(FormatLogGain(camera.Value(sltx::reg::kAdjustGain1)))) return fail();
    camera.Receive(sltx::reg::kAdjustGain2);
    if (!file.Append(FormatLogBlack(camera.Value(sltx::reg::kAdjustGain2)))) return fail();
    return outcome;
}

} // namespace sltx::panel
