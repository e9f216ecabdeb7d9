#pragma once
// Connecting to a host that has several addresses (IPv6 and IPv4, or several of one family).
// The addresses are tried in the order RFC 8305 gives: the families take turns, starting with
// the one the resolver put first. A new attempt starts when the one before it fails, or after
// a short stagger while it is still pending, so a refused or unreachable address never fails a
// connect that another address would make, and a silent one costs the stagger, not the whole
// connect timeout. The first attempt that connects wins; the others are closed.

#include <chrono>
#include <string>
#include <vector>

#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/name_lookup.h"
#include "platform/ftp_session/socket_io.h"

namespace lumaro::ftp_session {

// How long an attempt runs alone before the next address is tried beside it.
inline constexpr std::chrono::milliseconds kConnectStagger{250};

// The addresses with their families taking turns, the first address's family first; within a
// family the resolver's order is kept.
std::vector<SocketAddress> interleaveFamilies(const std::vector<SocketAddress>& addresses);

// Connects to one of `addresses` (tried as interleaveFamilies orders them) before `deadline`.
// On failure returns an invalid Fd and sets `result` (Timeout, Aborted or Error) and `error`
// to the reason of the last address that failed; with Error, `errorNumber` (when given) to
// that reason's errno value.
Fd connectToAny(const std::vector<SocketAddress>& addresses, Deadline deadline, int abortFd,
                WaitResult& result, std::string& error,
                std::chrono::milliseconds stagger = kConnectStagger, int* errorNumber = nullptr);

// Looks `host` up with `lookup` and connects to one of its addresses, both within `timeout`;
// `abortFd` (may be -1) becoming readable ends either at once. On failure returns an invalid
// Fd and sets `failure`: Aborted, or ConnectFailed with the reason in its connectFailure.
Fd connectToHost(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                 int abortFd, const NameLookup& lookup, FtpError& failure);

}  // namespace lumaro::ftp_session
