// Remote camera benchmark: ReadAll (71 exchanges) against sltx-camsim
// straight on its pseudo-terminal, and through ser2net on 127.0.0.1 over
// rfc2217:// and tcp://, best and median of N runs on one open channel, per
// exchange; the difference is what the network path adds to each exchange.
// The simulator answers as a camera does: the ACK of a frame and its reply
// are two writes (--reply-gap), so that a server which leaves Nagle on sends
// them as two segments and holds the second until the first is acknowledged.
// The README's configuration is measured inside TLS as well.
// Also the time to open each channel (connect, option negotiation, line
// settings, the quiet wait for what the server's device held).
//
// Prints one table line per figure: "key | measured | target | verdict".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "camera/CameraSession.h"
#include "sim/CamsimProcess.h"
#include "sim/Ser2netProcess.h"
#include "sim/TlsCertificates.h"

namespace {

using sltx::bench::Seconds;
using sltx::sim::CamsimProcess;
using sltx::sim::Ser2netProcess;
using Clock = std::chrono::steady_clock;

constexpr int kBaud = 115200;
constexpr int kReadAllExchanges = 71;
constexpr int kDefaultRuns = 9;
constexpr double kAddedTargetUs = 500.0;
constexpr auto kReleaseWait = std::chrono::seconds(5);
// A camera's time from a frame's ACK to its reply.
constexpr int kDefaultReplyGapUs = 200;

struct Figures {
    bool ok = false;
    double openMs = 0;
    double bestUs = 0;     // per exchange
    double medianUs = 0;   // per exchange
};

Figures Measure(const std::string& device, int runs, const sltx::ChannelOptions& options = {}) {
    Figures f;
    CameraSession camera;
    camera.Connection().SetChannelOptions(options);
    const auto openStart = Clock::now();
    const sltx::Status opened = camera.Connection().OpenDevice(device, kBaud);
    if (opened.Failed()) {
        std::fprintf(stderr, "%s: %s\n", device.c_str(), opened.Message().c_str());
        return f;
    }
    f.openMs = Seconds(Clock::now() - openStart) * 1e3;
    if (const RegisterRunResult warmUp = camera.ReadAll(); !warmUp.Ok()) {
        std::fprintf(stderr, "%s: %s\n", device.c_str(), warmUp.status.Message().c_str());
        return f;
    }
    std::vector<double> perExchangeUs;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (const RegisterRunResult run = camera.ReadAll(); !run.Ok()) {
            std::fprintf(stderr, "%s: %s\n", device.c_str(), run.status.Message().c_str());
            return f;
        }
        perExchangeUs.push_back(Seconds(Clock::now() - start) * 1e6 / kReadAllExchanges);
    }
    std::sort(perExchangeUs.begin(), perExchangeUs.end());
    f.ok = true;
    f.bestUs = perExchangeUs.front();
    f.medianUs = perExchangeUs[perExchangeUs.size() / 2];
    return f;
}

} // namespace

