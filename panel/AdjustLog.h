#pragma once
// The adjustment-data log "./SL-TX_AdjustData.csv": one record per serial
// number written into a camera, with the time, the model name and serial
// number read back from the camera and its two factory adjustment values.
// A byte file: the header line in Shift_JIS, ASCII records, CR LF endings.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sltx::panel {

inline constexpr char kAdjustLogPath[] = "./SL-TX_AdjustData.csv";

// "日時,機種名,シリアルNo.,ゲイン調整,ブラック調整" in Shift_JIS, then CR LF.
std::string_view AdjustLogHeader();

struct LogTime {
    int year, month, day, hour, minute;   // month 1 to 12, hour 0 to 23
};

LogTime ToLogTime(std::time_t when);   // local time
// Field 1: "%4d.%2d.%2d %d:%d," (month and day blank-padded, hour and minute not).
std::string FormatLogTime(const LogTime& time);
// Fields 2 and 3: "%s,%s,".
std::string FormatLogNames(std::string_view modelName, std::string_view serialNumber);
// Field 4: "%d,".
std::string FormatLogGain(int32_t gainAdjust);
// Field 5 and the line end: "%d,%s" with CR LF.
std::string FormatLogBlack(int32_t blackAdjust);

// The file held exclusively (an advisory lock) for the duration of one record.
class AdjustLogFile {
public:
    enum class OpenStatus { Opened, Busy, Failed };

    AdjustLogFile() = default;
    ~AdjustLogFile();
    AdjustLogFile(const AdjustLogFile&) = delete;
    AdjustLogFile& operator=(const AdjustLogFile&) = delete;

    // Opens for reading and writing, creating but never truncating, and takes
    // the lock without waiting: Busy when another process holds it.
    OpenStatus Open(const std::string& path);
    bool IsEmpty() const;
    // Appends all bytes at the end of the file; false on failure (Error()).
    bool Append(std::string_view bytes);
    void Close();
    int Error() const { return m_lastErrno; }   // errno of the last failure

private:
    int m_fd = -1;
    int m_lastErrno = 0;
};

// The camera as the log reads it back: a read from the camera into the
// stored value (its result is not examined: a failed read leaves the value
// stored before) and the stored value.
class AdjustLogCamera {
public:
    virtual ~AdjustLogCamera() = default;
    virtual void Receive(int index) = 0;
    virtual int32_t Value(int index) const = 0;
};

struct AdjustLogOutcome {
    enum class Status { Written, Busy, OpenFailed, WriteFailed };
    Status status = Status::Written;
    bool modelNameRead = false;   // modelName holds the name read back
    std::string modelName;
    int error = 0;                // errno for OpenFailed and WriteFailed
};

// Appends one record: the header first when the file is empty; the time is
// taken before the camera is read. A serial number or model name ends at its
// first zero byte, so the file never receives one. With eightDigits clear the
// serial number's eighth character is left out.
AdjustLogOutcome AppendAdjustRecord(const std::string& path, bool eightDigits, AdjustLogCamera& camera,
                                    const LogTime& now);

// The name shown in messages: the part of the path after its last backslash.
std::string LogFileDisplayName(std::string_view path);

} // namespace sltx::panel
