#pragma once
// FtpClient: the process's one FTP session as the rest of the system sees it, with the
// eleven operations and their plain results (false / 0 / empty text when no connection is
// open or the operation fails). lastError() keeps the engine's reason for logs and tools.
//
// Threads. The thread that constructed the client is its owner thread (the user-interface
// thread: the process state is built there); connecting from a worker does not change it.
// Inside there is one primary connection, used under a lock,
// which carries the current directory, listings, renames and short commands, and every
// transfer started on the owner thread. A transfer started on any other thread runs on a
// connection of that thread's own, logged in with the same account on first use and closed
// when the thread ends; relative paths on it are resolved against the primary's current
// directory. A listing on another thread takes that thread's connection when the primary is
// busy. When the server refuses the extra login, the work waits for the primary instead.
//
// A connection that the server closed, or that stopped answering, is logged in again by the
// next operation that needs it (once per operation); the session stays connected meanwhile.
// One the server closed while it was idle is found closed before the operation starts, so
// the operation runs whole on the new login. The notice of setLoginAgainNotice tells of
// every such second login, when the call that made it ends.
// An operation that lost its connection halfway is repeated once when repeating it cannot
// do harm (listings, directory changes and queries), never a transfer or a change on the
// server.
//
// disconnect() aborts and closes every connection, logins still under way and idle worker
// connections included. Every method may be called from any thread. The destructor
// disconnects and waits for calls still running on other threads, which then end at once;
// a call must not start once the destructor has begun. Worker threads may outlive the
// client: their connections are closed by then, and what is left goes when they end.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ftp_session/command_batch.h"
#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/ftp_limits.h"
#include "platform/ftp_session/list_parser.h"
#include "platform/ftp_session/remote_session.h"
#include "platform/ftp_session/tls_types.h"

namespace lumaro::platform {
class MarkedLock;
}

namespace lumaro::ftp {

class TlsQuestions;
class TlsTrust;

class FtpClient {
public:
    explicit FtpClient(ftp_session::FtpTimeouts timeouts = {});
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Called on the thread of a call that logged a lost connection in again, as that call
    // ends, with no lock of the client's held (it may write to the window).
    void setLoginAgainNotice(std::function<void()> notice);
    // Called on the thread of a listing that held a line no listing format could read, once
    // per listing, with that line (the first one) as the system's text, after every lock of
    // the client's is released (it may write to the window).
    void setUnreadableListingNotice(std::function<void(const std::string& line)> notice);

    // Opens data connections passively from the start (the default is active first, with
    // a passive fallback). Takes effect at the next connect.
    void setPassive(bool passive);

    // How connections are secured and which certificates are trusted (tls_trust.h).
    TlsTrust& tlsTrust();
    // Who is asked, during connect, about a certificate that did not verify or a server that
    // no longer offers TLS; null (the default) asks no one and refuses.
    void setTlsQuestions(TlsQuestions* questions);
    // How the last successful connect secured its connection.
    ftp_session::TlsOutcome tlsOutcome() const;

    // Which keys an SSH login offers besides the agent's and the user's own (lumaro-ftp -i),
    // and a host key fingerprint ("SHA256:...") accepted this run whatever the known-hosts
    // files say of an unknown key (lumaro-ftp --trust). Take effect at the next connect.
    void setSshIdentityFiles(std::vector<std::string> files);
    void trustHostKeyThisRun(const std::string& fingerprint);
    // The host key the last successful SFTP connect was shown; nullopt over FTP.
    std::optional<ftp_session::ServerHostKey> hostKey() const;

