#pragma once
// For tests and benchmarks: the Debian ser2net daemon in the foreground,
// sharing one serial device on two free ports of 127.0.0.1: one Telnet with
// the COM Port Control Option, one plain TCP. The constructor returns once
// both ports listen; the destructor kills and reaps it, and the kernel kills
// it should the starting thread end first.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace sltx::sim {

// How the ser2net connections are set up.
struct Ser2netSetup {
    // ser2net's default of holding camera bytes back for at least 1 ms to
    // gather more; off, every byte is passed on as it comes.
    bool charDelay = false;
    // TCP_NODELAY on the accepted connections ("tcp(nodelay)"); off, Nagle
    // holds a small segment while an earlier one is unacknowledged.
    bool noDelay = false;
    // TLS on both ports when tlsKey and tlsCert are set (PEM files).
    std::string tlsKey;
    std::string tlsCert;
};

class Ser2netProcess {
public:
    // ser2net with Nagle left on, its own default, and "chardelay: false"
    // unless charDelay.
    explicit Ser2netProcess(const std::string& device, bool charDelay = false);
    Ser2netProcess(const std::string& device, const Ser2netSetup& setup);
    ~Ser2netProcess();
    Ser2netProcess(const Ser2netProcess&) = delete;
    Ser2netProcess& operator=(const Ser2netProcess&) = delete;

    // False when ser2net is missing or did not come up (see Error()).
    bool IsRunning() const { return m_pid > 0 && m_rfc2217Port != 0; }
    const std::string& Error() const { return m_error; }

    // The device names of the two ports; with TLS the "+tls" schemes.
    std::string Rfc2217Name() const { return Scheme("rfc2217") + "127.0.0.1:" + std::to_string(m_rfc2217Port); }
    std::string RawName() const { return Scheme("tcp") + "127.0.0.1:" + std::to_string(m_rawPort); }
    uint16_t Rfc2217Port() const { return m_rfc2217Port; }
    uint16_t RawPort() const { return m_rawPort; }

    // Waits until ser2net no longer holds the device open. It closes the
    // device a moment after a client leaves, and refuses a client of its
    // other port while it still holds it.
    bool WaitUntilDeviceReleased(std::chrono::milliseconds timeout) const;

    // Ends the server at once with SIGKILL, as a machine that goes down, and reaps it.
    void Kill();

    // The ser2net program, empty when it is not installed.
    static std::string ProgramPath();
    // A port of 127.0.0.1 that nothing listens on at the moment of the call.
    static uint16_t FreePort();

private:
    bool Start(const std::string& device);
    std::string Scheme(const char* base) const {
        return std::string(base) + (m_setup.tlsKey.empty() ? "://" : "+tls://");
    }
    // The accepter's layers in front of "tcp...,127.0.0.1,PORT".
    std::string AccepterPrefix(bool telnet) const;

    Ser2netSetup m_setup;

    pid_t m_pid = -1;
    uint16_t m_rfc2217Port = 0;
    uint16_t m_rawPort = 0;
    std::string m_device;
    std::filesystem::path m_dir;
    std::string m_error;
};

} // namespace sltx::sim
