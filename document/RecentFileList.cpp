/*
 * Keeps a most-recent-first list of unique, non-empty paths capped at kSize, and shortens paths
 * for menu display.
 */
#include "document/RecentFileList.h"

#include <algorithm>

namespace sltx {

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    // Removing any copy first keeps entries unique, so a repeated path moves to the front.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > kSize) m_entries.resize(kSize);
}

void RecentFileList::Remove(std::size_t index) {
    if (index < m_entries.size()) m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void RecentFileList::Assign(const std::vector<std::string>& entries) {
    m_entries.clear();
    for (const std::string& e : entries) {
        if (e.empty() || std::find(m_entries.begin(), m_entries.end(), e) != m_entries.end()) continue;
        // Keeps the first kSize distinct entries in stored order.
        if (m_entries.size() == kSize) break;
        m_entries.push_back(e);
    }
}

std::string RecentFileList::Abbreviate(const std::string& path, std::size_t maxLength) {
    if (path.size() <= maxLength) return path;
    const auto lastSlash = path.find_last_of('/');
    const std::string name = lastSlash == std::string::npos ? path : path.substr(lastSlash + 1);
    // First folder: up to and including the slash after the first path component.
    const auto firstEnd = path.find('/', path.starts_with('/') ? 1 : 0);
    if (firstEnd != std::string::npos && lastSlash != std::string::npos && firstEnd < lastSlash) {
        const std::string shortened = path.substr(0, firstEnd + 1) + ".../" + name;
        if (shortened.size() <= maxLength) return shortened;
    }
    return name;
}

} // namespace sltx
