#pragma once
// A man in the middle on 127.0.0.1: each connection it accepts is relayed, bytes unchanged,
// to a server chosen by the connection's number, and every connection it relays can be cut
// at once, as an attacker on the path cuts a connection to make the client connect again.
// The client's data connections go past it (to the control connection's peer address and
// the port the server named, or from the server to the client).
//
// Threads: it accepts on a thread of its own and relays each connection on one more; every
// public member may be called from any thread. The destructor cuts everything and waits.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace lumaro::test {

class CuttingRelay {
public:
    // The k-th connection (from 0) goes to 127.0.0.1:targets[k]; the last target takes every
    // connection beyond.
    explicit CuttingRelay(std::vector<std::uint16_t> targets);
    ~CuttingRelay();
    CuttingRelay(const CuttingRelay&) = delete;
    CuttingRelay& operator=(const CuttingRelay&) = delete;

    std::uint16_t port() const { return m_port; }
    // Closes both sides of every connection relayed so far.
    void cutAll();
    int accepted() const;

private:
    void run();
    void relay(int client, int server);

    std::vector<std::uint16_t> m_targets;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    mutable std::mutex m_mutex;  // guards the members below
    std::vector<int> m_sockets;  // both ends of every relayed connection, until the end
    std::vector<std::thread> m_relays;
    int m_accepted = 0;
    std::thread m_thread;
};

}  // namespace lumaro::test
