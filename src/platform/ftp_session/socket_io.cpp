/*
 * Provides the socket helpers of the FTP engine: an owning descriptor, deadline-bounded poll
 * waits, address accessors and a non-blocking connect. connectTo starts the connect on a
 * non-blocking socket and, while it is in progress, calls waitUntil. waitUntil polls the socket
 * together with an abort descriptor through pollUntil. The socket's SO_ERROR then decides the
 * outcome. SocketAddress picks sockaddr_in for AF_INET and treats every other family as
 * sockaddr_in6.
 */
#include "platform/ftp_session/socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumaro::ftp_session {
namespace {

// Longer deadlines are waited out by pollUntil's loop in slices of at most one hour.
constexpr long long kMaxPollMs = 3600 * 1000;  // poll() takes an int

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

// The object drops the descriptor without closing it, so its destructor leaves it open for the new
// owner.
int Fd::release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

// Closes only a descriptor it holds; the default of -1 simply closes and empties.
void Fd::reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

int pollUntil(pollfd* fds, nfds_t count, Deadline deadline) {
    while (true) {
        // Rounded up, so that a wait never ends a little before its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        // A passed deadline returns 0 without polling, even when a descriptor is already ready.
        if (left.count() <= 0) {
            return 0;
        }
        const int n =
            ::poll(fds, count, static_cast<int>(std::min<long long>(left.count(), kMaxPollMs)));
        if (n == 0) {
            continue;  // a long wait in slices; the loop checks the deadline
        }
        // EINTR falls through to the loop, which recomputes the time left, so a signal never
        // stretches the total wait.
        if (n > 0 || (n < 0 && errno != EINTR)) {
            return n;
        }
    }
}

WaitResult waitUntil(int fd, short events, Deadline deadline, int abortFd) {
    // poll ignores a negative descriptor, so an abortFd of -1 turns the abort off.
    pollfd fds[2] = {{fd, events, 0}, {abortFd, POLLIN, 0}};
    const int n = pollUntil(fds, 2, deadline);
    if (n < 0) {
        return WaitResult::Error;
    }
    if (n == 0) {
        return WaitResult::Timeout;
    }
    // Abort is checked first: when the socket and the abort descriptor are both ready, Aborted
    // wins.
    if (fds[1].revents & POLLIN) {
        return WaitResult::Aborted;
    }
    return WaitResult::Ready;  // readiness, hang-up or error: the next call tells
}

std::uint16_t SocketAddress::port() const {
    if (family() == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(storage).sin_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in6&>(storage).sin6_port);
}

void SocketAddress::setPort(std::uint16_t port) {
    if (family() == AF_INET) {
        reinterpret_cast<sockaddr_in&>(storage).sin_port = htons(port);
    } else {
        reinterpret_cast<sockaddr_in6&>(storage).sin6_port = htons(port);
    }
}

std::string SocketAddress::hostText() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (family() == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(storage).sin_addr, text,
                  sizeof text);
    } else {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(storage).sin6_addr, text,
                  sizeof text);
    }
    return text;
}

// Compares only addresses, not ports; an IPv4 address and its IPv4-mapped IPv6 form differ in
// family and so never match.
bool SocketAddress::sameHost(const SocketAddress& other) const {
    if (family() != other.family()) {
        return false;
    }
    if (family() == AF_INET) {
        return reinterpret_cast<const sockaddr_in&>(storage).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(other.storage).sin_addr.s_addr;
    }
    return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(storage).sin6_addr,
                       &reinterpret_cast<const sockaddr_in6&>(other.storage).sin6_addr,
                       sizeof(in6_addr)) == 0;
}

SocketAddress localAddress(int fd) {
    SocketAddress a;
    // getsockname reads length as the buffer size and overwrites it with the size it actually
    // wrote.
    a.length = sizeof a.storage;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a.storage), &a.length);
    return a;
}

SocketAddress peerAddress(int fd) {
    SocketAddress a;
    a.length = sizeof a.storage;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&a.storage), &a.length);
    return a;
}

// Adds O_NONBLOCK to the existing flags instead of replacing them.
void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void enableKeepAlive(int fd) {
    // Probes start after 60 s idle and repeat every 15 s; after 4 unanswered probes the kernel
    // drops the connection, about 120 s after the last traffic.
    int on = 1, idle = 60, interval = 15, count = 4;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

Fd connectTo(const SocketAddress& address, Deadline deadline, int abortFd, WaitResult& result,
             std::string& error) {
    // SOCK_NONBLOCK makes connect return at once, usually with EINPROGRESS.
    Fd fd(::socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        result = WaitResult::Error;
        error = std::strerror(errno);
        return {};
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) ==
        0) {
        result = WaitResult::Ready;
        return fd;
    }
    // Any errno other than EINPROGRESS is an immediate failure.
    if (errno != EINPROGRESS) {
        result = WaitResult::Error;
        error = std::strerror(errno);
        return {};
    }
    // Writability means the connect has finished, whether it succeeded or failed.
    result = waitUntil(fd.get(), POLLOUT, deadline, abortFd);
    if (result != WaitResult::Ready) {
        // Both Aborted and Error are given the text "connect interrupted".
        error = result == WaitResult::Timeout ? "connect timed out" : "connect interrupted";
        return {};
    }
    // SO_ERROR carries the finished connect's outcome; zero means connected, and result stays
    // Ready.
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &soError, &len);
    if (soError != 0) {
        result = WaitResult::Error;
        error = std::strerror(soError);
        return {};
    }
    return fd;
}

}  // namespace lumaro::ftp_session
