#pragma once
// TLS on a connected, non-blocking socket (OpenSSL): the server's certificate
// is verified against the system's CA store or a given CA file and its name
// checked against the host the user named; a client certificate is shown to
// servers that demand one. Verification is off only when the caller asks for
// it explicitly (insecure), never as a fallback.
//
// Read and Write behave like recv and send on a non-blocking socket: bytes
// moved, 0 at the end of the connection (Read), or -1 with errno; EAGAIN
// means wait for WaitEvents() on the socket and call again.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Deadline.h"

namespace sltx {

struct TlsSettings {
    std::string caFile;     // PEM; empty: the system's CA store
    std::string certFile;   // client certificate (PEM, may hold the chain); empty: none
    std::string keyFile;    // its private key (PEM); empty: taken from certFile
    bool insecure = false;  // accept any server certificate (the caller warns)
};

class TlsSession {
public:
    // Handshakes on fd before the deadline. nullptr with the reason in cause
    // (a refused certificate and why, a server that wants a client
    // certificate, a server that does not speak TLS, an unreadable file).
    static std::unique_ptr<TlsSession> Handshake(int fd, const std::string& host, const TlsSettings& settings,
                                                 const Deadline& deadline, std::string* cause);

    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    ssize_t Write(const uint8_t* buffer, size_t count);
    ssize_t Read(uint8_t* buffer, size_t most);
    // POLLIN or POLLOUT: what the last call that failed with EAGAIN waits for.
    short WaitEvents() const { return m_waitEvents; }

private:
    struct Handles;
    explicit TlsSession(std::unique_ptr<Handles> handles);
    // Maps an OpenSSL result to the socket convention; sets errno.
    ssize_t Outcome(int result, short defaultEvents);

    std::unique_ptr<Handles> m_handles;
    short m_waitEvents = 0;
};

} // namespace sltx