int main(int argc, char** argv) {
    int runs = kDefaultRuns;
    int replyGapUs = kDefaultReplyGapUs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--reply-gap" && i + 1 < argc) {
            replyGapUs = std::max(0, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--reply-gap US]\n", argv[0]);
            return 2;
        }
    }
    CamsimProcess camsim(SLTX_CAMSIM_PATH, {"--reply-gap", std::to_string(replyGapUs)});
    if (camsim.Path().empty()) {
        std::fprintf(stderr, "sltx-camsim did not start\n");
        return 1;
    }
    // ser2net as the README sets it up ("chardelay: false", "tcp(nodelay)"),
    // with Nagle left on (ser2net's default), and as installed (it also holds
    // camera bytes back for at least 1 ms to gather more).
    sltx::sim::Ser2netSetup readmeSetup;
    readmeSetup.noDelay = true;
    Ser2netProcess readme(camsim.Path(), readmeSetup);
    Ser2netProcess nagle(camsim.Path(), false);
    Ser2netProcess delaying(camsim.Path(), true);
    // The README's configuration inside TLS, with certificates made for the run.
    sltx::sim::TlsCertificates certificates;
    if (!certificates.IsReady()) {
        std::printf("(h) ReadAll over TLS: MISSING (%s)\n", certificates.Error().c_str());
        return 1;
    }
    sltx::sim::Ser2netSetup tlsSetup = readmeSetup;
    tlsSetup.tlsKey = certificates.ServerKey();
    tlsSetup.tlsCert = certificates.ServerCert();
    Ser2netProcess tls(camsim.Path(), tlsSetup);
    sltx::ChannelOptions trusting;
    trusting.tlsCaFile = certificates.CaCert();
    const Ser2netProcess* servers[] = {&readme, &nagle, &delaying, &tls};
    for (const Ser2netProcess* server : servers) {
        if (!server->IsRunning()) {
            std::printf("(h) ReadAll over ser2net: MISSING (%s)\n", server->Error().c_str());
            return 1;
        }
    }
    struct Row {
        const char* label;
        std::string device;
        const Ser2netProcess* server;
        Figures figures;
        sltx::ChannelOptions options;
    };
    std::vector<Row> rows = {
        {"straight on the pseudo-terminal", camsim.Path(), nullptr, {}, {}},
        {"ser2net rfc2217:// on 127.0.0.1, chardelay false, nodelay", readme.Rfc2217Name(), &readme, {}, {}},
        {"ser2net tcp:// on 127.0.0.1, chardelay false, nodelay", readme.RawName(), &readme, {}, {}},
        {"ser2net rfc2217:// on 127.0.0.1, chardelay false, Nagle on", nagle.Rfc2217Name(), &nagle, {}, {}},
        {"ser2net tcp:// on 127.0.0.1, chardelay false, Nagle on", nagle.RawName(), &nagle, {}, {}},
        {"ser2net rfc2217:// on 127.0.0.1, ser2net's default chardelay", delaying.Rfc2217Name(), &delaying, {}, {}},
        {"ser2net rfc2217+tls:// on 127.0.0.1, chardelay false, nodelay", tls.Rfc2217Name(), &tls, {}, trusting},
        {"ser2net tcp+tls:// on 127.0.0.1, chardelay false, nodelay", tls.RawName(), &tls, {}, trusting},
    };
    std::printf("camera-like simulator: ACK and reply %d us apart\n", replyGapUs);
    int status = 0;
    for (Row& row : rows) {
        // One client at a time: the other servers must have let go of the device.
        for (const Ser2netProcess* server : servers) {
            server->WaitUntilDeviceReleased(kReleaseWait);
        }
        row.figures = Measure(row.device, runs, row.options);
        if (!row.figures.ok) status = 1;
    }
    const Figures& straight = rows[0].figures;
    std::printf("| figure | measured | target | verdict |\n|---|---|---|---|\n");
    for (const Row& row : rows) {
        if (!row.figures.ok) {
            std::printf("| (h) ReadAll, %s | FAILED | - | - |\n", row.label);
            continue;
        }
        std::printf("| (h) ReadAll, %s (best / median of %d) | %.1f / %.1f us per exchange (71 exchanges) | - | - |\n",
                    row.label, runs, row.figures.bestUs, row.figures.medianUs);
    }
    for (size_t i = 1; i < rows.size() && straight.ok; ++i) {
        const Figures& f = rows[i].figures;
        if (!f.ok) continue;
        const double addedBest = f.bestUs - straight.bestUs;
        const double addedMedian = f.medianUs - straight.medianUs;
        const bool met = addedBest <= kAddedTargetUs && addedMedian <= kAddedTargetUs;
        std::printf("|     added per exchange, %s | %.1f us (best), %.1f us (median) | <= %.0f us | %s |\n",
                    rows[i].label, addedBest, addedMedian, kAddedTargetUs, met ? "met" : "MISSED");
    }
    for (const Row& row : rows) {
        if (row.figures.ok) {
            std::printf("| (h) open at %d baud, %s | %.1f ms | - | - |\n", kBaud, row.label, row.figures.openMs);
        }
    }
    return status;
}
