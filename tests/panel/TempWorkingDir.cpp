/*
 * Makes a unique temporary folder the current folder for the object's lifetime, then goes back and
 * deletes it; ReadFileBytes returns a file's whole contents.
 */
#include "TempWorkingDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace sltx::test {

TempWorkingDir::TempWorkingDir() : m_previous(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sltx-panel-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so the buffer of pattern ends up holding the real
    // folder name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    std::filesystem::current_path(m_path);
}

TempWorkingDir::~TempWorkingDir() {
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
    std::filesystem::remove_all(m_path, ec);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace sltx::test
