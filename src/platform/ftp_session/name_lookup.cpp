/*
 * Resolves host names without holding the caller past its deadline or an abort. A literal address
 * is resolved on the caller's thread by a numeric-only getaddrinfo. Any other name goes to a
 * detached helper thread, which stores its result in shared state and signals an eventfd. The
 * caller waits on that eventfd, the deadline and the abort descriptor through waitUntil.
 */
#include "platform/ftp_session/name_lookup.h"

#include <netdb.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace lumaro::ftp_session {
namespace {

LookupResult resolveWith(const std::string& host, std::uint16_t port, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    LookupResult result;
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (rc != 0) {
        result.error = ::gai_strerror(rc);
        return result;
    }
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        SocketAddress address;
        // Copies ai_addrlen bytes of the system's address into the entry's storage.
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        result.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    return result;
}

// What the helper thread and the waiting caller share; whichever ends last frees it.
struct PendingLookup {
    // Nonblocking, and closed on exec so a child process does not inherit it.
    Fd done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};  // readable once `result` is set
    std::mutex mutex;
    LookupResult result;
};

}  // namespace

LookupResult systemLookup(const std::string& host, std::uint16_t port) {
    return resolveWith(host, port, AI_NUMERICSERV);
}

WaitResult lookupAbortably(const std::string& host, std::uint16_t port, Deadline deadline,
                           int abortFd, LookupResult& result, const NameLookup& lookup) {
    // AI_NUMERICHOST makes getaddrinfo fail at once for a name rather than query a resolver; that
    // failure's error is overwritten below.
    result = resolveWith(host, port, AI_NUMERICHOST | AI_NUMERICSERV);
    if (!result.addresses.empty()) {
        return WaitResult::Ready;
    }
    // Shared, so that a helper that outlives a timed-out or aborted caller still writes into live
    // memory.
    auto pending = std::make_shared<PendingLookup>();
    if (!pending->done.valid()) {
        result.error = std::strerror(errno);
        return WaitResult::Error;
    }
    try {
        // Host, port and lookup are captured by value, since the caller's references may be gone
        // when the helper runs.
        std::thread([pending, host, port, lookup] {
            LookupResult found = lookup(host, port);
            // Pairs with the caller's lock, so the caller never reads a half-moved result.
            std::lock_guard lock(pending->mutex);
            pending->result = std::move(found);
            const std::uint64_t one = 1;
            // Adding 1 to the counter makes the eventfd readable, which ends the caller's wait.
            [[maybe_unused]] ssize_t n = ::write(pending->done.get(), &one, sizeof one);
        }).detach();
    } catch (const std::system_error& e) {
        result.error = e.what();  // no thread to be had: the machine is out of resources
        return WaitResult::Error;
    }
    const WaitResult waited = waitUntil(pending->done.get(), POLLIN, deadline, abortFd);
    if (waited == WaitResult::Ready) {
        std::lock_guard lock(pending->mutex);
        result = std::move(pending->result);
    } else {
        result.error = waited == WaitResult::Timeout ? "name lookup timed out" : "aborted";
    }
    return waited;
}

}  // namespace lumaro::ftp_session
