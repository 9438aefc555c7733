/*
 * Reads this process's open descriptor count and resident memory from Linux /proc. Either reading
 * falls back to -1 or 0 when its file cannot be read.
 */
#include "bench/soak/ProcessGauge.h"

#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace sltx::soak {

int ProcessGauge::OpenDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    ::closedir(dir);
    // The directory stream opened for the count is itself listed under /proc/self/fd. Four entries
    // besides the dot entries therefore return three.
    return count - 1;   // the directory stream itself
}

uint64_t ProcessGauge::ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t sizePages = 0;
    uint64_t residentPages = 0;
    if (!(statm >> sizePages >> residentPages)) {
        return 0;
    }
    return residentPages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace sltx::soak
