/*
 * Races non-blocking connects over a host's addresses. interleaveFamilies orders the addresses,
 * and a Racer starts them one at a time with a stagger between starts. It polls every pending
 * socket together with the abort descriptor until one connects, all fail, the deadline passes or
 * an abort arrives. connectToAny runs a Racer over a list of addresses. connectToHost first
 * resolves the name under the same deadline, then turns the outcome into an FtpError with a
 * ConnectFailure reason.
 */
#include "platform/ftp_session/connect_any.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumaro::ftp_session {
namespace {

// Starts a non-blocking connect; an invalid Fd (with `error` and its errno value) when it
// failed at once.
Fd startConnect(const SocketAddress& address, bool& connected, std::string& error,
                int& errorNumber) {
    connected = false;
    // The socket is non-blocking, so connect returns at once with EINPROGRESS instead of waiting;
    // connectError reads the real outcome once poll reports the socket writable.
    Fd fd(::socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        errorNumber = errno;
        error = std::strerror(errorNumber);
        return {};
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) ==
        0) {
        connected = true;
        return fd;
    }
    // errno is read right after connect, before another call can change it; any error other than
    // in-progress fails this address immediately.
    if (errno != EINPROGRESS) {
        errorNumber = errno;
        error = std::strerror(errorNumber);
        return {};
    }
    return fd;
}

// The outcome of a pending connect whose socket became writable: 0 when it connected.
int connectError(int fd) {
    int soError = 0;
    socklen_t len = sizeof soError;
    // SO_ERROR holds the pending connect's result; when getsockopt itself fails, its own errno is
    // returned, which the caller counts as a failed attempt as well.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) {
        return errno;
    }
    return soError;
}

// Holds one race's state: m_next indexes the next address of m_order to start, m_pending holds the
// attempts still connecting, and m_winner the first that connected. m_error and m_errno are
// overwritten by each failure, so the reported reason is that of the last address that failed.
class Racer {
public:
    Racer(std::vector<SocketAddress> order, Deadline deadline, int abortFd,
          std::chrono::milliseconds stagger)
        : m_order(std::move(order)), m_deadline(deadline), m_abortFd(abortFd), m_stagger(stagger) {}

    Fd run(WaitResult& result, std::string& error, int& errorNumber);

private:
    // Starts the next address; true with m_winner set when it connected at once.
    bool startNext();
    // Waits for the pending attempts until the next start is due; true with m_winner set
    // when one connected.
    bool waitOnce(Deadline until);

    std::vector<SocketAddress> m_order;
    Deadline m_deadline;
    int m_abortFd;
    std::chrono::milliseconds m_stagger;
    std::size_t m_next = 0;
    std::vector<Fd> m_pending;
    Fd m_winner;
    bool m_aborted = false;
    // The reported text when the order is empty: run leaves its loop on the first pass and, before
    // the deadline, reports Error with this text.
    std::string m_error = "no address";
    int m_errno = 0;
};

bool Racer::startNext() {
    bool connected = false;
    // m_next advances even when the start fails at once, so a failing address is not started
    // again.
    Fd fd = startConnect(m_order[m_next++], connected, m_error, m_errno);
    if (connected) {
        m_winner = std::move(fd);
        return true;
    }
    if (fd.valid()) {
        m_pending.push_back(std::move(fd));
    }
    return false;
}

bool Racer::waitOnce(Deadline until) {
    std::vector<pollfd> fds;
    for (const Fd& fd : m_pending) {
        fds.push_back({fd.get(), POLLOUT, 0});
    }
    // The abort descriptor goes last, so entries below m_pending.size() line up index for index
    // with m_pending.
    fds.push_back({m_abortFd, POLLIN, 0});
    if (pollUntil(fds.data(), fds.size(), until) <= 0) {
        return false;
    }
    if (fds.back().revents != 0) {
        m_aborted = true;
        return false;
    }
    // Walks backward so that erasing a failed attempt at i shifts only entries already examined,
    // keeping fds[j] matched to m_pending[j] for every smaller j.
    for (std::size_t i = m_pending.size(); i-- > 0;) {
        if (fds[i].revents == 0) {
            continue;
        }
        const int failure = connectError(m_pending[i].get());
        if (failure == 0) {
            m_winner = std::move(m_pending[i]);
            return true;
        }
        m_errno = failure;
        m_error = std::strerror(failure);
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return false;
}

Fd Racer::run(WaitResult& result, std::string& error, int& errorNumber) {
    // Starts as now, so the first address is started on the first pass.
    Deadline nextStart = Clock::now();
    while (!m_aborted && Clock::now() < m_deadline) {
        const bool moreToTry = m_next < m_order.size();
        // A new address starts when its stagger is up, or at once when nothing is pending.
        if (moreToTry && (m_pending.empty() || Clock::now() >= nextStart)) {
            if (startNext()) {
                break;
            }
            // The stagger counts from each start. If that start failed at once, m_pending may be
            // empty, and the next address starts on the next pass without waiting. With three
            // silent addresses and a 250 ms stagger, they start at 0, 250 and 500 ms.
            nextStart = Clock::now() + m_stagger;
            continue;
        }
        if (!moreToTry && m_pending.empty()) {
            break;
        }
        // While addresses remain, the wait lasts only until the next start is due; after the last
        // start it lasts up to the deadline.
        if (waitOnce(moreToTry ? std::min(nextStart, m_deadline) : m_deadline)) {
            break;
        }
    }
    if (m_winner.valid()) {
        result = WaitResult::Ready;
        return std::move(m_winner);
    }
    if (m_aborted) {
        result = WaitResult::Aborted;
        error = "connect interrupted";
    } else if (!m_pending.empty() || Clock::now() >= m_deadline) {
        result = WaitResult::Timeout;
        error = "connect timed out";
    } else {
        result = WaitResult::Error;
        error = m_error;
        errorNumber = m_errno;
    }
    return {};
}

}  // namespace

