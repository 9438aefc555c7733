#pragma once
// Certificates for TLS tests and benchmarks, made with Debian's openssl command in a
// temporary folder that the destructor removes: a CA and a server
// certificate it signed for 127.0.0.1 (and no host name), another CA that
// signed nothing the server shows, and a client CA with a client certificate.

#include <filesystem>
#include <string>

namespace sltx::sim {

class TlsCertificates {
public:
    TlsCertificates();
    ~TlsCertificates();
    TlsCertificates(const TlsCertificates&) = delete;
    TlsCertificates& operator=(const TlsCertificates&) = delete;

    // False when openssl is missing or failed (see Error()).
    bool IsReady() const { return m_ready; }
    const std::string& Error() const { return m_error; }

    std::string Path(const char* file) const { return (m_dir / file).string(); }
    std::string CaCert() const { return Path("ca.crt"); }
    std::string ServerCert() const { return Path("server.crt"); }
    std::string ServerKey() const { return Path("server.key"); }
    std::string OtherCaCert() const { return Path("other-ca.crt"); }
    std::string ClientCaCert() const { return Path("client-ca.crt"); }
    std::string ClientCert() const { return Path("client.crt"); }
    std::string ClientKey() const { return Path("client.key"); }
    // A client certificate of the wrong CA (the server's, not the client CA).
    std::string StrangerCert() const { return Path("stranger.crt"); }
    std::string StrangerKey() const { return Path("stranger.key"); }

private:
    bool Run(const std::string& arguments);
    bool MakeCa(const std::string& name, const std::string& commonName);
    bool MakeSigned(const std::string& name, const std::string& ca, const std::string& commonName,
                    const std::string& extensions);

    std::filesystem::path m_dir;
    bool m_ready = false;
    std::string m_error;
};

} // namespace sltx::sim
