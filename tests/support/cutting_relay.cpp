/*
 * Relays TCP connections between local clients and target ports. The constructor opens a listener
 * and a stop pipe and starts run. run accepts clients, connects each to its target port, and
 * starts one relay thread per pair; relay copies bytes both ways until one side ends. Each socket
 * is recorded under m_mutex, so cutAll can shut them all. The destructor writes to the pipe, joins
 * every thread and only then closes the sockets.
 */
#include "support/cutting_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "support/scripted_ftp_wire.h"

namespace lumaro::test {

CuttingRelay::CuttingRelay(std::vector<std::uint16_t> targets) : m_targets(std::move(targets)) {
    m_listener = listenOn("127.0.0.1");
    // If listening failed, port() reports 0.
    m_port = m_listener >= 0 ? portOf(m_listener) : 0;
    // On failure both ends are set to -1, which the destructor checks before writing and closing.
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        m_stopPipe[0] = m_stopPipe[1] = -1;
    }
    m_thread = std::thread([this] { run(); });
}

CuttingRelay::~CuttingRelay() {
    // A byte on the pipe makes run's poll return, so the join below does not wait for an accept.
    if (m_stopPipe[1] >= 0) {
        const char stop = 1;
        (void)!::write(m_stopPipe[1], &stop, 1);
    }
    m_thread.join();
    // run has ended by now, so no new relay can start; shutting every socket makes each relay's
    // poll return so its thread can be joined.
    cutAll();
    std::vector<std::thread> relays;
    {
        std::lock_guard lock(m_mutex);
        // The threads are swapped out under the lock and joined without it, so accepted() and
        // cutAll stay callable meanwhile.
        relays.swap(m_relays);
    }
    for (std::thread& t : relays) {
        t.join();
    }
    std::lock_guard lock(m_mutex);
    // Descriptors are closed only after every relay thread has ended, so no thread can use a
    // number that is closed and then reused.
    for (const int fd : m_sockets) {
        ::close(fd);
    }
    for (const int fd : {m_listener, m_stopPipe[0], m_stopPipe[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void CuttingRelay::cutAll() {
    std::lock_guard lock(m_mutex);
    for (const int fd : m_sockets) {
        ::shutdown(fd, SHUT_RDWR);  // wakes the relay thread, which then ends
    }
}

int CuttingRelay::accepted() const {
    std::lock_guard lock(m_mutex);
    return m_accepted;
}

void CuttingRelay::run() {
    while (true) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // EINTR loops back; any other poll failure ends accepting.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        // Any event on the stop pipe, data or error, ends the loop.
        if (fds[1].revents != 0) {
            return;
        }
        if ((fds[0].revents & POLLIN) == 0) {
            continue;
        }
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        std::lock_guard lock(m_mutex);
        // Numbers past the last target clamp to it: with targets {A, B}, connections 0, 1 and 2 go
        // to A, B and B.
        const std::size_t k = std::min<std::size_t>(m_accepted++, m_targets.size() - 1);
        const int server = connectTo("127.0.0.1", m_targets[k], "");
        // The client is recorded even when the target can't be reached, so the destructor still
        // closes it.
        m_sockets.push_back(client);
        if (server < 0) {
            ::shutdown(client, SHUT_RDWR);
            continue;
        }
        m_sockets.push_back(server);
        m_relays.emplace_back([this, client, server] { relay(client, server); });
    }
}

// Bytes both ways until either side ends; then both sides are shut, as a cut connection is.
void CuttingRelay::relay(int client, int server) {
    char buffer[65536];
    while (true) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            break;
        }
        bool ended = false;
        for (int side = 0; side < 2 && !ended; ++side) {
            if (fds[side].revents == 0) {
                continue;
            }
            const ssize_t n = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
            // recv returning 0 (peer closed) or an error ends the relay, as does a failed send to
            // the other side; the stop pipe's read end is passed to sendAll.
            ended = n <= 0 || !sendAll(fds[1 - side].fd, std::string(buffer, n), m_stopPipe[0]);
        }
        if (ended) {
            break;
        }
    }
    ::shutdown(client, SHUT_RDWR);
    ::shutdown(server, SHUT_RDWR);
}

}  // namespace lumaro::test
