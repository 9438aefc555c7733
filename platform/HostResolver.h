#pragma once
// Host name lookup bounded by a deadline. The system resolver blocks for as
// long as its DNS servers take; the lookup runs on a thread of its own, and a
// caller whose deadline passes goes on without it (the thread ends by itself
// and frees what it found). Numeric addresses are parsed without a thread.

#include <netdb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Deadline.h"

namespace sltx {

struct AddressListDeleter {
    void operator()(addrinfo* list) const {
        if (list != nullptr) freeaddrinfo(list);
    }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

struct ResolveResult {
    enum class Failure {
        None,
        NotFound,   // the name does not exist, or has no address
        TimedOut,   // the resolver did not answer before the deadline
        Failed,     // any other resolver error (no DNS server reachable, ...)
    };
    AddressList addresses;   // stream sockets, in the resolver's order
    Failure failure = Failure::None;
    std::string reason;      // the resolver's own words, for a failure
};

// Addresses for TCP connections to host:port.
ResolveResult ResolveHost(const std::string& host, uint16_t port, const Deadline& deadline);

} // namespace sltx
