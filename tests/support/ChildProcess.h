#pragma once
// Programs the tests start: a command run to its end with its output
// captured, and a server left running in the background until the test ends.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sltx::test {

struct ProgramRun {
    int exitCode = -1;   // -1 when it did not start or did not exit normally
    std::string out;
    std::string err;
    long long ms = 0;    // wall time of the run
};

// Runs program with args (program becomes argv[0]) and env in front of this
// process's environment. Standard input comes from stdinPath (else /dev/null);
// standard output and error are caught through files in workDir.
ProgramRun RunProgram(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                      const std::filesystem::path& workDir, const std::string& stdinPath = "");

// A whole file as bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// A server process with its output thrown away, started and then waited for
// until it listens on a TCP port of this machine; killed and reaped at the end.
class BackgroundServer {
public:
    static constexpr auto kListenWait = std::chrono::seconds(10);

    BackgroundServer(std::vector<std::string> args, uint16_t port);
    ~BackgroundServer();
    BackgroundServer(const BackgroundServer&) = delete;
    BackgroundServer& operator=(const BackgroundServer&) = delete;

    // Something listens on the port (read from /proc/net/tcp, without connecting:
    // some servers take one client at a time).
    bool Listening() const;
    uint16_t Port() const { return m_port; }

private:
    uint16_t m_port;
    pid_t m_pid = -1;
};

} // namespace sltx::test
