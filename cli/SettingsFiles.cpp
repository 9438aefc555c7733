/*
 * Loads and saves register sets as .sl data files or JSON text, and reads them from the camera.
 * FormatOf picks the format from a path's extension. LoadSettings reads JSON through ReadTextFile
 * and SettingsJsonReader, or a data file through SlDataFile. Every failure becomes a printed
 * message and an exit code via CliContext::Fail or the data-file message helpers. SaveSettings
 * writes both forms through SlDataFile, the JSON text as raw bytes. ReadCameraSettings reads every
 * register through the session with row progress and copies the values out.
 */
#include "cli/SettingsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "camera/CameraSession.h"
#include "cli/DataFileMessages.h"
#include "cli/SettingsJsonReader.h"

namespace sltx::cli {
namespace {

constexpr std::string_view kDataFileExtension = ".sl";
constexpr std::string_view kJsonExtension = ".json";
// A text form is about 4 KiB; anything far larger is not a register set.
constexpr size_t kLargestJsonFile = 1024 * 1024;
// Reads go through a 64 KiB stack buffer, so the text can grow by at most one chunk past the limit
// before it is refused.
constexpr size_t kReadChunk = 64 * 1024;

bool EndsWithIgnoringCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    // Only the tail is compared, case-folded byte by byte, so "SET.JSON" ends with ".json".
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

int CannotRead(const std::string& path, int error) {
    // The message carries the system's error text for the errno value, such as "No such file or
    // directory".
    return CliContext::Fail(kExitNoInput, path + ": cannot read the file: " + std::strerror(error));
}

// The whole of a regular file of at most kLargestJsonFile bytes.
int ReadTextFile(const std::string& path, std::string& text) {
    // Non-blocking open, so that a FIFO given by mistake cannot hang the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return CannotRead(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return CannotRead(path, error);
    }
    // Only regular files are read; a directory reports EISDIR's text, and any other kind of file
    // (FIFO, device, socket) reports EINVAL's.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return CannotRead(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    text.clear();
    char chunk[kReadChunk];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A read interrupted by a signal is simply retried.
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return CannotRead(path, error);
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
        // The size is checked as data arrives, so an oversized file is never read whole. A file of
        // exactly 1 MiB fills 16 chunks and passes; one more byte fails after the 17th read.
        if (text.size() > kLargestJsonFile) {
            ::close(fd);
            // kLargestJsonFile / 1024 gives 1024, so the message reads "larger than 1024 KiB".
            return CliContext::Fail(kExitDataError, path + ": the file is larger than " +
                                                        std::to_string(kLargestJsonFile / 1024) +
                                                        " KiB and cannot be a register set; nothing was read.");
        }
    }
    ::close(fd);
    return kExitOk;
}

int LoadJson(const std::string& path, Settings& out) {
    std::string text;
    if (const int r = ReadTextFile(path, text); r != kExitOk) return r;
    SettingsJsonReader::Error error;
    if (SettingsJsonReader::Read(text, out, error)) return kExitOk;
    // A position is added only when the reader reports a line, giving "path:line:column: message";
    // otherwise the message is "path: message".
    const std::string where =
        error.line > 0 ? ":" + std::to_string(error.line) + ":" + std::to_string(error.column) : std::string();
    return CliContext::Fail(kExitDataError, path + where + ": " + error.message);
}

} // namespace

bool FormatOf(const std::string& path, SettingsFormat& format) {
    // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // The name must be longer than the extension, so a file named just ".sl" or ".json" has no
    // format.
    if (name.size() > kDataFileExtension.size() && EndsWithIgnoringCase(name, kDataFileExtension)) {
        format = SettingsFormat::DataFile;
        return true;
    }
    if (name.size() > kJsonExtension.size() && EndsWithIgnoringCase(name, kJsonExtension)) {
        format = SettingsFormat::Json;
        return true;
    }
    return false;
}

int LoadSettings(const std::string& path, SettingsFormat format, Settings& out) {
    if (format == SettingsFormat::Json) return LoadJson(path, out);
    const SlDataFile::LoadResult loaded = SlDataFile::ReadFile(path, out);
    // An empty data file gets its own message. Every other status, success included, is passed to
    // ReportLoadFailure, and its result is returned as it stands.
    if (loaded.status == SlDataFile::LoadStatus::Empty) {
        return CliContext::Fail(kExitDataError, path + ": the file is empty; it holds no register values.");
    }
    return ReportLoadFailure(path, loaded);
}

int SaveSettings(const std::string& path, SettingsFormat format, const Settings& values) {
    SlDataFile::SaveResult saved;
    if (format == SettingsFormat::DataFile) {
        saved = SlDataFile::WriteFile(path, values);
    } else {
        const std::string text = SettingsAsJson(values);
        // The JSON form is written as raw bytes through the same WriteImage call the data-file
        // path uses.
        saved = SlDataFile::WriteImage(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    return saved.ok ? kExitOk : ReportSaveFailure(path, saved);
}

int ReadCameraSettings(CliContext& context, Settings& out) {
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    const RegisterRunResult run = context.Session().ReadAll(context.RowProgress("Reading"));
    // The progress display is ended before the status is checked, so it is closed after a failed
    // run too.
    context.EndRowProgress();
    if (!run.Ok()) return CliContext::CameraFailure(run.status);
    // Every row, reserved row included, is copied with GetValue(i, true).
    for (int i = 0; i < reg::kCount; ++i) out[static_cast<size_t>(i)] = context.Session().Values().GetValue(i, true);
    return kExitOk;
}

} // namespace sltx::cli
