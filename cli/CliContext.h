#pragma once
// What every sltxctl command works with: the parsed global options, the
// channel to the camera (opened on first use), exit codes and the helpers
// for usage errors, numbers and progress.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include "camera/CameraSession.h"
#include "cli/OptionParser.h"
#include "platform/ChannelOpener.h"

namespace sltx::cli {

// Exit codes beyond the camera status codes 1 to 27 (BSD sysexits values).
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 64;      // bad command line; nothing was sent
inline constexpr int kExitDataError = 65;  // a data file that is not this program's or is incomplete
inline constexpr int kExitNoInput = 66;    // a data file that cannot be read
inline constexpr int kExitCantCreate = 73; // a data file that cannot be written
// Two register sets differ (diff), or the camera does not hold what write-all
// --verify wrote. Outside the camera status codes and the values above.
inline constexpr int kExitDiffer = 80;
// fleet: at least one camera of the inventory failed (not reached, a refused
// or broken exchange, or its file not saved); every other camera's result
// stands. Outside the camera status codes and the values above.
inline constexpr int kExitCameraFailed = 81;

// Environment variable that divides every protocol time-out (tests use it to
// run time-out paths in milliseconds). Not part of the user interface.
inline constexpr const char* kTimeoutDivisorVariable = "SLTXCTL_TIMEOUT_DIVISOR";

// The variable that names the device when no channel option is given.
inline constexpr const char* kDeviceVariable = "SLTX_DEVICE";

// None: no channel option given; the commands that need the camera then take
// SLTX_DEVICE, else the desktop's stored COM port, else stop with kExitUsage.
enum class ChannelKind { None, Port, Device, CameraLink };

struct GlobalOptions {
    ChannelKind channel = ChannelKind::None;
    int32_t port = 0;
    std::string device;
    std::string library;
    int32_t baud = 9600;
    bool trace = false;
    ChannelOptions channelOptions;   // TLS settings of a network name
};

class CliContext {
public:
    explicit CliContext(GlobalOptions options);
    ~CliContext();
    CliContext(const CliContext&) = delete;
    CliContext& operator=(const CliContext&) = delete;

    // The camera this command talks to.
    CameraSession& Session() { return m_session; }
    const GlobalOptions& Options() const { return m_options; }
    // The protocol time-outs, each divided by kTimeoutDivisorVariable when set.
    static ProtocolTimeouts Timeouts();

    // Opens the chosen channel once; 0, or the exit code after the error
    // message has been printed. A local device that does not open gets the
    // cause on the line after the status message.
    int OpenChannel();
    // Prints the message of a failed camera call (and its cause) to stderr;
    // returns its status code as the exit code.
    static int CameraFailure(const Status& status);

    // Prints "sltxctl: <text>" and a hint to stderr; returns kExitUsage.
    static int UsageError(const std::string& text);
    // Parses a command's arguments; false after a usage error naming the command.
    static bool ParseArgs(std::string_view command, const std::vector<std::string>& args,
                          std::span<const AcceptedOption> accepted, ParsedOptions& out);
    // Prints a message to stderr; returns code.
    static int Fail(int code, const std::string& text);

    // Whole-argument integers: decimal, or hexadecimal with 0x.
    static bool ParseInt(const std::string& text, int32_t& value);
    // A register by number (0 to 70) or by name (RegisterNames.h), or a
    // usage error message in error.
    static bool ParseIndex(const std::string& text, int& index, std::string& error);

    // Progress lines for the all-register commands, on stderr when it is a
    // terminal; verb e.g. "Reading". Empty when stderr is no terminal.
    CameraSession::RowProgress RowProgress(const std::string& verb);
    void EndRowProgress();

private:
    // SLTX_DEVICE, else the desktop's stored COM port; false after a usage error.
    bool ResolveDefaultChannel();

    GlobalOptions m_options;
    CameraSession m_session;
    bool m_opened = false;
    bool m_progressShown = false;
};

using Arguments = std::vector<std::string>;

} // namespace sltx::cli
