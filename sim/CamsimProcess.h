#pragma once
// sltx-camsim as a child process: started with its options, standard input and
// output on pipes, its first output line (the slave device path) read within a
// bounded wait. Because standard input is a pipe that closes with this object,
// "--exit-on-stdin-close" ends the simulator even when its parent dies first.
// The destructor ends a running simulator with SIGTERM and reaps it.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace sltx::sim {

class CamsimProcess {
public:
    static constexpr std::chrono::milliseconds kFirstLineWait{5000};

    CamsimProcess() = default;
    // Starts at once; Path() is empty when the simulator did not come up.
    CamsimProcess(const std::string& program, const std::vector<std::string>& options);
    ~CamsimProcess();
    CamsimProcess(const CamsimProcess&) = delete;
    CamsimProcess& operator=(const CamsimProcess&) = delete;

    // Spawn() and then waits up to firstLineWait for the device path. True when
    // the simulator runs and printed its path. A simulator this object started
    // before is ended first.
    bool Start(const std::string& program, const std::vector<std::string>& options,
               std::chrono::milliseconds firstLineWait = kFirstLineWait);
    // Starts the program only, for callers that read its output themselves.
    bool Spawn(const std::string& program, const std::vector<std::string>& options);

    // Standard output up to and including the first line end; less when the
    // output ends or the time runs out first.
    std::string ReadLine(std::chrono::milliseconds timeout);
    // Standard output until it ends or the time runs out.
    std::string ReadToEnd(std::chrono::milliseconds timeout);

    void CloseStdin();
    // Exit status (128 + signal number when a signal ended it), or -1 when it
    // did not end within the time-out.
    int WaitExit(std::chrono::milliseconds timeout);
    // Ends the simulator at once with SIGKILL, as a camera pulled from its
    // cable, and reaps it.
    void Kill();

    // Process id while it runs and has not been reaped, else -1.
    pid_t Pid() const { return m_pid; }
    // The slave device path from the first output line, without its line end.
    const std::string& Path() const { return m_path; }

private:
    void Stop();
    // Reads what is there within the time left; false at the end of the output
    // or when the time is up.
    bool ReadSome(std::string& text, size_t most, std::chrono::steady_clock::time_point deadline);

    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_path;
};

} // namespace sltx::sim
