// rfc2217+tls:// and tcp+tls:// against Debian's ser2net with its ssl
// accepter, using certificates the test makes with openssl: the server's
// certificate verified against the right CA, refused with a wrong CA or the
// system store and for a host name it does not carry, a plain client on the
// TLS port; and a server that demands a client certificate (openssl s_server).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ChannelOpener.h"
#include "support/ChildProcess.h"
#include "sim/Ser2netProcess.h"
#include "sim/TlsCertificates.h"
#include "support/SimulatedCamera.h"

extern char** environ;

namespace {

using sltx::sim::Ser2netProcess;
using sltx::sim::Ser2netSetup;
using sltx::test::SimulatedCamera;
using sltx::sim::TlsCertificates;
using Clock = std::chrono::steady_clock;

constexpr auto kReleaseWait = std::chrono::seconds(5);
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kAck = 0x06;
constexpr uint32_t kAckWaitMs = 1000;
// A plain client that meets a TLS port learns it within this.
constexpr long long kPlainClientBoundMs = 5000;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Opens, sets the line and asks the camera whether it is there: true when it
// acknowledged. cause holds the reason of a failed open.
bool CameraAnswers(const std::string& name, const sltx::ChannelOptions& options, std::string& cause) {
    sltx::ChannelOpenResult opened = sltx::OpenByteChannel(name, options);
    cause = opened.cause;
    if (!opened.Opened()) return false;
    std::unique_ptr<sltx::ByteChannel> channel = std::move(opened.channel);
    if (!channel->Configure({9600, 8, 0, 0})) {
        cause = "line settings failed";
        return false;
    }
    const sltx::IoResult sent = channel->Write(&kEnq, 1, sltx::Deadline(kAckWaitMs));
    uint8_t answer = 0;
    const sltx::IoResult got = channel->Read(&answer, 1, sltx::Deadline(kAckWaitMs));
    if (sent.count != 1 || got.count != 1) cause = "no answer to ENQ";
    return got.count == 1 && answer == kAck;
}

// openssl s_server on 127.0.0.1 that demands a client certificate of the
// client CA; it serves one client after the other.
class OpensslServer : public sltx::test::BackgroundServer {
public:
    explicit OpensslServer(const TlsCertificates& certificates, uint16_t port = Ser2netProcess::FreePort())
        : BackgroundServer({"/usr/bin/openssl", "s_server", "-quiet", "-rev", "-accept",
                            "127.0.0.1:" + std::to_string(port), "-cert", certificates.ServerCert(), "-key",
                            certificates.ServerKey(), "-CAfile", certificates.ClientCaCert(), "-Verify", "1",
                            "-verify_return_error"},
                           port) {}
    std::string Name() const { return "tcp+tls://127.0.0.1:" + std::to_string(Port()); }
};

class TlsServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_certificates.IsReady()) << m_certificates.Error();
        ASSERT_TRUE(m_camera.IsRunning()) << m_camera.Error();
    }
    Ser2netSetup Setup() const {
        Ser2netSetup setup;
        setup.noDelay = true;
        setup.tlsKey = m_certificates.ServerKey();
        setup.tlsCert = m_certificates.ServerCert();
        return setup;
    }
    sltx::ChannelOptions Trusting() const {
        sltx::ChannelOptions options;
        options.tlsCaFile = m_certificates.CaCert();
        return options;
    }

    TlsCertificates m_certificates;
    SimulatedCamera m_camera;
};

TEST_F(TlsServer, TheServerIsTrustedOnlyWithItsCaAndUnderTheNameItCarries) {
    Ser2netProcess server(m_camera.SlavePath(), Setup());
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    sltx::ChannelOptions wrongCa;
    wrongCa.tlsCaFile = m_certificates.OtherCaCert();
    sltx::ChannelOptions insecure = wrongCa;
    insecure.tlsInsecure = true;
    const std::string byName = "rfc2217+tls://localhost:" + std::to_string(server.Rfc2217Port());
    struct Case {
        const char* what;
        std::string name;
        sltx::ChannelOptions options;
        bool answers;
        const char* cause;   // part of the reason of a failed open
    };
    const Case cases[] = {
        {"rfc2217+tls, right CA", server.Rfc2217Name(), Trusting(), true, ""},
        {"tcp+tls, right CA", server.RawName(), Trusting(), true, ""},
        {"wrong CA", server.Rfc2217Name(), wrongCa, false, "certificate was refused"},
        {"system CA store", server.RawName(), {}, false, "certificate was refused"},
        {"a name the certificate does not carry", byName, Trusting(), false, "does not name localhost"},
        {"verification switched off explicitly", server.Rfc2217Name(), insecure, true, ""},
        {"a CA file that is not there", server.RawName(), [] {
             sltx::ChannelOptions o;
             o.tlsCaFile = "/nonexistent/ca.pem";
             return o;
         }(), false, "cannot use the CA file /nonexistent/ca.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(server.WaitUntilDeviceReleased(kReleaseWait));
        std::string cause;
        EXPECT_EQ(CameraAnswers(c.name, c.options, cause), c.answers) << cause;
        if (!c.answers) {
            EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
        }
    }
}

TEST_F(TlsServer, APlainClientOnTheTlsPortIsToldToAddTls) {
    Ser2netProcess server(m_camera.SlavePath(), Setup());
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    const std::string plain = "rfc2217://127.0.0.1:" + std::to_string(server.Rfc2217Port());
    const auto start = Clock::now();
    const sltx::ChannelOpenResult opened = sltx::OpenByteChannel(plain);
    EXPECT_FALSE(opened.Opened());
    EXPECT_LE(MsSince(start), kPlainClientBoundMs);
    EXPECT_NE(opened.cause.find("rfc2217+tls://127.0.0.1:"), std::string::npos) << opened.cause;
}

// ser2net 4.3's ssl accepter refuses every client certificate in its
// clientauth mode here ("unable to get local issuer certificate" with the
// right CA as a file or as a hashed folder), so the server that demands one
// is openssl's own test server, -Verify 1.
TEST_F(TlsServer, AServerThatDemandsAClientCertificateGetsTheRightOneOrSaysWhy) {
    OpensslServer server(m_certificates);
    ASSERT_TRUE(server.Listening());
    sltx::ChannelOptions client = Trusting();
    client.tlsCertFile = m_certificates.ClientCert();
    client.tlsKeyFile = m_certificates.ClientKey();
    sltx::ChannelOptions stranger = Trusting();
    stranger.tlsCertFile = m_certificates.StrangerCert();
    stranger.tlsKeyFile = m_certificates.StrangerKey();
    sltx::ChannelOptions keyAlone = Trusting();
    keyAlone.tlsKeyFile = m_certificates.ClientKey();
    struct Case {
        const char* what;
        sltx::ChannelOptions options;
        const char* cause;   // empty: the open succeeds
    };
    const Case cases[] = {
        {"the client's certificate", client, ""},
        {"no client certificate", Trusting(), "client certificate"},
        {"a certificate of another CA", stranger, "refused this client"},
        {"a key without its certificate", keyAlone, "needs its certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sltx::ChannelOpenResult opened = sltx::OpenByteChannel(server.Name(), c.options);
        if (*c.cause == 0) {
            ASSERT_TRUE(opened.Opened()) << opened.cause;
            EXPECT_TRUE(opened.channel->Configure({9600, 8, 0, 0}));
        } else {
            EXPECT_FALSE(opened.Opened());
            EXPECT_NE(opened.cause.find(c.cause), std::string::npos) << opened.cause;
        }
    }
}

} // namespace