    // Closes an open connection first; port 0 means the protocol's default port (21, 22). True when
    // logged in. Secured as tlsTrust() says; a certificate or a missing TLS that the questions
    // settle is tried once more with the user's answer. Connecting again with the account the
    // session is logged in with renews the primary connection alone: the workers' connections, and
    // the transfers running on them, go on.
    bool connect(const std::string& host, const std::string& user, const std::string& password,
                 int port, ftp_session::Protocol protocol = ftp_session::Protocol::Ftp);
    void disconnect();
    // True from a successful connect until the next disconnect or connect; while it is true
    // the primary connection exists (it may be logging in again after a loss).
    bool isConnected() const;
    // True while connected with exactly this account (port 0 means 21).
    bool isConnectedAs(const std::string& host, const std::string& user,
                       const std::string& password, int port,
                       ftp_session::Protocol protocol = ftp_session::Protocol::Ftp) const;
    // Which session the client is in: it changes at every disconnect and at every connect
    // except the renewal of the primary connection above. A run that started in one session
    // can tell that the server it worked with is gone.
    std::uint64_t sessionNumber() const;

    // Lists the pattern's directory and keeps the names matching its last part; "*.*" and "*"
    // match every name. Fills `names` and, when given, `sizes` (64-bit byte counts) and
    // `directories` (the listing's directory flags) in the server's order. Returns the count;
    // 0 when the listing fails or finds nothing.
    int listDirectory(const std::string& pattern, std::vector<std::string>& names,
                      std::vector<std::uint64_t>* sizes = nullptr,
                      std::vector<bool>* directories = nullptr);
    // The same listing with every entry's directory flag. False when the listing fails.
    // ListCommand::List lists with LIST even where the server offers MLSD (list_parser.h).
    bool listEntries(const std::string& pattern, std::vector<ftp_session::RemoteEntry>& entries,
                     ftp_session::ListCommand command = ftp_session::ListCommand::Best);

    // Writes to a temporary file beside localPath (download_temp_file.h) and renames it onto
    // localPath only when the whole file arrived; an existing local file is replaced then and
    // never touched on failure. Two downloads to one path each write their own file; the one
    // that finishes last leaves its whole file there. A download that stops early keeps its
    // bytes, and the next download of the same, unchanged remote file to the same path
    // continues after them (resumed_download.h); `continuedFrom`, when given, receives the
    // byte it continued from (0: from the start). `received`, when given, follows the bytes
    // in the file so far (a progress display reads it from another thread; the file at
    // localPath does not exist until the end).
    bool downloadFile(const std::string& remotePath, const std::string& localPath,
                      std::atomic<std::uint64_t>* received = nullptr,
                      std::uint64_t* continuedFrom = nullptr);
    bool uploadFile(const std::string& localPath, const std::string& remotePath);
    bool deleteFile(const std::string& remotePath);
    bool removeDirectory(const std::string& remotePath);
    bool renameFile(const std::string& oldPath, const std::string& newPath);
    bool createDirectory(const std::string& remotePath);
    // CWD and PWD in one round trip; nothing is sent when the primary connection is known to
    // be in the directory already (one the server closed is still logged in again first).
    bool setCurrentDirectory(const std::string& remotePath);
    // The server's current directory; empty on failure. A connection that has not changed
    // directory since its last PWD answers without asking the server again.
    std::string getCurrentDirectory();
    // Short commands with a path each (DELE, RMD), sent together on the primary connection
    // and never repeated; one result for each, matched by the order of the replies. A command
    // left without a reply (the connection failed first) is not known to have been carried
    // out or not: its result says answered false, with the reason.
    std::vector<ftp_session::PathCommandResult> runPathCommands(
        const std::vector<ftp_session::PathCommand>& commands);

