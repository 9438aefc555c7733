/*
 * Builds a throw-away set of test certificates by running the openssl command in a new folder
 * under /tmp, and removes that folder with its contents on destruction. The constructor writes two
 * extension files, then makes three self-signed CAs and three certificates signed by them. The
 * chain of && stops at the first failing command, leaving m_ready false and that command in
 * m_error.
 */
#include "sim/TlsCertificates.h"

#include <cstdlib>
#include <fstream>

namespace sltx::sim {
namespace {
constexpr const char* kKeyOptions = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
constexpr const char* kDays = "2";
}

TlsCertificates::TlsCertificates() {
    char dir[] = "/tmp/sltx-certs-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        m_error = "no temporary folder";
        return;
    }
    m_dir = dir;
    {
        // Each stream is a temporary that is closed and flushed at the end of its statement, so
        // both files are complete before MakeSigned passes them to openssl by name.
        std::ofstream(m_dir / "server.ext") << "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n";
        std::ofstream(m_dir / "client.ext") << "extendedKeyUsage=clientAuth\n";
    }
    m_ready = MakeCa("ca", "sltx test CA") && MakeCa("other-ca", "sltx other CA") &&
              MakeCa("client-ca", "sltx client CA") && MakeSigned("server", "ca", "127.0.0.1", "server.ext") &&
              MakeSigned("client", "client-ca", "sltx test client", "client.ext") &&
              MakeSigned("stranger", "other-ca", "sltx stranger", "client.ext");
}

TlsCertificates::~TlsCertificates() {
    std::error_code error;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, error);
}

bool TlsCertificates::Run(const std::string& arguments) {
    // Every command runs inside the certificate folder, so the plain file names built by MakeCa
    // and MakeSigned resolve there. All openssl output is appended to openssl.log.
    const std::string command = "cd '" + m_dir.string() + "' && openssl " + arguments + " >>openssl.log 2>&1";
    if (std::system(command.c_str()) != 0) {
        m_error = "openssl " + arguments + " failed (see " + (m_dir / "openssl.log").string() + ")";
        return false;
    }
    return true;
}

bool TlsCertificates::MakeCa(const std::string& name, const std::string& commonName) {
    return Run(std::string("req -x509 ") + kKeyOptions + " -keyout " + name + ".key -out " + name + ".crt -days " +
               kDays + " -subj '/CN=" + commonName + "'");
}

bool TlsCertificates::MakeSigned(const std::string& name, const std::string& ca, const std::string& commonName,
                                  const std::string& extensions) {
    // A key and a signing request are made first, then the named CA signs the request;
    // -CAcreateserial creates the CA's serial file the first time it signs.
    return Run(std::string("req ") + kKeyOptions + " -keyout " + name + ".key -out " + name + ".csr -subj '/CN=" +
               commonName + "'") &&
           Run("x509 -req -in " + name + ".csr -CA " + ca + ".crt -CAkey " + ca + ".key -CAcreateserial -out " +
               name + ".crt -days " + kDays + " -extfile " + extensions);
}

} // namespace sltx::sim