std::vector<SocketAddress> interleaveFamilies(const std::vector<SocketAddress>& addresses) {
    if (addresses.empty()) {
        return {};
    }
    // Every address whose family differs from the first's goes to `other`. For v6a, v6b, v4a the
    // order becomes v6a, v4a, v6b.
    const int firstFamily = addresses.front().family();
    std::vector<SocketAddress> first;
    std::vector<SocketAddress> other;
    for (const SocketAddress& address : addresses) {
        (address.family() == firstFamily ? first : other).push_back(address);
    }
    std::vector<SocketAddress> order;
    for (std::size_t i = 0; i < std::max(first.size(), other.size()); ++i) {
        if (i < first.size()) {
            order.push_back(first[i]);
        }
        if (i < other.size()) {
            order.push_back(other[i]);
        }
    }
    return order;
}

Fd connectToAny(const std::vector<SocketAddress>& addresses, Deadline deadline, int abortFd,
                WaitResult& result, std::string& error, std::chrono::milliseconds stagger,
                int* errorNumber) {
    Racer racer(interleaveFamilies(addresses), deadline, abortFd, stagger);
    int number = 0;
    Fd fd = racer.run(result, error, number);
    // number stays 0 unless the race ended in Error, since only that branch of run sets it.
    if (errorNumber != nullptr) {
        *errorNumber = number;
    }
    return fd;
}

Fd connectToHost(const std::string& host, std::uint16_t port, std::chrono::milliseconds timeout,
                 int abortFd, const NameLookup& lookup, FtpError& failure) {
    // One deadline covers both the lookup and the connect, so a slow lookup leaves less time for
    // connecting.
    const Deadline deadline = deadlineAfter(timeout);
    LookupResult found;
    const WaitResult looked = lookupAbortably(host, port, deadline, abortFd, found, lookup);
    if (looked == WaitResult::Aborted) {
        failure = FtpError{FtpErrorKind::Aborted, "aborted"};
        return Fd();
    }
    std::string error = found.error.empty() ? "no address" : found.error;
    // A lookup that succeeded with no addresses counts as host not found, and a failed lookup as
    // Other. These reasons stand only when no connect is tried.
    ConnectFailure reason = looked == WaitResult::Timeout ? ConnectFailure::TimedOut
                            : looked == WaitResult::Ready ? ConnectFailure::HostNotFound
                                                          : ConnectFailure::Other;
    if (!found.addresses.empty()) {
        WaitResult result;
        int errorNumber = 0;
        Fd fd = connectToAny(found.addresses, deadline, abortFd, result, error, kConnectStagger,
                             &errorNumber);
        if (result == WaitResult::Aborted) {
            failure = FtpError{FtpErrorKind::Aborted, "aborted"};
            return Fd();
        }
        if (fd.valid()) {
            return fd;
        }
        // Once a connect was tried, its outcome decides the reason: a timeout, or else the last
        // failed address's errno mapped by connectFailureOf. `error` then holds connectToAny's
        // text instead of the lookup's.
        reason = result == WaitResult::Timeout ? ConnectFailure::TimedOut
                                               : connectFailureOf(errorNumber);
    }
    failure = FtpError{FtpErrorKind::ConnectFailed, "cannot connect to " + host + ": " + error};
    failure.connectFailure = reason;
    return Fd();
}

}  // namespace lumaro::ftp_session
