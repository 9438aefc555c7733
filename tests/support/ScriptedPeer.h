#pragma once
// A byte-exact stand-in for the camera on a pseudo-terminal. The test lists
// the bytes it expects from the program and what the peer answers to each;
// a thread plays the script on the master side and records every byte the
// program sent, so a test can compare the whole conversation.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sltx::test {

class ScriptedPeer {
public:
    ScriptedPeer();
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // Path of the slave device the program under test opens.
    const std::string& SlavePath() const { return m_slavePath; }

    // Adds a step: wait for exactly these bytes, then write the answer.
    ScriptedPeer& Expect(const std::string& bytes, const std::string& answer = {});
    // Writes bytes as soon as the script reaches this step.
    ScriptedPeer& Say(const std::string& bytes);
    // Writes bytes from the calling thread before the script starts, so that
    // they are waiting on the line when the test's first exchange begins.
    ScriptedPeer& SayNow(const std::string& bytes);
    // Writes bytes delayMs after the script reaches this step (a camera that
    // answers late); bytes the program sends meanwhile wait for the next step.
    ScriptedPeer& SayAfter(int delayMs, const std::string& bytes);

    // Starts playing the script; every byte received is recorded, also after
    // the script has run out.
    void Start();

    // Waits until the script has run out (bounded), then for quietMs more in
    // which further bytes are still recorded; stops the peer and returns
    // everything the program sent.
    std::string Finish(int quietMs = 50);

    // Empty when every step saw the bytes it expected, else what went wrong.
    std::string Failure() const;

    // Closes the master side: the program sees the line hang up.
    void HangUp();

    // Frame the program sends for a payload: STX, payload, ETX, checksum digits.
    static std::string Frame(const std::string& payload);
    // Camera reply for six data characters; checksumDelta spoils the checksum.
    static std::string Reply(const std::string& data, int checksumDelta = 0);
    static std::string ChecksumDigits(const std::string& bytes);

private:
    struct Step {
        std::string expect;
        std::string answer;
        int delayMs = 0;   // before the answer
    };

    void Run();
    bool ReadExactly(size_t count, std::string* out);
    void Record(const char* bytes, size_t count);
    void WriteAll(const std::string& bytes);

    int m_master = -1;
    int m_slaveHold = -1;   // keeps the line up while the program reopens it
    int m_stopPipe[2] = {-1, -1};
    std::string m_slavePath;
    std::vector<Step> m_steps;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_scriptDone;
    bool m_done = false;
    std::string m_received;
    std::string m_failure;
};

} // namespace sltx::test
