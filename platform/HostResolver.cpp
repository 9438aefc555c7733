/*
 * Resolves host:port to stream-socket addresses without blocking past a deadline. A numeric
 * address is parsed at once on the caller's thread. Any other name is looked up with getaddrinfo
 * on a detached thread, while the caller waits on a condition variable until the deadline. The
 * shared Lookup and its abandoned flag, both read under the mutex, decide which side frees the
 * address list. ResultFor turns a return code and a list into a ResolveResult.
 */
#include "platform/HostResolver.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sltx {
namespace {

// What the lookup thread hands over. Shared by the thread and the caller, so
// that whichever lets go last frees it.
struct Lookup {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;   // the caller's deadline passed; the thread frees the result
    int code = 0;
    addrinfo* found = nullptr;
};

int LookUp(const std::string& host, const std::string& service, int extraFlags, addrinfo** found) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | extraFlags;
    const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, found);
    // A failed numeric parse is not retried, so ResolveHost goes on to the threaded lookup.
    if (code == 0 || (extraFlags & AI_NUMERICHOST) != 0) {
        return code;
    }
    // AI_ADDRCONFIG hides ::1 and 127.0.0.1 on a host with loopback only.
    hints.ai_flags = AI_NUMERICSERV;
    return getaddrinfo(host.c_str(), service.c_str(), &hints, found);
}

ResolveResult ResultFor(int code, addrinfo* found) {
    ResolveResult result;
    result.addresses.reset(found);
    if (code == 0 && found != nullptr) {
        return result;
    }
    result.addresses.reset();
    // A success code with an empty list counts as NotFound, with the reason "no address".
    result.failure = (code == EAI_NONAME || code == EAI_NODATA || code == EAI_ADDRFAMILY || code == 0)
                         ? ResolveResult::Failure::NotFound
                         : ResolveResult::Failure::Failed;
    result.reason = code == 0 ? "no address" : gai_strerror(code);
    return result;
}

} // namespace

ResolveResult ResolveHost(const std::string& host, uint16_t port, const Deadline& deadline) {
    const std::string service = std::to_string(port);
    // An address needs no resolver and cannot block.
    addrinfo* numeric = nullptr;
    if (LookUp(host, service, AI_NUMERICHOST, &numeric) == 0) {
        return ResultFor(0, numeric);
    }
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, service] {
        addrinfo* found = nullptr;
        const int code = LookUp(host, service, AI_ADDRCONFIG, &found);
        std::lock_guard<std::mutex> lock(lookup->mutex);
        // This test and the setting of abandoned both happen under the mutex, so the list is taken
        // either by the caller through ResultFor or by this thread, never by both.
        if (lookup->abandoned) {
            if (found != nullptr) freeaddrinfo(found);
            return;
        }
        lookup->code = code;
        lookup->found = found;
        lookup->done = true;
        lookup->finished.notify_one();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    // RemainingMs rounds up, so the absolute wait never ends before the deadline does.
    const auto until = Deadline::Clock::now() + std::chrono::milliseconds(deadline.RemainingMs());
    // The predicate also catches a result stored before the wait began. If the deadline passes
    // first, abandoned is set while the lock is still held, so the thread then frees what it
    // finds.
    if (!lookup->finished.wait_until(lock, until, [&] { return lookup->done; })) {
        lookup->abandoned = true;
        ResolveResult result;
        result.failure = ResolveResult::Failure::TimedOut;
        result.reason = "no answer from the name resolver";
        return result;
    }
    return ResultFor(lookup->code, lookup->found);
}

} // namespace sltx
