#include "camera/SlDataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "camera/RegisterValues.h"

namespace sltx {
namespace {

// Length prefix of an archived string: one byte below 0xFF; 0xFF announces a
// 16-bit length, and a 16-bit 0xFFFF announces a 32-bit length.
constexpr uint8_t kLongLength8 = 0xFF;
constexpr uint16_t kLongLength16 = 0xFFFF;
constexpr size_t kLength16Size = 2;
constexpr size_t kLength32Size = 4;
constexpr size_t kLongestPrefix = 1 + kLength16Size + kLength32Size;
// The most a load ever reads: the header in its longest archive form and the values.
constexpr size_t kLongestImage = kLongestPrefix + SlDataFile::kHeader.size() + reg::kCount * SlDataFile::kValueSize;
constexpr unsigned kBitsPerByte = 8;
constexpr mode_t kNewFileMode = 0666;  // before the umask, as a plain create would make it

uint32_t ReadLittleEndian(const uint8_t* p, size_t count) {
    uint32_t v = 0;
    for (size_t i = 0; i < count; ++i) v |= static_cast<uint32_t>(p[i]) << (kBitsPerByte * i);
    return v;
}

void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (size_t i = 0; i < SlDataFile::kValueSize; ++i) out.push_back(static_cast<uint8_t>(v >> (kBitsPerByte * i)));
}

// Writes all bytes, retrying interrupted and partial writes.
bool WriteAllBytes(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The folder part of a path ("." for a bare file name).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A symbolic link is kept: the file it points to is replaced, not the link.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    }
    return path;
}

// Permissions for the new file: those of the file it replaces, else the
// ones a plain create under the current umask would give.
mode_t ModeFor(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return kNewFileMode & ~mask;
}

} // namespace

std::vector<uint8_t> SlDataFile::Encode(const Values& values) {
    std::vector<uint8_t> out;
    out.reserve(kFileSize);
    out.push_back(static_cast<uint8_t>(kHeader.size()));
    out.insert(out.end(), kHeader.begin(), kHeader.end());
    for (int32_t v : values) AppendLittleEndian(out, static_cast<uint32_t>(v));
    return out;
}

SlDataFile::LoadStatus SlDataFile::Decode(const uint8_t* data, size_t size, Values& out) {
    if (size == 0) return LoadStatus::Empty;

    // The announced length is only compared, never used to size anything.
    size_t pos = 1;
    uint32_t length = data[0];
    if (length == kLongLength8) {
        if (size < pos + kLength16Size) return LoadStatus::Truncated;
        length = ReadLittleEndian(data + pos, kLength16Size);
        pos += kLength16Size;
        if (length == kLongLength16) {
            if (size < pos + kLength32Size) return LoadStatus::Truncated;
            length = ReadLittleEndian(data + pos, kLength32Size);
            pos += kLength32Size;
        }
    }
    // A file that ends before the string it announces has ended early, whatever
    // the string would have been; only a whole string is judged as a header.
    if (size - pos < length) return LoadStatus::Truncated;
    if (length != kHeader.size()) return LoadStatus::Foreign;
    if (std::memcmp(data + pos, kHeader.data(), kHeader.size()) != 0) return LoadStatus::Foreign;
    pos += kHeader.size();

    if (size < pos + reg::kCount * kValueSize) return LoadStatus::Truncated;
    Values values{};
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<int32_t>(ReadLittleEndian(data + pos + i * kValueSize, kValueSize));
    }
    out = values;
    return LoadStatus::Ok;
}

SlDataFile::SaveResult SlDataFile::WriteFile(const std::string& path, const Values& values) {
    return WriteImage(path, Encode(values));
}

SlDataFile::SaveResult SlDataFile::WriteImage(const std::string& path, const std::vector<uint8_t>& image) {
    const std::string target = ResolveTarget(path);
    const mode_t mode = ModeFor(target);

    std::string tempPath = target + ".XXXXXX";
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) return {false, errno};

    int error = 0;
    if (::fchmod(fd, mode) != 0 || !WriteAllBytes(fd, image.data(), image.size()) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(tempPath.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(tempPath.c_str());
        return {false, error};
    }

    // Make the rename itself durable; the data is already on disk.
    const int dirFd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {true, 0};
}

SlDataFile::LoadResult SlDataFile::ReadFile(const std::string& path, Values& out) {
    // Non-blocking open, so that a FIFO given by mistake cannot hang the load.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {LoadStatus::Unreadable, errno};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return {LoadStatus::Unreadable, error};
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return {LoadStatus::Unreadable, S_ISDIR(st.st_mode) ? EISDIR : EINVAL};
    }

    // Bytes beyond what a complete file needs are never read.
    uint8_t image[kLongestImage];
    size_t size = 0;
    while (size < sizeof image) {
        const ssize_t n = ::read(fd, image + size, sizeof image - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return {LoadStatus::Unreadable, error};
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    return {Decode(image, size, out), 0};
}

SlDataFile::SaveResult SlDataFile::Save(const std::string& path, const RegisterValues& values) {
    Values cameraForm{};
    for (int i = 0; i < reg::kCount; ++i) cameraForm[static_cast<size_t>(i)] = values.GetValue(i, true);
    return WriteFile(path, cameraForm);
}

SlDataFile::LoadResult SlDataFile::Load(const std::string& path, RegisterValues& values) {
    Values cameraForm{};
    const LoadResult r = ReadFile(path, cameraForm);
    if (r.status != LoadStatus::Ok) return r;
    for (int i = 0; i < reg::kCount; ++i) values.SetValue(i, cameraForm[static_cast<size_t>(i)], true);
    return r;
}

} // namespace sltx
