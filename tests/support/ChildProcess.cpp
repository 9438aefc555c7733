/*
 * Runs helper programs for tests through posix_spawn. RunProgram starts a program with extra
 * environment entries and stdin taken from a file or /dev/null. It sends stdout and stderr to
 * files in workDir, waits for the program and returns its exit code, the elapsed milliseconds and
 * both outputs. BackgroundServer spawns a server with all output discarded and checks
 * /proc/net/tcp every 20 ms until its port is listening or kListenWait passes. On destruction it
 * kills and reaps the server.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace sltx::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kListenPoll = std::chrono::milliseconds(20);

// The pointers point into the strings' own buffers and end with nullptr, as argv and envp need.
// The strings must stay alive and unchanged while the pointers are used.
std::vector<char*> PointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ProgramRun RunProgram(const std::string& program, std::vector<std::string> args, std::vector<std::string> env,
                      const std::filesystem::path& workDir, const std::string& stdinPath) {
    // The program becomes argv[0] and is also the path spawned. posix_spawn does not search PATH.
    args.insert(args.begin(), program);
    std::vector<char*> argv = PointersTo(args);
    // The caller's entries come before the inherited environment.
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp = PointersTo(env);

    const std::filesystem::path outPath = workDir / "stdout";
    const std::filesystem::path errPath = workDir / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With no stdin file the child reads /dev/null and sees end of input at once.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(),
                                     O_RDONLY, 0);
    // O_TRUNC empties the output files, so nothing is left over from an earlier run in the same
    // workDir.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ProgramRun run;
    const auto start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child that did not exit normally, for example one killed by a signal, gets -1.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    // The outputs are read even when the spawn failed.
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    return run;
}

BackgroundServer::BackgroundServer(std::vector<std::string> args, uint16_t port) : m_port(port) {
    std::vector<char*> argv = PointersTo(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A failed spawn sets m_pid to -1, which skips the wait below and the kill in the destructor.
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    const auto until = Clock::now() + kListenWait;
    while (m_pid > 0 && !Listening() && Clock::now() < until) std::this_thread::sleep_for(kListenPoll);
}

BackgroundServer::~BackgroundServer() {
    // SIGKILL cannot be caught, and waitpid reaps the child so no zombie remains.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool BackgroundServer::Listening() const {
    std::ifstream table("/proc/net/tcp");
    char wanted[32];
    // Rows give the local address as hex IP:port, then the remote address, then the state, where
    // 0A is LISTEN. For example, port 8080 gives ":1F90 00000000:0000 0A". Only the IPv4 table is
    // read.
    std::snprintf(wanted, sizeof wanted, ":%04X 00000000:0000 0A", m_port);
    for (std::string line; std::getline(table, line);) {
        if (line.find(wanted) != std::string::npos) return true;
    }
    return false;
}

} // namespace sltx::test
