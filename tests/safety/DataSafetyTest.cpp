// Data safety across processes: a save killed at any moment leaves the old or
// the new data file, never a torn one; a second program on the camera's serial
// device gets the open error while the first keeps working; two programs
// appending to the adjustment-data log never interleave their records.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "camera/CameraSession.h"
#include "camera/SlDataFile.h"
#include "panel/AdjustLog.h"
#include "support/RecordingHostUi.h"
#include "support/ResultCodes.h"
#include "support/SimulatedCamera.h"

namespace {

namespace fs = std::filesystem;
using sltx::SlDataFile;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/sltx-safety-XXXXXX";
        m_path = mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

SlDataFile::Values Pattern(int32_t base) {
    SlDataFile::Values v{};
    for (size_t i = 0; i < v.size(); ++i) v[i] = base + static_cast<int32_t>(i);
    return v;
}

// ---- a save killed part-way -------------------------------------------------

TEST(DataSafety, SaveKilledAtAnyMomentLeavesOldOrNewFile) {
    TempFolder folder;
    const std::string path = folder.Path() + "/camera.sl";
    const SlDataFile::Values first = Pattern(1000);
    const SlDataFile::Values second = Pattern(-5000);
    ASSERT_TRUE(SlDataFile::WriteFile(path, first).ok);

    constexpr int kKills = 40;
    constexpr int kMaxDelayMicros = 20000;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, kMaxDelayMicros);
    int sawFirst = 0;
    int sawSecond = 0;
    for (int round = 0; round < kKills; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two contents in turn until killed.
            for (unsigned n = 0;; ++n) SlDataFile::WriteFile(path, n % 2 == 0 ? second : first);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        SlDataFile::Values loaded{};
        ASSERT_EQ(SlDataFile::ReadFile(path, loaded).status, SlDataFile::LoadStatus::Ok) << "round " << round;
        ASSERT_EQ(fs::file_size(path), SlDataFile::kFileSize);
        if (loaded == first) {
            ++sawFirst;
        } else {
            ASSERT_EQ(loaded, second) << "round " << round;
            ++sawSecond;
        }
    }
    // A killed save may leave its temporary file behind; it is never the data file.
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        if (entry.path() != path) {
            EXPECT_NE(entry.path().extension(), ".sl") << entry.path();
        }
    }
    std::printf("save killed %d times: old file %d, new file %d, leftover temporary files %d\n", kKills, sawFirst,
                sawSecond,
                static_cast<int>(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator())) - 1);
}

// ---- two programs on one serial device --------------------------------------

TEST(DataSafety, SecondProgramOnTheDeviceGetsTheOpenErrorAndTheFirstGoesOn) {
    sltx::test::RecordingHostUi ui;
    sltx::test::SimulatedCamera camera;
    ASSERT_TRUE(camera.IsRunning());
    CameraSession first;
    ASSERT_EQ(first.Connection().OpenDevice(camera.SlavePath(), 9600).code, 0);
    ASSERT_GE(sltx::test::Changed(first.ReadRegister(7)), 0);

    // Another process: sltxctl on the same device.
    const std::string command =
        std::string(SLTXCTL_PATH) + " --device " + camera.SlavePath() + " get 7 >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), sltx::status::kCannotOpenPort);

    // Another channel in this process is refused the same way.
    CameraConnection second;
    EXPECT_EQ(second.OpenDevice(camera.SlavePath(), 9600).code, sltx::status::kCannotOpenPort);

    // The first keeps its channel: reads and writes go through.
    camera.SetRegister(sltx::sim::area::kCommon, 0x08, 42);
    EXPECT_EQ(sltx::test::Changed(first.ReadRegister(5)), 1);
    EXPECT_EQ(first.Values().GetValue(5), 42);
    EXPECT_GE(sltx::test::Changed(first.WriteRegister(5, 43)), 0);
    EXPECT_EQ(camera.Register(sltx::sim::area::kCommon, 0x08), 43u);

    // Once the first lets go, the device is free again.
    first.Connection().Close();
    EXPECT_EQ(second.OpenDevice(camera.SlavePath(), 9600).code, 0);
}

// ---- two writers of the adjustment-data log -----------------------------------

// A camera that reads back a fixed model, a per-writer serial number and
// adjustment values.
class FixedCamera : public sltx::panel::AdjustLogCamera {
public:
    explicit FixedCamera(const std::string& serial) {
        const std::string model = "SL-TX900NCK";
        for (size_t i = 0; i < model.size(); i += 2) {
            Set(56 + static_cast<int>(i / 2), model[i], i + 1 < model.size() ? model[i + 1] : 0);
        }
        for (size_t i = 0; i < serial.size(); i += 2) Set(64 + static_cast<int>(i / 2), serial[i], serial[i + 1]);
        m_values[sltx::reg::kAdjustGain1] = 40;
        m_values[sltx::reg::kAdjustGain2] = 300;
    }
    void Receive(int) override {}
    int32_t Value(int index) const override { return m_values[static_cast<size_t>(index)]; }

private:
    void Set(int index, char low, char high) {
        m_values[static_cast<size_t>(index)] = (static_cast<uint8_t>(high) << 8) | static_cast<uint8_t>(low);
    }
    std::array<int32_t, sltx::reg::kCount> m_values{};
};

TEST(DataSafety, TwoLogWritersNeverInterleaveRecords) {
    TempFolder folder;
    const std::string path = folder.Path() + "/SL-TX_AdjustData.csv";
    constexpr int kRecordsPerWriter = 300;
    const std::vector<std::string> serials = {"11X11111", "22Y22222"};

    std::vector<pid_t> writers;
    for (const std::string& serial : serials) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FixedCamera camera(serial);
            int written = 0;
            while (written < kRecordsPerWriter) {
                const auto outcome = sltx::panel::AppendAdjustRecord(path, true, camera, {2026, 3, 5, 9, 7});
                if (outcome.status == sltx::panel::AdjustLogOutcome::Status::Written) {
                    ++written;
                } else if (outcome.status != sltx::panel::AdjustLogOutcome::Status::Busy) {
                    _exit(2);
                }
                // Busy: the other writer holds the file for its record; try again.
            }
            _exit(0);
        }
        writers.push_back(child);
    }
    for (pid_t w : writers) {
        int status = 0;
        waitpid(w, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    const std::string header(sltx::panel::AdjustLogHeader());
    ASSERT_EQ(text.compare(0, header.size(), header), 0);   // one header, first
    text.erase(0, header.size());

    std::map<std::string, int> count;
    size_t start = 0;
    int lines = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "unterminated record at byte " << start;
        const std::string line = text.substr(start, end - start);
        bool known = false;
        for (const std::string& serial : serials) {
            if (line == "2026. 3. 5 9:7,SL-TX900NCK," + serial + ",40,300,") {
                ++count[serial];
                known = true;
            }
        }
        EXPECT_TRUE(known) << "torn or mixed record: " << line;
        start = end + 2;
        ++lines;
    }
    EXPECT_EQ(lines, 2 * kRecordsPerWriter);
    for (const std::string& serial : serials) EXPECT_EQ(count[serial], kRecordsPerWriter);
}

} // namespace
