/*
 * Runs the simulator as a child through posix_spawn with its standard input and output on pipes,
 * and reads its output under deadlines. Start calls Spawn, which first stops any child this object
 * still owns. Start then reads one line byte by byte and keeps it, without its line end, as the
 * device path. ReadLine and ReadToEnd both loop over ReadSome, which polls the output pipe until
 * one shared deadline. m_pid stays positive until WaitExit, Kill or Stop reaps the child, and each
 * of them then sets it to -1.
 */
#include "sim/CamsimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char** environ;

namespace sltx::sim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kLineEnd = '\n';
constexpr size_t kReadChunk = 256;
constexpr auto kExitCheckInterval = std::chrono::milliseconds(10);
constexpr int kSignalExitBase = 128;

// Only non-negative descriptors are closed and then set to -1, so a second call does nothing, as
// when Stop runs after CloseStdin.
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A normal exit gives its code and a signal gives 128 plus its number, e.g. SIGTERM (15) gives
// 143.
int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
}

// Ends pid with the signal and waits for it; a signal arriving meanwhile does
// not leave a zombie behind.
void SignalAndReap(pid_t pid, int signal) {
    ::kill(pid, signal);
    // Retries only on EINTR; any other waitpid failure ends the loop.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

CamsimProcess::CamsimProcess(const std::string& program, const std::vector<std::string>& options) {
    Start(program, options);
}

CamsimProcess::~CamsimProcess() { Stop(); }

// Spawn and the destructor call this; waiting for the child here means no zombie outlives the
// object.
void CamsimProcess::Stop() {
    if (m_pid > 0) {
        SignalAndReap(m_pid, SIGTERM);
        m_pid = -1;
    }
    CloseFd(m_stdin);
    CloseFd(m_stdout);
    // Clearing the path keeps Path() from naming the device of a simulator that is gone.
    m_path.clear();
}

bool CamsimProcess::Start(const std::string& program, const std::vector<std::string>& options,
                          std::chrono::milliseconds firstLineWait) {
    if (!Spawn(program, options)) {
        return false;
    }
    std::string line = ReadLine(firstLineWait);
    // A missing line end means the wait ran out or the output ended before a full line came; an
    // empty string means nothing came at all.
    if (line.empty() || line.back() != kLineEnd) {
        return false;   // no complete path: the simulator did not come up
    }
    line.pop_back();
    // Accepts CRLF as well as LF endings.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    m_path = line;
    // A bare line end leaves the path empty, which counts as failure even though the child keeps
    // running.
    return !m_path.empty();
}

bool CamsimProcess::Spawn(const std::string& program, const std::vector<std::string>& options) {
    Stop();
    int out[2] = {-1, -1};
    int in[2] = {-1, -1};
    // O_CLOEXEC on both pipes keeps the parent's ends out of the program the child runs.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    // argv points into the strings of args, so args must not change after the loop below takes
    // those pointers.
    std::vector<std::string> args;
    args.reserve(options.size() + 1);
    args.push_back(program);
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // dup2 clears close-on-exec on the child's standard descriptors only.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    pid_t pid = -1;
    // argv[0] is used as the path as given; posix_spawn, unlike posix_spawnp, does no PATH search.
    const bool started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    // The child's ends are already closed in both cases; a failure also closes the parent's ends,
    // so no descriptor is left open.
    if (!started) {
        ::close(out[0]);
        ::close(in[1]);
        return false;
    }
    m_pid = pid;
    m_stdout = out[0];
    m_stdin = in[1];
    return true;
}

bool CamsimProcess::ReadSome(std::string& text, size_t most, Clock::time_point deadline) {
    if (m_stdout < 0) {
        return false;
    }
    for (;;) {
        // Rounds the time left up to whole milliseconds, so 0.3 ms left still polls for 1 ms
        // instead of returning at once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd p{m_stdout, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // A signal during poll retries with the time left recomputed from the same deadline.
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the deadline passed with nothing to read.
        if (ready <= 0) {
            return false;
        }
        char buffer[kReadChunk];
        // most is capped at the buffer size; once the child's output closes, read returns 0, which
        // ends the caller's loop.
        const ssize_t n = ::read(m_stdout, buffer, std::min(most, sizeof buffer));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
        return true;
    }
}

std::string CamsimProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string text;
    // One byte at a time, so nothing after the line end is taken from the pipe.
    while ((text.empty() || text.back() != kLineEnd) && ReadSome(text, 1, deadline)) {
    }
    return text;
}

// Returns when the child closes its output or at the deadline, whichever comes first; the text
// gathered so far is returned either way.
std::string CamsimProcess::ReadToEnd(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string text;
    while (ReadSome(text, kReadChunk, deadline)) {
    }
    return text;
}

void CamsimProcess::CloseStdin() { CloseFd(m_stdin); }

// Polls with WNOHANG every 10 ms instead of blocking, so the wait can end at the deadline; on a
// time-out m_pid stays set, so Kill or Stop still reap the child later.
int CamsimProcess::WaitExit(std::chrono::milliseconds timeout) {
    if (m_pid <= 0) {
        return -1;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return ExitStatus(status);
        }
        if (Clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(kExitCheckInterval);
    }
}

void CamsimProcess::Kill() {
    if (m_pid > 0) {
        SignalAndReap(m_pid, SIGKILL);
        m_pid = -1;
    }
}

} // namespace sltx::sim
