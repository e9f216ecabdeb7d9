#pragma once
// How any thread stops a session at once. trigger() sets a flag, makes an eventfd readable
// (every wait of the session polls it) and shuts down every socket the session has open,
// so the peer sees the connections go at that moment, not when the session's own thread
// next runs.
//
// Threads: trigger(), triggered() and eventFd() from any thread; a TrackedSocket is owned by
// the session's thread.

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/ftp_session/socket_io.h"

namespace lumaro::ftp_session {

class AbortSignal {
public:
    AbortSignal();
    AbortSignal(const AbortSignal&) = delete;
    AbortSignal& operator=(const AbortSignal&) = delete;

    void trigger();
    bool triggered() const { return m_triggered.load(); }
    // Readable once trigger() was called.
    int eventFd() const { return m_event.get(); }

private:
    friend class TrackedSocket;
    void track(int fd);
    void untrack(int fd);

    Fd m_event;
    std::atomic<bool> m_triggered{false};
    std::mutex m_mutex;          // guards m_sockets, and orders shutdown before close
    std::vector<int> m_sockets;  // open sockets that trigger() shuts down
};

// A socket known to an AbortSignal from the moment it is adopted until it is closed. It is
// forgotten before it is closed, so trigger() never touches a descriptor number that was
// closed and reused meanwhile.
class TrackedSocket {
public:
    TrackedSocket() = default;
    TrackedSocket(AbortSignal& signal, Fd fd);
    TrackedSocket(TrackedSocket&& other) noexcept;
    TrackedSocket& operator=(TrackedSocket&& other) noexcept;
    TrackedSocket(const TrackedSocket&) = delete;
    TrackedSocket& operator=(const TrackedSocket&) = delete;
    ~TrackedSocket() { reset(); }

    int get() const { return m_fd.get(); }
    bool valid() const { return m_fd.valid(); }
    void reset();
    // Hands the socket over, no longer known to the signal.
    Fd release();

private:
    AbortSignal* m_signal = nullptr;
    Fd m_fd;
};

}  // namespace lumaro::ftp_session
