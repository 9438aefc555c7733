/*
 * Starts ser2net as a forked child with a YAML configuration written to a private temporary
 * folder, and waits until it listens on two fresh loopback ports. Readiness is checked through
 * /proc: the inode of the port's listening socket, taken from /proc/net/tcp, must appear among the
 * child's open descriptors, so a port that another process holds does not count. The constructor
 * retries Start because a port found free can be taken before ser2net binds it. Kill reaps the
 * child, and the destructor also removes the folder.
 */
#include "sim/Ser2netProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace sltx::sim {
namespace {

namespace fs = std::filesystem;

constexpr auto kListenWait = std::chrono::seconds(5);
constexpr auto kListenPoll = std::chrono::milliseconds(10);
constexpr int kStartAttempts = 3;   // a free port may be taken before ser2net binds it
constexpr const char* kListenState = "0A";
constexpr int kInodeField = 9;

// The inode of the socket listening on 127.0.0.1:port, or 0.
unsigned long ListeningInode(uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);   // header
    char wanted[16];
    // The address column holds the address and port in hexadecimal; with port 4000, %04X writes
    // "0FA0" after the colon.
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;) f.push_back(field);
        // Field 1 is the local address, field 3 the state and field 9 the inode; a line too short
        // to have field 9 is skipped.
        if (f.size() > kInodeField && f[1] == wanted && f[3] == kListenState) {
            return std::stoul(f[kInodeField]);
        }
    }
    return 0;
}

// True when one of the process's descriptors links to target.
bool ProcessHolds(pid_t pid, const std::string& target) {
    // A process whose fd folder cannot be read, for instance one that has ended, gives an empty
    // iteration and thus false instead of an exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        // A descriptor that cannot be read as a link gives an empty path and matches nothing.
        if (fs::read_symlink(entry.path(), linkError).string() == target) return true;
    }
    return false;
}

bool ListensOn(pid_t pid, uint16_t port) {
    const unsigned long inode = ListeningInode(port);
    // Socket descriptors appear under /proc/PID/fd as links named socket:[INODE].
    return inode != 0 && ProcessHolds(pid, "socket:[" + std::to_string(inode) + "]");
}

} // namespace

std::string Ser2netProcess::ProgramPath() {
    // The first executable among these fixed locations wins; PATH is not searched.
    for (const char* candidate : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
        if (::access(candidate, X_OK) == 0) return candidate;
    }
    return {};
}

// Binding port 0 lets the kernel pick an unused port; closing the socket frees it again, so it is
// free only at that moment. A failed socket or bind gives 0.
uint16_t Ser2netProcess::FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    uint16_t port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
}

namespace {
Ser2netSetup SetupWithCharDelay(bool charDelay) {
    Ser2netSetup setup;
    setup.charDelay = charDelay;
    return setup;
}
} // namespace

Ser2netProcess::Ser2netProcess(const std::string& device, bool charDelay)
    : Ser2netProcess(device, SetupWithCharDelay(charDelay)) {}

Ser2netProcess::Ser2netProcess(const std::string& device, const Ser2netSetup& setup)
    : m_setup(setup), m_device(device) {
    if (ProgramPath().empty()) {
        m_error = "ser2net is not installed (scripts/bootstrap installs it)";
        return;
    }
    // mkdtemp fills in the XXXXXX in place, so dir must be a writable array.
    char dir[] = "/tmp/sltx-ser2net-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        m_error = "no temporary folder";
        return;
    }
    m_dir = dir;
    // Up to three tries, stopping once both ports listen; m_error holds the last failure when all
    // fail.
    for (int attempt = 0; attempt < kStartAttempts && !IsRunning(); ++attempt) {
        Start(device);
    }
}

Ser2netProcess::~Ser2netProcess() {
    Kill();
    std::error_code error;
    if (!m_dir.empty()) fs::remove_all(m_dir, error);
}

std::string Ser2netProcess::AccepterPrefix(bool telnet) const {
    // Example: Telnet with TLS and nodelay gives "telnet(rfc2217),ssl(key=K,cert=C),tcp(nodelay)".
    std::string prefix = telnet ? "telnet(rfc2217)," : "";
    if (!m_setup.tlsKey.empty()) {
        prefix += "ssl(key=" + m_setup.tlsKey + ",cert=" + m_setup.tlsCert + "),";
    }
    return prefix + (m_setup.noDelay ? "tcp(nodelay)" : "tcp");
}

bool Ser2netProcess::Start(const std::string& device) {
    Kill();
    const uint16_t rfc2217Port = FreePort();
    uint16_t rawPort = FreePort();
    while (rawPort == rfc2217Port) rawPort = FreePort();
    const fs::path config = m_dir / "ser2net.yaml";
    {
        // Both connections get the same options; "chardelay: false" is written only when charDelay
        // is off, otherwise ser2net keeps its own default.
        const char* options = m_setup.charDelay ? "  options:\n    kickolduser: true\n"
                                        : "  options:\n    kickolduser: true\n    chardelay: false\n";
        // The stream's scope ends before fork, so the file is flushed and closed before ser2net
        // reads it.
        std::ofstream yaml(config);
        yaml << "%YAML 1.1\n---\n"
             << "connection: &camera-rfc2217\n"
             << "  accepter: " << AccepterPrefix(true) << ",127.0.0.1," << rfc2217Port << "\n"
             << "  connector: serialdev," << device << ",9600n81,local\n"
             << options
             << "connection: &camera-raw\n"
             << "  accepter: " << AccepterPrefix(false) << ",127.0.0.1," << rawPort << "\n"
             << "  connector: serialdev," << device << ",9600n81,local\n"
             << options;
    }
    // Everything the child needs is built before fork().
    const std::string program = ProgramPath();
    const std::string configPath = config.string();
    const std::string logPath = (m_dir / "ser2net.log").string();
    std::vector<const char*> argv = {program.c_str(), "-n", "-d", "-u", "-c", configPath.c_str(), nullptr};
    // The child compares its parent id with this value: if the parent died before PR_SET_PDEATHSIG
    // took effect, the ids differ and the child exits.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = "fork failed";
        return false;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(1);
        // Input comes from /dev/null and both output streams go to the log in the folder; a failed
        // open leaves that descriptor as inherited.
        const int null = ::open("/dev/null", O_RDONLY);
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        // If execv fails, the child exits with 127 through _exit, so none of the parent's
        // destructors or buffers run in it.
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        ::execv(program.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    m_pid = pid;
    const auto until = std::chrono::steady_clock::now() + kListenWait;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // A child that has already ended is reaped here and reported, and waiting stops.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = "ser2net ended at start; see its log";
            return false;
        }
        // This very child must hold both ports; each check reads /proc/net/tcp anew.
        if (ListensOn(m_pid, rfc2217Port) && ListensOn(m_pid, rawPort)) {
            // The ports are stored only on success, and IsRunning needs m_rfc2217Port to be
            // non-zero.
            m_rfc2217Port = rfc2217Port;
            m_rawPort = rawPort;
            return true;
        }
        std::this_thread::sleep_for(kListenPoll);
    }
    // After 5 s without both ports the child is killed, so the next try starts with no child.
    m_error = "ser2net did not listen within 5 s";
    Kill();
    return false;
}

bool Ser2netProcess::WaitUntilDeviceReleased(std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    // With no child this returns true at once; otherwise it checks every 10 ms.
    while (m_pid > 0 && ProcessHolds(m_pid, m_device)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(kListenPoll);
    }
    return true;
}

// SIGKILL cannot be caught, so the blocking waitpid returns once the child is gone.
void Ser2netProcess::Kill() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

} // namespace sltx::sim
