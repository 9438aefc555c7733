#pragma once
// The File menu's list of recently opened or saved data files, most recent
// first, at most four.

#include <cstddef>
#include <string>
#include <vector>

namespace sltx {

class RecentFileList {
public:
    static constexpr std::size_t kSize = 4;
    static constexpr std::size_t kDisplayLength = 30;   // characters of a menu entry's path

    // Moves the path to the front (adding it when new) and drops the oldest beyond kSize.
    void Add(const std::string& path);
    void Remove(std::size_t index);
    // Replaces the list by stored entries (empty ones skipped, duplicates dropped).
    void Assign(const std::vector<std::string>& entries);

    const std::vector<std::string>& Entries() const { return m_entries; }

    // The path shortened for a menu: whole when it fits, else the first folder, "..."
    // and the file name, else the file name alone.
    static std::string Abbreviate(const std::string& path, std::size_t maxLength = kDisplayLength);

private:
    std::vector<std::string> m_entries;
};

} // namespace sltx
