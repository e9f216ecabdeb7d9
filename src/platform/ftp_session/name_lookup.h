#pragma once
// Turning a host name into addresses without blocking the caller beyond its deadline or an
// abort. getaddrinfo() cannot be interrupted, so a name that needs a lookup is resolved on a
// helper thread while the caller waits for it, its deadline and the abort descriptor
// together; a caller that stops waiting leaves the helper to finish on its own. A literal
// address ("127.0.0.1", "::1") needs no lookup and no thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ftp_session/socket_io.h"

namespace lumaro::ftp_session {

struct LookupResult {
    std::vector<SocketAddress> addresses;  // in the order to try them
    std::string error;                     // why there are none
};

// A blocking lookup of `host` for TCP `port`.
using NameLookup = std::function<LookupResult(const std::string& host, std::uint16_t port)>;

// The system's resolver (getaddrinfo), blocking.
LookupResult systemLookup(const std::string& host, std::uint16_t port);

// Resolves `host` with `lookup` on a helper thread, or at once when it is a literal address.
// Ready with `result` filled (its addresses may be empty, with the error); Timeout when the
// deadline passed first; Aborted when `abortFd` (may be -1) became readable first.
WaitResult lookupAbortably(const std::string& host, std::uint16_t port, Deadline deadline,
                           int abortFd, LookupResult& result,
                           const NameLookup& lookup = systemLookup);

}  // namespace lumaro::ftp_session
