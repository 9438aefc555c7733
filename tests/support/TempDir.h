#pragma once
// A folder of a test's own under /tmp, removed with everything in it when the
// test is done.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace sltx::test {

class TempDir {
public:
    // The folder is /tmp/<prefix>-XXXXXX; Made() says whether it could be made.
    explicit TempDir(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool Made() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace sltx::test
