#include "platform/TlsSession.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace sltx {
namespace {

// After a handshake in which the server asked for a client certificate, how
// long to wait for its verdict: under TLS 1.3 a server that refuses the
// client says so only after the client has finished its part.
constexpr uint32_t kClientVerdictWaitMs = 300;
constexpr size_t kErrorTextSize = 256;

// OpenSSL writes to the socket with write(), and a peer that has gone would
// raise SIGPIPE. The signal is blocked in this thread for the call and a
// SIGPIPE that the call raised is taken back, so that nothing process-wide changes.
class PipeSignalGuard {
public:
    PipeSignalGuard() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &m_previous);
    }
    ~PipeSignalGuard() {
        if (!m_wasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                const timespec now{0, 0};
                sigtimedwait(&pipe, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    PipeSignalGuard(const PipeSignalGuard&) = delete;
    PipeSignalGuard& operator=(const PipeSignalGuard&) = delete;

private:
    sigset_t m_previous{};
    bool m_wasPending = false;
};

std::string OpenSslText(unsigned long error) {
    char text[kErrorTextSize] = {};
    ERR_error_string_n(error, text, sizeof text);
    const char* reason = ERR_reason_error_string(error);
    return reason != nullptr ? std::string(reason) : std::string(text);
}

// The last queued error code of this thread; the queue is emptied.
unsigned long TakeLastError() {
    unsigned long last = 0;
    for (unsigned long e = ERR_get_error(); e != 0; e = ERR_get_error()) {
        last = e;
    }
    return last;
}

// The last error OpenSSL queued in this thread, in its own words; the queue is emptied.
std::string TakeOpenSslError() {
    const unsigned long last = TakeLastError();
    return last == 0 ? std::string() : OpenSslText(last);
}

bool IsAddressLiteral(const std::string& host) {
    unsigned char scratch[sizeof(in6_addr)];
    const std::string bare = host.substr(0, host.find('%'));
    return inet_pton(AF_INET, bare.c_str(), scratch) == 1 || inet_pton(AF_INET6, bare.c_str(), scratch) == 1;
}

bool WaitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, deadline.RemainingMs());
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

struct Reasons {
    const char* text;
    int reason;
};

// What a handshake error means for the user, by OpenSSL's reason code.
const Reasons kHandshakeReasons[] = {
    {"the server does not speak TLS on this port (a plain port? then leave out \"+tls\")", SSL_R_WRONG_VERSION_NUMBER},
    {"the server does not speak TLS on this port (a plain port? then leave out \"+tls\")", SSL_R_PACKET_LENGTH_TOO_LONG},
    {"the server requires a client certificate (give --tls-cert and --tls-key)", SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED},
    {"the server refused this client's certificate (bad certificate)", SSL_R_SSLV3_ALERT_BAD_CERTIFICATE},
    {"the server refused this client's certificate (its CA is unknown to the server)", SSL_R_TLSV1_ALERT_UNKNOWN_CA},
    {"the server refused this client's certificate (expired)", SSL_R_SSLV3_ALERT_CERTIFICATE_EXPIRED},
    {"the server refused this client's certificate", SSL_R_SSLV3_ALERT_UNSUPPORTED_CERTIFICATE},
    {"the server refused this client (access denied)", SSL_R_TLSV1_ALERT_ACCESS_DENIED},
    {"the server refused the handshake (handshake failure; does it require a client certificate?)",
     SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE},
};

std::string ExplainError(unsigned long error) {
    if (error == 0) {
        return "the server closed the connection during the TLS handshake";
    }
    const int reason = ERR_GET_REASON(error);
    for (const Reasons& row : kHandshakeReasons) {
        if (row.reason == reason) return row.text;
    }
    return "TLS failed: " + OpenSslText(error);
}

// Marks that the server asked for a client certificate and none is set.
int NoteCertificateRequest(SSL* ssl, X509**, EVP_PKEY**) {
    bool* asked = static_cast<bool*>(SSL_get_app_data(ssl));
    if (asked != nullptr) *asked = true;
    return 0;
}

} // namespace

struct TlsSession::Handles {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    bool certificateAsked = false;   // the server asked for one and we had none
    ~Handles() {
        if (ssl != nullptr) SSL_free(ssl);
        if (context != nullptr) SSL_CTX_free(context);
    }
};

TlsSession::TlsSession(std::unique_ptr<Handles> handles) : m_handles(std::move(handles)) {}

TlsSession::~TlsSession() {
    if (m_handles && m_handles->ssl != nullptr) {
        PipeSignalGuard guard;
        SSL_shutdown(m_handles->ssl);   // one close_notify, not waited for
        ERR_clear_error();
    }
}