    // The reason of the calling thread's most recent failure on this client (kind None after
    // its success, and on a thread that has not used the client). Other threads' results do
    // not change it; it goes when the thread ends.
    ftp_session::FtpError lastError() const;
    // True when the calling thread's most recent failure lost its connection
    // (ftp_session::connectionLost: closed by the server, silent, aborted, or not logged in
    // again) rather than the server refusing the command on a connection that stays; false
    // after a success. A run may then wait for the server and try the operation once more
    // (run_reconnect.h).
    bool lastFailureLostConnection() const;
    // Logs the calling thread's connection in again when it is closed (a worker's own when it
    // has one, else the primary); true when it is open and logged in afterwards. A login that
    // brings back a connection that had been lost is told like every other (setLoginAgainNotice).
    bool loginAgain();
    // Any thread: makes every loginAgain() under way fail at once, as for a run that was
    // asked to stop while it waited for its server (a try at a silent server would otherwise
    // take up to the connect and reply bounds). The next operation logs in anew.
    void interruptLoginsAgain();
    // The waits of a run whose connection was lost, one before each new login (0: at once);
    // the default is at once, then after 1, 2, 4 and 8 seconds.
    void setReconnectWaits(std::vector<std::chrono::milliseconds> waits);
    std::vector<std::chrono::milliseconds> reconnectWaits() const;

    struct Shared;  // state shared with the connections of worker threads

private:
    using SessionPtr = std::shared_ptr<ftp_session::RemoteSession>;
    using SessionOp = std::function<bool(ftp_session::RemoteSession&)>;
    using PathOp = std::function<bool(ftp_session::RemoteSession&, const std::string&)>;
    // Whether an operation that lost its connection halfway may run again on a new one.
    enum class Retry { No, AfterLostConnection };
    class CallGuard;

    bool onOwnerThread() const;
    // Calls the notice of setUnreadableListingNotice; no lock of the client's may be held.
    void tellOfUnreadableLine(const std::string& line) const;
    bool renewPrimary(const std::string& host, const std::string& user, const std::string& password,
                      std::uint16_t port);
    std::string absolutePath(const std::string& path) const;
    bool record(bool ok, const ftp_session::RemoteSession& session) const;
    bool recordFailure(ftp_session::FtpErrorKind kind, std::string message) const;
    std::string knownCurrentDirectory() const;

    // What made a connect fail that the user may settle.
    struct Refusal {
        ftp_session::FtpErrorKind kind = ftp_session::FtpErrorKind::None;
        std::optional<ftp_session::ServerCertificate> certificate;
        std::optional<ftp_session::ServerHostKey> hostKey;
    };
    bool connectOnce(const std::string& host, const std::string& user, const std::string& password,
                     int port, ftp_session::Protocol protocol, Refusal& refusal);
    bool settledByUser(const std::string& host, std::uint16_t port, const Refusal& refusal);
    bool settledHostKey(TlsQuestions& questions, const ftp_session::ServerHostKey& key);
    ftp_session::SshSettings sshSettingsFor() const;
    void secure(ftp_session::RemoteSession& session, const std::string& host, std::uint16_t port,
                bool later) const;

    SessionPtr closeConnections();
    void closeStalePrimary();
    bool primaryIsCurrent() const;
    enum class Work { Transfer, Listing };
    bool routeToOwnConnection(Work work, platform::MarkedLock* primaryLock);
    bool loginPrimaryAgain();
    int loginWorkerAgain();
    bool loginPrimaryAgainInterruptibly();
    ftp_session::TlsSettings laterConnectionTls(const std::string& host, std::uint16_t port) const;
    bool onPrimary(const SessionOp& op, Retry retry);
    // `primaryLock` holds m_primaryMutex.
    bool runOnPrimary(const platform::MarkedLock& primaryLock, const SessionOp& op, Retry retry);
    // 1 / 0 for the result on this thread's own connection, -1 when it has none to use.
    int onWorker(const SessionOp& op, Retry retry);
    bool transfer(const std::string& remotePath, const PathOp& op);

    std::shared_ptr<Shared> m_shared;
    std::mutex m_primaryMutex;              // held for the whole of every operation on the primary
    SessionPtr m_primary;                   // changed only under m_primaryMutex and Shared::mutex
    std::uint64_t m_primaryGeneration = 0;  // Shared::generation when m_primary was set
};

}  // namespace lumaro::ftp
