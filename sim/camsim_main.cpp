// sltx-camsim: the camera simulator on a pseudo-terminal. Prints the slave
// device path on its first line, then answers the camera protocol until
// SIGTERM or SIGINT (or the end of standard input with --exit-on-stdin-close).

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "sim/CameraSimulator.h"
#include "sim/SimOptions.h"
#include "sim/SimPtyServer.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 64;

int g_wakeWrite = -1;

// The handler only writes one byte to the wake pipe. The pipe is non-blocking, so a full pipe
// drops the byte instead of stalling the handler, and one byte already waiting is enough to stop
// Serve.
void OnStopSignal(int) {
    const char byte = 1;
    // Async-signal-safe: the serving loop sees the pipe become readable.
    [[maybe_unused]] ssize_t ignored = ::write(g_wakeWrite, &byte, 1);
}

void TraceBytes(bool received, const uint8_t* bytes, size_t count) {
    // The static is set on the first call, so times are milliseconds since the first traced block.
    static const auto start = std::chrono::steady_clock::now();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%8lld ms %s", static_cast<long long>(ms), received ? "PC->CAM" : "CAM->PC");
    for (size_t i = 0; i < count; ++i) {
        std::fprintf(stderr, " %02X", bytes[i]);
    }
    std::fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help and --version are looked for anywhere among the arguments before any parsing, so they
    // take effect even next to a bad option.
    for (const auto& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(sltx::sim::SimOptionsHelp("sltx-camsim").c_str(), stdout);
            return kExitOk;
        }
        if (arg == "--version") {
            std::printf("sltx-camsim %s\n", SLTX_VERSION);
            return kExitOk;
        }
    }
    sltx::sim::SimOptions options;
    std::string error;
    if (!sltx::sim::ParseSimOptions(args, options, error)) {
        std::fprintf(stderr, "sltx-camsim: %s\nTry 'sltx-camsim --help'.\n", error.c_str());
        return kExitUsage;
    }

    sltx::sim::CameraSimulator simulator(options);
    // Both callbacks capture simulator by reference, and simulator is declared before server so it
    // outlives it. The pace callback reads the options on every byte sent.
    sltx::sim::SimPtyServer server(
        [&](const uint8_t* bytes, size_t count) { return simulator.FeedTimed(bytes, count); },
        [&] { return simulator.Options().paceBaud; });
    if (!server.Open(error)) {
        std::fprintf(stderr, "sltx-camsim: %s\n", error.c_str());
        return kExitFailure;
    }
    if (options.trace) {
        server.SetTrace(TraceBytes);
    }

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("sltx-camsim: pipe");
        return kExitFailure;
    }
    // The handler can reach the write end only through this global, and it is set before sigaction
    // so a signal never finds -1 there.
    g_wakeWrite = wake[1];
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // SIGPIPE is ignored so a write to a closed output fails with an error instead of ending the
    // program.
    std::signal(SIGPIPE, SIG_IGN);

    // The slave path is printed and flushed only once the terminal and signal handling are ready,
    // so whoever reads the first line can open the device at once.
    std::printf("%s\n", server.SlavePath().c_str());
    std::fflush(stdout);

    const auto reason = server.Serve(wake[0], options.exitOnStdinClose ? STDIN_FILENO : -1);
    ::close(wake[0]);
    ::close(wake[1]);
    // Woken and InputClosed both end with exit status 0; only a terminal failure is reported as an
    // error.
    if (reason == sltx::sim::SimPtyServer::StopReason::Failed) {
        std::fprintf(stderr, "sltx-camsim: the pseudo-terminal failed\n");
        return kExitFailure;
    }
    return kExitOk;
}
