/*
 * Tests the adjustment log writer: the exact header and field text, and how AppendAdjustRecord
 * reads model, serial, gain and black through a FakeCamera and appends one record per call.
 * FakeCamera keeps what the device would answer apart from what is stored, so a test can tell what
 * was read from what was logged, and its reads vector records the order of the reads. File tests
 * use relative paths while a TempWorkingDir is alive. The failure tests check that each outcome
 * carries a status and an errno value.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/file.h>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>
#include <vector>

#include "TempWorkingDir.h"
#include "panel/AdjustLog.h"

namespace sltx::panel {
namespace {

using sltx::test::ReadFileBytes;
using sltx::test::TempWorkingDir;

// Registers as a camera reads them back: each Receive copies the camera's
// value into the stored one (unless the camera answers nothing).
class FakeCamera : public AdjustLogCamera {
public:
    // Records every index asked for so the read order can be compared; camera[index] inserts and
    // yields 0 for a register the camera was never given, which is how the end of a name reads as
    // a zero register.
    void Receive(int index) override {
        reads.push_back(index);
        if (answers) stored[index] = camera[index];
    }
    // A register never received reads as 0, like an empty one, so a silent camera with nothing
    // stored logs an empty field.
    int32_t Value(int index) const override {
        const auto it = stored.find(index);
        return it == stored.end() ? 0 : it->second;
    }
    // Packs two characters per register from first on, low byte first; an odd length leaves the
    // last high byte 0, so the 11 characters of "SL-TX900NCK" fill 56 to 61, with 61 holding only
    // 'K'.
    void SetText(int first, const std::string& text) {
        for (std::size_t i = 0; i < text.size(); i += 2) {
            const int low = static_cast<unsigned char>(text[i]);
            const int high = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            camera[first + static_cast<int>(i / 2)] = low | (high << 8);
        }
    }

    std::map<int, int32_t> camera, stored;
    std::vector<int> reads;
    // When false, Receive still records the read but leaves stored unchanged.
    bool answers = true;
};

FakeCamera MakeCamera(const std::string& model, const std::string& serial, int gain, int black) {
    FakeCamera c;
    c.SetText(56, model);
    c.SetText(64, serial);
    c.camera[16] = gain;
    c.camera[17] = black;
    return c;
}

// A fixed time, so every record below is predictable byte for byte.
constexpr LogTime kMarch5{2026, 3, 5, 9, 7};
// Five comma-separated fields ending in CRLF, 49 bytes in all, compared byte for byte with the
// writer's output.
const std::string kHeader =
    "\x93\xFA\x8E\x9E,\x8B\x40\x8E\xED\x96\xBC,\x83\x56\x83\x8A\x83\x41\x83\x8BNo.,\x83\x51\x83\x43\x83\x93\x92\xB2"
    "\x90\xAE,\x83\x75\x83\x89\x83\x62\x83\x4E\x92\xB2\x90\xAE\r\n";

TEST(AdjustLogText, HeaderAndRecordFields) {
    EXPECT_EQ(AdjustLogHeader().size(), 49u);
    EXPECT_EQ(AdjustLogHeader(), kHeader);
    struct Case {
        LogTime time;
        const char* text;
    };
    // Month and day are padded to two places with a space, while hour and minute are not.
    const Case cases[] = {
        {{2026, 3, 5, 9, 7}, "2026. 3. 5 9:7,"},
        {{2026, 11, 21, 14, 5}, "2026.11.21 14:5,"},
        {{2027, 1, 1, 0, 0}, "2027. 1. 1 0:0,"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatLogTime(c.time), c.text);
    EXPECT_EQ(FormatLogNames("SL-TX900NCK", "12X34567"), "SL-TX900NCK,12X34567,");
    EXPECT_EQ(FormatLogGain(40), "40,");
    // Each field carries its own trailing comma and the black field also ends the line, so the
    // pieces joined in order make a whole record.
    EXPECT_EQ(FormatLogBlack(300), "300,\r\n");
    EXPECT_EQ(LogFileDisplayName(kAdjustLogPath), "./SL-TX_AdjustData.csv");
    EXPECT_EQ(LogFileDisplayName("C:\\logs\\a.csv"), "a.csv");
}

TEST(AdjustLogText, LocalTimeFields) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // tm_mon counts from zero, so 10 is November; tm_isdst -1 lets mktime decide daylight saving,
    // so the expected text holds only if ToLogTime reads the time back as local time.
    t.tm_mon = 10;
    t.tm_mday = 21;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_isdst = -1;
    const LogTime lt = ToLogTime(std::mktime(&t));
    EXPECT_EQ(FormatLogTime(lt), "2026.11.21 14:5,");
}

TEST(AdjustLogFile, HeaderOnlyForAMissingOrEmptyFile) {
    TempWorkingDir dir;
    const std::string record = "2026. 3. 5 9:7,SL-TX900NCK,12X34567,40,300,\r\n";
    FakeCamera camera = MakeCamera("SL-TX900NCK", "12X34567", 40, 300);

    // Missing: created with the header and the first record.
    auto outcome = AppendAdjustRecord(kAdjustLogPath, true, camera, kMarch5);
    EXPECT_EQ(outcome.status, AdjustLogOutcome::Status::Written);
    EXPECT_TRUE(outcome.modelNameRead);
    EXPECT_EQ(outcome.modelName, "SL-TX900NCK");
    EXPECT_EQ(ReadFileBytes(kAdjustLogPath), kHeader + record);
    // Any content: only the record.
    AppendAdjustRecord(kAdjustLogPath, true, camera, kMarch5);
    EXPECT_EQ(ReadFileBytes(kAdjustLogPath), kHeader + record + record);

    // Empty existing file: header too.
    std::ofstream("empty.csv").close();
    // The header depends on the file being empty, not on whether it was just created.
    AppendAdjustRecord("./empty.csv", true, camera, kMarch5);
    EXPECT_EQ(ReadFileBytes("empty.csv"), kHeader + record);
    std::ofstream("other.csv") << "x";
    AppendAdjustRecord("./other.csv", true, camera, kMarch5);
    // Content without a final line break gets no header and no added newline: the record follows
    // "x" directly.
    EXPECT_EQ(ReadFileBytes("other.csv"), "x" + record);
}

TEST(AdjustLogFile, ReadBackOrderAndZeroBytes) {
    TempWorkingDir dir;
    struct Case {
        std::string model;
        std::string serial;
        bool eight;
        std::vector<int> reads;
        const char* fields;
    };
    const Case cases[] = {
        // Eleven characters: the high byte of register 61 ends the name.
        {"SL-TX900NCK", "12X34567", true, {56, 57, 58, 59, 60, 61, 64, 65, 66, 67, 16, 17}, "SL-TX900NCK,12X34567,"},
        // Seven digits chosen: an eight-character number is logged with seven.
        {"SL-TXR900NCK", "12X34567", false, {56, 57, 58, 59, 60, 61, 62, 64, 65, 66, 67, 16, 17},
         "SL-TXR900NCK,12X3456,"},
        // Eight digits chosen for a seven-character number: no zero byte in the file.
        {"AB", "1234567", true, {56, 57, 64, 65, 66, 67, 16, 17}, "AB,1234567,"},
        // An empty register is skipped; the registers after it still contribute.
        {"", std::string("12\0\0" "5678", 8), true, {56, 64, 65, 66, 67, 16, 17}, ",125678,"},
        // Each pair is cut at its own first zero byte: "1", "34", "5", "7".
        {"", std::string("1\0" "34" "5\0" "7\0", 8), true, {56, 64, 65, 66, 67, 16, 17}, ",13457,"},
    };
    for (const Case& c : cases) {
        FakeCamera camera = MakeCamera(c.model, c.serial, 1, 2);
        std::filesystem::remove(kAdjustLogPath);
        const auto outcome = AppendAdjustRecord(kAdjustLogPath, c.eight, camera, kMarch5);
        EXPECT_EQ(outcome.status, AdjustLogOutcome::Status::Written);
        // The serial side always reads 64 to 67, whatever c.eight says, while the model side stops
        // at the first register holding a zero byte; the 12-character name also reads 62, which
        // the fake answers with 0.
        EXPECT_EQ(camera.reads, c.reads) << c.model;
        const std::string file = ReadFileBytes(kAdjustLogPath);
        EXPECT_EQ(file, kHeader + "2026. 3. 5 9:7," + c.fields + "1,2,\r\n") << c.model;
        EXPECT_EQ(file.find('\0'), std::string::npos);
    }
}

TEST(AdjustLogFile, SilentCameraIsLoggedWithTheStoredValues) {
    TempWorkingDir dir;
    FakeCamera camera = MakeCamera("SL-TX900NCK", "7654321", 40, 300);
    // With a silent camera the preset stored values are logged, and the serial, never stored,
    // comes out as an empty field.
    camera.answers = false;
    camera.stored[56] = 'A' | ('B' << 8);
    camera.stored[57] = 'C';
    camera.stored[16] = 12;
    camera.stored[17] = 34;
    const auto outcome = AppendAdjustRecord(kAdjustLogPath, false, camera, kMarch5);
    EXPECT_EQ(outcome.status, AdjustLogOutcome::Status::Written);
    EXPECT_EQ(outcome.modelName, "ABC");
    EXPECT_EQ(ReadFileBytes(kAdjustLogPath), kHeader + "2026. 3. 5 9:7,ABC,,12,34,\r\n");
}

TEST(AdjustLogFile, AFileHeldByAnotherProcessIsLeftUntouched) {
    TempWorkingDir dir;
    std::ofstream(kAdjustLogPath) << "kept";
    // flock locks belong to the open file description: a second open in this
    // process conflicts just like another process would.
    const int holder = ::open(kAdjustLogPath, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // LOCK_NB keeps the test from blocking while it takes the lock that AppendAdjustRecord must
    // then find held.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    FakeCamera camera = MakeCamera("SL-TX900NCK", "1234567", 40, 300);
    const auto outcome = AppendAdjustRecord(kAdjustLogPath, false, camera, kMarch5);
    EXPECT_EQ(outcome.status, AdjustLogOutcome::Status::Busy);
    EXPECT_FALSE(outcome.modelNameRead);
    EXPECT_TRUE(camera.reads.empty()) << "nothing is read when nothing can be logged";
    EXPECT_EQ(ReadFileBytes(kAdjustLogPath), "kept");
    ::close(holder);
}

TEST(AdjustLogFile, OpenAndWriteFailuresAreReported) {
    TempWorkingDir dir;
    FakeCamera camera = MakeCamera("SL-TX900NCK", "1234567", 40, 300);
    // A directory with a .csv name cannot be opened as a file for appending.
    std::filesystem::create_directory("folder.csv");
    auto outcome = AppendAdjustRecord("./folder.csv", false, camera, kMarch5);
    EXPECT_EQ(outcome.status, AdjustLogOutcome::Status::OpenFailed);
    EXPECT_NE(outcome.error, 0);

    // A full disk: /dev/full accepts the open and fails every write.
    if (::access("/dev/full", W_OK) == 0) {
        outcome = AppendAdjustRecord("/dev/full", false, camera, kMarch5);
        EXPECT_EQ(outcome.status, AdjustLogOutcome::Status::WriteFailed);
        EXPECT_EQ(outcome.error, ENOSPC);
    }
    // A file size limit stops the record in the middle.
    std::ofstream("limited.csv") << std::string(40, 'x');
    // Ignoring SIGXFSZ makes the over-limit write fail with EFBIG instead of ending the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The 40 bytes already there plus a 44-byte record (no header, as the file is not empty)
    // exceed 60, so only 20 bytes of the record fit.
    small.rlim_cur = 60;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    outcome = AppendAdjustRecord("./limited.csv", false, camera, kMarch5);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(outcome.status, AdjustLogOutcome::Status::WriteFailed);
    EXPECT_EQ(outcome.error, EFBIG);
}

} // namespace
} // namespace sltx::panel
