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
#include "cli/SettingRange.h"
#include "cli/SettingsJsonReader.h"

namespace sltx::cli {
namespace {

constexpr std::string_view kDataFileExtension = ".sl";
constexpr std::string_view kJsonExtension = ".json";
constexpr std::string_view kDataFileFormatName = "sl";
constexpr std::string_view kJsonFormatName = "json";
constexpr const char* kStandardInputName = "standard input";
constexpr const char* kRegisterSet = "a register set";
// A text form is about 4 KiB; anything far larger is not a register set.
constexpr size_t kLargestJsonFile = 1024 * 1024;
constexpr size_t kReadChunk = 64 * 1024;

bool EndsWithIgnoringCase(const std::string& text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<long>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

int CannotRead(const std::string& path, int error) {
    return CliContext::Fail(kExitNoInput, path + ": cannot read the file: " + std::strerror(error));
}

int TooLarge(const std::string& path, const std::string& what) {
    return CliContext::Fail(kExitDataError, path + ": the file is larger than " + std::to_string(kLargestJsonFile / 1024) +
                                                " KiB and cannot be " + what + "; nothing was read.");
}

// Everything left on a descriptor, at most kLargestJsonFile bytes.
int ReadAll(int fd, const std::string& path, const std::string& what, std::string& text) {
    text.clear();
    char chunk[kReadChunk];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return CannotRead(path, errno);
        }
        if (n == 0) return kExitOk;
        text.append(chunk, static_cast<size_t>(n));
        if (text.size() > kLargestJsonFile) return TooLarge(path, what);
    }
}

} // namespace

int ReadTextFile(const std::string& path, const std::string& what, std::string& text) {
    if (path == kStandardStream) return ReadAll(STDIN_FILENO, kStandardInputName, what, text);
    // Non-blocking open, so that a FIFO given by mistake cannot hang the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return CannotRead(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return CannotRead(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return CannotRead(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    const int r = ReadAll(fd, path, what, text);
    ::close(fd);
    return r;
}

namespace {

int WriteStandardOutput(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        return CliContext::Fail(kExitCantCreate, std::string("standard output: cannot write: ") + std::strerror(errno));
    }
    return kExitOk;
}

std::string Shown(const std::string& path) { return path == kStandardStream ? kStandardInputName : path; }

int LoadJson(const std::string& path, Settings& out, bool anyValue) {
    std::string text;
    if (const int r = ReadTextFile(path, kRegisterSet, text); r != kExitOk) return r;
    SettingsJsonReader::Error error;
    const auto check = anyValue ? SettingsJsonReader::RangeCheck::Anything : SettingsJsonReader::RangeCheck::Register;
    if (SettingsJsonReader::Read(text, out, error, check)) return kExitOk;
    const std::string where =
        error.line > 0 ? ":" + std::to_string(error.line) + ":" + std::to_string(error.column) : std::string();
    return CliContext::Fail(kExitDataError, Shown(path) + where + ": " + error.message);
}

int LoadDataFileFromInput(Settings& out) {
    std::string bytes;
    if (const int r = ReadAll(STDIN_FILENO, kStandardInputName, kRegisterSet, bytes); r != kExitOk) return r;
    SlDataFile::LoadResult loaded;
    loaded.status = SlDataFile::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    if (loaded.status == SlDataFile::LoadStatus::Empty) {
        return CliContext::Fail(kExitDataError, std::string(kStandardInputName) + ": empty; it holds no register values.");
    }
    return ReportLoadFailure(kStandardInputName, loaded);
}

} // namespace

bool FormatOf(const std::string& path, SettingsFormat& format) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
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

bool ChooseFormat(const std::string& path, const std::optional<std::string>& formatOption, SettingsFormat& format,
                  std::string& error) {
    std::optional<SettingsFormat> chosen;
    if (formatOption) {
        if (*formatOption == kDataFileFormatName) {
            chosen = SettingsFormat::DataFile;
        } else if (*formatOption == kJsonFormatName) {
            chosen = SettingsFormat::Json;
        } else {
            error = "--format takes sl or json, not '" + *formatOption + "'";
            return false;
        }
    }
    // A name with a known extension keeps its form: --format is for the others.
    if (path != kStandardStream && FormatOf(path, format)) return true;
    if (chosen || path == kStandardStream) {
        format = chosen.value_or(SettingsFormat::DataFile);
        return true;
    }
    error = "'" + path + "' is neither a .sl data file nor a .json text form (or name the form with --format)";
    return false;
}

int CheckRanges(const std::string& path, const Settings& values, const std::string& consequence) {
    const std::vector<RangeViolation> violations = OutOfRange(values);
    if (violations.empty()) return kExitOk;
    for (const RangeViolation& v : violations) std::fprintf(stderr, "%s: %s\n", Shown(path).c_str(), DescribeViolation(v).c_str());
    return CliContext::Fail(kExitDataError, consequence);
}

int LoadSettings(const std::string& path, SettingsFormat format, Settings& out, bool anyValue) {
    if (format == SettingsFormat::Json) return LoadJson(path, out, anyValue);
    if (path == kStandardStream) return LoadDataFileFromInput(out);
    const SlDataFile::LoadResult loaded = SlDataFile::ReadFile(path, out);
    if (loaded.status == SlDataFile::LoadStatus::Empty) {
        return CliContext::Fail(kExitDataError, path + ": the file is empty; it holds no register values.");
    }
    return ReportLoadFailure(path, loaded);
}

int SaveSettings(const std::string& path, SettingsFormat format, const Settings& values) {
    if (path == kStandardStream) {
        if (format == SettingsFormat::Json) return WriteStandardOutput(SettingsAsJson(values));
        const std::vector<uint8_t> image = SlDataFile::Encode(values);
        return WriteStandardOutput(std::string(image.begin(), image.end()));
    }
    SlDataFile::SaveResult saved;
    if (format == SettingsFormat::DataFile) {
        saved = SlDataFile::WriteFile(path, values);
    } else {
        const std::string text = SettingsAsJson(values);
        saved = SlDataFile::WriteImage(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    return saved.ok ? kExitOk : ReportSaveFailure(path, saved);
}

int ReadCameraSettings(CliContext& context, Settings& out) {
    if (const int r = context.OpenChannel(); r != kExitOk) return r;
    const RegisterRunResult run = context.Session().ReadAll(context.RowProgress("Reading"));
    context.EndRowProgress();
    if (!run.Ok()) return CliContext::CameraFailure(run.status);
    for (int i = 0; i < reg::kCount; ++i) out[static_cast<size_t>(i)] = context.Session().Values().GetValue(i, true);
    return kExitOk;
}

} // namespace sltx::cli
