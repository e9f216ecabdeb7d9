/*
 * Lets any thread stop a session at once. trigger() sets a flag, makes an eventfd readable and
 * shuts down each tracked socket, all under one mutex. TrackedSocket registers its descriptor when
 * it adopts it and unregisters it before the descriptor goes.
 */
#include "platform/ftp_session/abort_signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace lumaro::ftp_session {

AbortSignal::AbortSignal() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void AbortSignal::trigger() {
    std::lock_guard lock(m_mutex);
    // The flag is set under the same mutex that track() takes. A socket added concurrently is
    // therefore either in the list shut down below or sees the flag itself.
    m_triggered.store(true);
    const std::uint64_t one = 1;
    // Adding 1 to the eventfd counter makes it readable; a second trigger only raises the count.
    [[maybe_unused]] ssize_t n = ::write(m_event.get(), &one, sizeof one);
    for (int fd : m_sockets) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

void AbortSignal::track(int fd) {
    std::lock_guard lock(m_mutex);
    m_sockets.push_back(fd);
    if (m_triggered.load()) {
        ::shutdown(fd, SHUT_RDWR);  // adopted after the abort: it goes at once too
    }
}

void AbortSignal::untrack(int fd) {
    std::lock_guard lock(m_mutex);
    std::erase(m_sockets, fd);
}

TrackedSocket::TrackedSocket(AbortSignal& signal, Fd fd) : m_signal(&signal), m_fd(std::move(fd)) {
    if (m_fd.valid()) {
        m_signal->track(m_fd.get());
    }
}

TrackedSocket::TrackedSocket(TrackedSocket&& other) noexcept
    : m_signal(other.m_signal), m_fd(std::move(other.m_fd)) {}

TrackedSocket& TrackedSocket::operator=(TrackedSocket&& other) noexcept {
    if (this != &other) {
        // The held socket is untracked and let go before this object takes over other's signal and
        // descriptor.
        reset();
        m_signal = other.m_signal;
        m_fd = std::move(other.m_fd);
    }
    return *this;
}

void TrackedSocket::reset() {
    // release() unregisters the descriptor before the returned Fd is reset.
    release().reset();
}

Fd TrackedSocket::release() {
    if (m_fd.valid() && m_signal != nullptr) {
        m_signal->untrack(m_fd.get());
    }
    return std::move(m_fd);
}

}  // namespace lumaro::ftp_session
