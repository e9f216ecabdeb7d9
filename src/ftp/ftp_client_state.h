#pragma once
// Inside FtpClient: the state its threads share, and the connection each worker thread keeps.
// Only ftp_client*.cpp include this.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ftp/ftp_client.h"
#include "ftp/tls_trust.h"
#include "platform/ftp_session/remote_session.h"

namespace lumaro::ftp {

// One worker thread's own connection for one client. The thread owns it and holds `busy`
// for as long as it uses the session, login included; the client keeps a weak reference so
// that disconnect() can abort it at any time and close it when it is idle.
struct WorkerConnection {
    WorkerConnection(std::unique_ptr<ftp_session::RemoteSession> session, std::uint64_t generation)
        : session(std::move(session)), generation(generation) {}

    std::mutex busy;
    const std::unique_ptr<ftp_session::RemoteSession> session;
    const std::uint64_t generation;  // the connected session it belongs to
    bool loggedInOnce = false;       // a later login brings back a lost connection
};

struct FtpClient::Shared {
    std::mutex mutex;  // guards every member below that is not const
    ftp_session::FtpTimeouts timeouts;
    bool passive = false;
    bool connected = false;
    // Raised by every successful connect and every disconnect: a connection belongs to the
    // session of the generation it was opened in, and is stale once it changes.
    std::uint64_t generation = 0;
    const std::thread::id owner = std::this_thread::get_id();  // the constructing thread
    std::string host, user, password;
    std::uint16_t port = 21;
    ftp_session::Protocol protocol = ftp_session::Protocol::Ftp;  // of the connected session
    // SSH: keys offered besides the agent's and the user's own; fingerprints of host keys
    // trusted for this run (given by the user, or answered "this time" per host and port).
    std::vector<std::string> sshIdentityFiles;
    std::vector<std::string> hostKeysTrustedThisRun;
    struct TrustedHostKey {
        std::string hostAndPort;  // "host:port"
        std::string fingerprint;
        bool remember = false;  // answered "always": written to the known-hosts file
    };
    std::vector<TrustedHostKey> hostKeysTrustedForHost;
    std::optional<ftp_session::ServerHostKey> hostKey;  // of the primary's last connect
    std::string currentDirectory;                       // the primary's, empty when unknown
    // The primary's session, also while it logs in, so that disconnect() can abort it
    // without waiting for the primary lock.
    std::shared_ptr<ftp_session::RemoteSession> primary;
    std::vector<std::weak_ptr<WorkerConnection>> workers;  // registered before their login
    TlsTrust tls;                                          // has a lock of its own
    TlsQuestions* questions = nullptr;                     // asked only outside every lock
    ftp_session::TlsOutcome tlsOutcome;                    // of the primary's last connect
    std::atomic<int> callsRunning{0};     // public calls under way, for the destructor (no lock)
    std::function<void()> loggedInAgain;  // told after a call that logged in again
    std::function<void(const std::string&)> unreadableListLine;  // told after such a listing
    // The sessions logging in for loginAgain() now, for interruptLoginsAgain().
    std::vector<std::shared_ptr<ftp_session::RemoteSession>> loginsAgain;
    bool primaryLoginAgain = false;  // loginAgain() is logging the primary in
    std::vector<std::chrono::milliseconds> reconnectWaits{
        std::chrono::milliseconds(0), std::chrono::seconds(1), std::chrono::seconds(2),
        std::chrono::seconds(4), std::chrono::seconds(8)};
    // The bytes of the names one connection listed, and how the server writes its names, so
    // that every connection sends them back and writes new ones alike.
    const std::shared_ptr<ftp_session::ListedNameBook> names =
        std::make_shared<ftp_session::ListedNameBook>();
};

// Counts a public call while it runs, so that the destructor can wait for it. It keeps the
// shared state alive, so the count is never touched after the client is gone. When the call
// ends, with every lock of the client's released, it tells of a second login the call made.
class FtpClient::CallGuard {
public:
    explicit CallGuard(const FtpClient& client) : m_shared(client.m_shared) {
        ++m_shared->callsRunning;
    }
    ~CallGuard() {
        tellOfLoginAgain();
        if (--m_shared->callsRunning == 0) {
            m_shared->callsRunning.notify_all();
        }
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    void tellOfLoginAgain();

    const std::shared_ptr<Shared> m_shared;
};

// What one thread keeps for one client: its own connection and its last result.
struct ThreadSlot {
    std::weak_ptr<FtpClient::Shared> owner;
    std::shared_ptr<WorkerConnection> worker;        // null until first needed
    std::optional<std::uint64_t> refusedGeneration;  // the server refused our login in it
    ftp_session::FtpError lastError;
    bool lostConnection = false;  // lastError came from the connection failing
    bool loggedInAgain = false;   // a lost connection was logged in again; not yet told
};

// The calling thread's slot for `shared`, made on first use; it goes when the thread ends,
// which closes the thread's connection.
ThreadSlot& threadSlot(const std::shared_ptr<FtpClient::Shared>& shared);

}  // namespace lumaro::ftp
