/*
 * Socket and command-line helpers for the scripted FTP server. The socket helpers open a listening
 * IPv4 socket on a port the system picks and read that port back, connect out (optionally from a
 * chosen local address), and send a whole buffer while watching a stop descriptor. The text
 * helpers split and quote command lines and keep no state. All the socket helpers build their
 * addresses through the same IPv4 helper.
 */
#include "support/scripted_ftp_wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace lumaro::test {
namespace {

// The port is put in network byte order; `host` must be a dotted IPv4 literal, because inet_pton
// looks up no names.
sockaddr_in ipv4(const std::string& host, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    return a;
}

}  // namespace

int listenOn(const char* address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Port 0 lets bind pick a free port, which portOf then reads back from the socket.
    sockaddr_in a = ipv4(address, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t portOf(int fd) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
}

int connectTo(const std::string& host, std::uint16_t port, const std::string& fromHost) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding the client end first fixes the source address the peer sees; the system still picks
    // the source port.
    if (!fromHost.empty()) {
        sockaddr_in from = ipv4(fromHost, 0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    }
    sockaddr_in to = ipv4(host, port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes, int stopFd) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Poll runs again before every send: it waits at most kWaitMs for room and gives up as
        // soon as stopFd is readable, even when there is room to write.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, kWaitMs) <= 0 || (fds[1].revents & POLLIN)) {
            return false;
        }
        // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE; MSG_DONTWAIT keeps
        // a large remainder from blocking after poll reported only some room.
        const ssize_t n =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        // EAGAIN and EINTR count as zero bytes sent, and the loop goes back to poll.
        sent += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    return true;
}

std::string verbOf(const std::string& line) {
    // With no space, find gives npos and substr takes the whole line, so "noop" gives "NOOP".
    std::string verb = line.substr(0, line.find(' '));
    for (char& c : verb) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return verb;
}

std::string argumentOf(const std::string& line) {
    const std::size_t space = line.find(' ');
    return space == std::string::npos ? std::string() : line.substr(space + 1);
}

std::string quotedPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        // Each quote becomes two quotes, so a"b is sent as a""b; every other byte passes
        // unchanged.
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out;
}

}  // namespace lumaro::test
