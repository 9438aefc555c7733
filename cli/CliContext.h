#pragma once
// What every sltxctl command works with: the parsed global options, the
// channel to the camera (opened on first use), exit codes and the helpers
// for usage errors, numbers and progress.

#include <cstdint>
#include <string>
#include <vector>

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

// Environment variable that divides every protocol time-out (tests use it to
// run time-out paths in milliseconds). Not part of the user interface.
inline constexpr const char* kTimeoutDivisorVariable = "SLTXCTL_TIMEOUT_DIVISOR";

enum class ChannelKind { Port, Device, CameraLink };

struct GlobalOptions {
    ChannelKind channel = ChannelKind::Port;
    int32_t port = 1;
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

    // Opens the chosen channel once; 0, or the exit code after the error
    // message has been printed.
    int OpenChannel();
    // Exit code for a failed camera operation whose message has been shown:
    // the stored status code.
    int CameraFailure() const;

    // Prints "sltxctl: <text>" and a hint to stderr; returns kExitUsage.
    static int UsageError(const std::string& text);
    // Prints a message to stderr; returns code.
    static int Fail(int code, const std::string& text);

    // Whole-argument integers: decimal, or hexadecimal with 0x.
    static bool ParseInt(const std::string& text, int32_t& value);
    // A register index 0 to 71, or a usage error message in error.
    static bool ParseIndex(const std::string& text, int& index, std::string& error);

    // Progress lines for the all-register commands, on stderr when it is a
    // terminal; verb e.g. "Reading".
    void StartRowProgress(const std::string& verb, int rows);
    void EndRowProgress();

private:
    GlobalOptions m_options;
    bool m_opened = false;
    bool m_progressShown = false;
};

using Arguments = std::vector<std::string>;

} // namespace sltx::cli
