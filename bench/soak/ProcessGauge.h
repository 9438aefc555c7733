#pragma once
// The process's own open descriptors (/proc/self/fd) and resident memory
// (/proc/self/statm), for long runs that must stay flat.

#include <cstdint>

namespace sltx::soak {

class ProcessGauge {
public:
    // Open descriptors, the one used to count them excluded; -1 when unknown.
    static int OpenDescriptors();
    // Resident set in bytes; 0 when unknown.
    static uint64_t ResidentBytes();
};

} // namespace sltx::soak