std::unique_ptr<TlsSession> TlsSession::Handshake(int fd, const std::string& host, const TlsSettings& settings,
                                                  const Deadline& deadline, std::string* cause) {
    std::string scratch;
    std::string& why = cause != nullptr ? *cause : scratch;
    ERR_clear_error();
    auto handles = std::make_unique<Handles>();
    handles->context = SSL_CTX_new(TLS_client_method());
    if (handles->context == nullptr) {
        why = "TLS is not available: " + TakeOpenSslError();
        return nullptr;
    }
    SSL_CTX* context = handles->context;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // The stream's send loop goes on where a partial write stopped.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (!settings.caFile.empty()) {
        if (SSL_CTX_load_verify_locations(context, settings.caFile.c_str(), nullptr) != 1) {
            why = "cannot use the CA file " + settings.caFile + ": " + TakeOpenSslError();
            return nullptr;
        }
    } else if (SSL_CTX_set_default_verify_paths(context) != 1) {
        why = "cannot read the system's CA store: " + TakeOpenSslError();
        return nullptr;
    }
    SSL_CTX_set_verify(context, settings.insecure ? SSL_VERIFY_NONE : SSL_VERIFY_PEER, nullptr);
    if (!settings.certFile.empty()) {
        const std::string& keyFile = settings.keyFile.empty() ? settings.certFile : settings.keyFile;
        if (SSL_CTX_use_certificate_chain_file(context, settings.certFile.c_str()) != 1) {
            why = "cannot use the client certificate " + settings.certFile + ": " + TakeOpenSslError();
            return nullptr;
        }
        if (SSL_CTX_use_PrivateKey_file(context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(context) != 1) {
            why = "cannot use the client key " + keyFile + ": " + TakeOpenSslError();
            return nullptr;
        }
    } else if (!settings.keyFile.empty()) {
        why = "a client key (--tls-key) needs its certificate (--tls-cert)";
        return nullptr;
    }
    SSL_CTX_set_client_cert_cb(context, NoteCertificateRequest);
    handles->ssl = SSL_new(context);
    SSL* ssl = handles->ssl;
    if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1) {
        why = "TLS set-up failed: " + TakeOpenSslError();
        return nullptr;
    }
    SSL_set_app_data(ssl, &handles->certificateAsked);
    // The certificate must name the host the user gave: a name, or an address.
    const std::string bare = host.substr(0, host.find('%'));
    if (IsAddressLiteral(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), bare.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        SSL_set1_host(ssl, host.c_str());
    }
    for (;;) {
        int result = 0;
        int error = 0;
        {
            PipeSignalGuard guard;
            result = SSL_connect(ssl);
            error = SSL_get_error(ssl, result);
        }
        if (result == 1) {
            break;
        }
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            if (!WaitFor(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline)) {
                why = deadline.Expired() ? "no TLS handshake within the time-out (does the server speak TLS on this port?)"
                                         : "the TLS handshake failed";
                return nullptr;
            }
            continue;
        }
        const long verified = SSL_get_verify_result(ssl);
        if (verified != X509_V_OK) {
            why = std::string("the server's certificate was refused: ") + X509_verify_cert_error_string(verified);
            if (verified == X509_V_ERR_HOSTNAME_MISMATCH || verified == X509_V_ERR_IP_ADDRESS_MISMATCH) {
                why += " (it does not name " + host + ")";
            } else if (settings.caFile.empty()) {
                why += " (not signed by a CA of the system's store; --tls-ca names another)";
            } else {
                why += " (not signed by the CA in " + settings.caFile + ")";
            }
            ERR_clear_error();
            return nullptr;
        }
        why = ExplainError(TakeLastError());
        return nullptr;
    }
    auto session = std::unique_ptr<TlsSession>(new TlsSession(std::move(handles)));
    // Under TLS 1.3 a server that demands a client certificate gives its
    // verdict after the handshake; take it now, so that the open fails with
    // the reason rather than the first exchange with a lost line.
    if (session->m_handles->certificateAsked || !settings.certFile.empty()) {
        const Deadline verdict(std::min<uint64_t>(kClientVerdictWaitMs, static_cast<uint64_t>(deadline.RemainingMs())));
        for (;;) {
            uint8_t peek = 0;
            int result = 0;
            int error = 0;
            {
                PipeSignalGuard guard;
                result = SSL_peek(ssl, &peek, 1);
                error = SSL_get_error(ssl, result);
            }
            if (result > 0 || ((error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) &&
                               !WaitFor(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, verdict))) {
                break;   // data, or no verdict: the server accepted this client
            }
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
                const unsigned long last = TakeLastError();
                why = last == 0 && session->m_handles->certificateAsked
                          ? "the server closed the connection after asking for a client certificate "
                            "(give --tls-cert and --tls-key)"
                          : ExplainError(last);
                return nullptr;
            }
        }
    }
    ERR_clear_error();
    return session;
}

ssize_t TlsSession::Outcome(int result, short defaultEvents) {
    if (result > 0) {
        return result;
    }
    const int error = SSL_get_error(m_handles->ssl, result);
    ERR_clear_error();
    switch (error) {
    case SSL_ERROR_WANT_READ:
        m_waitEvents = POLLIN;
        errno = EAGAIN;
        return -1;
    case SSL_ERROR_WANT_WRITE:
        m_waitEvents = POLLOUT;
        errno = EAGAIN;
        return -1;
    case SSL_ERROR_ZERO_RETURN:
        return 0;   // the server closed the session
    case SSL_ERROR_SYSCALL:
        if (errno == 0 || errno == EAGAIN) errno = ECONNRESET;   // closed without close_notify
        return -1;
    default:
        m_waitEvents = defaultEvents;
        errno = ECONNRESET;   // a broken session cannot go on
        return -1;
    }
}

ssize_t TlsSession::Write(const uint8_t* buffer, size_t count) {
    PipeSignalGuard guard;
    errno = 0;
    const int result = SSL_write(m_handles->ssl, buffer, static_cast<int>(std::min<size_t>(count, INT_MAX)));
    return Outcome(result, POLLOUT);
}

ssize_t TlsSession::Read(uint8_t* buffer, size_t most) {
    PipeSignalGuard guard;
    errno = 0;
    const int result = SSL_read(m_handles->ssl, buffer, static_cast<int>(std::min<size_t>(most, INT_MAX)));
    return Outcome(result, POLLIN);
}

} // namespace sltx
