#pragma once
// sltx-camsim as a child process of a benchmark: started with options, its
// first output line (the slave device path) read, killed and reaped on
// destruction. Standard input is a pipe, so "--exit-on-stdin-close" ends it
// even when the benchmark dies first.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace sltx::bench {

class CamsimProcess {
public:
    static constexpr int kFirstLineWaitMs = 5000;

    bool Start(const std::string& program, const std::vector<std::string>& options) {
        int out[2];
        int in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) {
            return false;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(in[0], STDIN_FILENO);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& o : options) {
                argv.push_back(const_cast<char*>(o.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        m_stdin = in[1];
        m_stdout = out[0];
        if (m_pid < 0) {
            return false;
        }
        std::string line;
        char c = 0;
        pollfd p{m_stdout, POLLIN, 0};
        while (poll(&p, 1, kFirstLineWaitMs) > 0 && read(m_stdout, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        m_path = line;
        return !m_path.empty();
    }
    ~CamsimProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stdin >= 0) close(m_stdin);
        if (m_stdout >= 0) close(m_stdout);
    }
    const std::string& Path() const { return m_path; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_path;
};

} // namespace sltx::bench
