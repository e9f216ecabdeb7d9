// FtpClient's connections: connect and disconnect, the primary connection and its second
// login after a loss, the worker threads' own connections, and each thread's last result.
// The operations themselves are in ftp_client_operations.cpp.

#include "ftp/ftp_client.h"

#include <algorithm>
#include <cassert>

#include "ftp/ftp_client_state.h"
#include "ftp/tls_questions.h"
#include "platform/ftp_session/connection_lost.h"
#include "platform/ftp_session/ftp_session.h"
#include "platform/sftp_session/sftp_session.h"
#include "platform/sftp_session/ssh_link.h"
#include "platform/threads/held_locks.h"

namespace lumaro::ftp {

using ftp_session::FtpError;
using ftp_session::FtpErrorKind;
using ftp_session::RemoteSession;
using platform::MarkedLock;

namespace {

struct ThreadSlots {
    std::vector<std::unique_ptr<ThreadSlot>> slots;  // stable addresses while others go
    ~ThreadSlots() {
        for (const auto& slot : slots) {
            if (slot->worker) {
                MarkedLock busy(slot->worker->busy);  // disconnect() may be closing it
                slot->worker->session->close();
            }
        }
    }
};

thread_local ThreadSlots t_slots;

std::string hostAndPort(const std::string& host, std::uint16_t port) {
    return host + ":" + std::to_string(port);
}

bool sameOwner(const std::weak_ptr<FtpClient::Shared>& a,
               const std::shared_ptr<FtpClient::Shared>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// An operation the client repeats by itself after a second login, at once: one whose
// connection was lost (ftp_session::connectionLost) the way servers drop connections. Not an
// abort (a disconnect), nor a refusal: the run, when there is one, decides on those.
bool repeatAtOnce(const RemoteSession& session) {
    switch (session.lastError().kind) {
        case FtpErrorKind::ConnectionClosed:
        case FtpErrorKind::Timeout:
        case FtpErrorKind::ReplyMalformed:
        case FtpErrorKind::ReplyTooLong:
            return ftp_session::connectionLost(session);
        default:
            return false;
    }
}

// An unconnected session speaking `protocol`.
std::unique_ptr<RemoteSession> newConnection(ftp_session::Protocol protocol,
                                             ftp_session::FtpTimeouts timeouts) {
    if (protocol == ftp_session::Protocol::Sftp) {
        return std::make_unique<sftp_session::SftpSession>(timeouts, sftp_session::openSshLink);
    }
    return std::make_unique<ftp_session::FtpSession>(timeouts);
}

// A new connection of the session's protocol, set up as every connection of the client is.
std::unique_ptr<RemoteSession> makeSession(const FtpClient::Shared& shared) {
    std::unique_ptr<RemoteSession> session = newConnection(shared.protocol, shared.timeouts);
    session->setPassiveOnly(shared.passive);
    session->setNameBook(shared.names);
    return session;
}

// The primary's: its directory is read right after the login.
std::shared_ptr<RemoteSession> newSession(const FtpClient::Shared& shared) {
    std::shared_ptr<RemoteSession> session = makeSession(shared);
    session->setAskDirectoryAtLogin(true);
    return session;
}

}  // namespace

ThreadSlot& threadSlot(const std::shared_ptr<FtpClient::Shared>& shared) {
    auto& slots = t_slots.slots;
    auto it = std::find_if(slots.begin(), slots.end(),
                           [&](const auto& slot) { return sameOwner(slot->owner, shared); });
    if (it != slots.end()) {
        return **it;
    }
    std::erase_if(slots, [](const auto& slot) { return slot->owner.expired(); });
    slots.push_back(std::make_unique<ThreadSlot>());
    slots.back()->owner = shared;
    return *slots.back();
}

void FtpClient::CallGuard::tellOfLoginAgain() {
    ThreadSlot& slot = threadSlot(m_shared);
    if (!slot.loggedInAgain) {
        return;
    }
    slot.loggedInAgain = false;
    std::function<void()> tell;
    {
        MarkedLock lock(m_shared->mutex);
        tell = m_shared->loggedInAgain;
    }
    if (tell) {
        tell();
    }
}

void FtpClient::setLoginAgainNotice(std::function<void()> notice) {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    m_shared->loggedInAgain = std::move(notice);
}

void FtpClient::setUnreadableListingNotice(std::function<void(const std::string&)> notice) {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    m_shared->unreadableListLine = std::move(notice);
}

void FtpClient::tellOfUnreadableLine(const std::string& line) const {
    std::function<void(const std::string&)> tell;
    {
        MarkedLock lock(m_shared->mutex);
        tell = m_shared->unreadableListLine;
    }
    if (tell) {
        tell(line);
    }
}

FtpClient::FtpClient(ftp_session::FtpTimeouts timeouts) : m_shared(std::make_shared<Shared>()) {
    m_shared->timeouts = timeouts;
}

FtpClient::~FtpClient() {
    disconnect();
    // Every connection is aborted now, so the calls still running end at once.
    std::atomic<int>& calls = m_shared->callsRunning;
    for (int running = calls.load(); running != 0; running = calls.load()) {
        calls.wait(running);
    }
}

void FtpClient::setPassive(bool passive) {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    m_shared->passive = passive;
}

bool FtpClient::isConnected() const {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    return m_shared->connected;
}

namespace {
std::uint16_t wirePortOf(int port, ftp_session::Protocol protocol) {
    return port == 0 ? ftp_session::defaultPort(protocol) : static_cast<std::uint16_t>(port);
}
}  // namespace

bool FtpClient::isConnectedAs(const std::string& host, const std::string& user,
                              const std::string& password, int port,
                              ftp_session::Protocol protocol) const {
    CallGuard call(*this);
    if (port < 0 || port > 65535) {
        return false;
    }
    MarkedLock lock(m_shared->mutex);
    return m_shared->connected && m_shared->protocol == protocol && m_shared->host == host &&
           m_shared->user == user && m_shared->password == password &&
           m_shared->port == wirePortOf(port, protocol);
}

std::uint64_t FtpClient::sessionNumber() const {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    return m_shared->generation;
}

FtpError FtpClient::lastError() const {
    CallGuard call(*this);
    return threadSlot(m_shared).lastError;
}

bool FtpClient::lastFailureLostConnection() const {
    CallGuard call(*this);
    return threadSlot(m_shared).lostConnection;
}

void FtpClient::setReconnectWaits(std::vector<std::chrono::milliseconds> waits) {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    m_shared->reconnectWaits = std::move(waits);
}

std::vector<std::chrono::milliseconds> FtpClient::reconnectWaits() const {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    return m_shared->reconnectWaits;
}

bool FtpClient::record(bool ok, const RemoteSession& session) const {
    ThreadSlot& slot = threadSlot(m_shared);
    slot.lastError = ok ? FtpError{} : session.lastError();
    slot.lostConnection = !ok && ftp_session::connectionLost(session);
    return ok;
}

bool FtpClient::recordFailure(FtpErrorKind kind, std::string message) const {
    ThreadSlot& slot = threadSlot(m_shared);
    slot.lastError = FtpError{kind, std::move(message), 0};
    slot.lostConnection = false;
    return false;
}

bool FtpClient::onOwnerThread() const {
    return m_shared->owner == std::this_thread::get_id();
}

// The one routing rule. The owner thread always uses the primary. A worker's transfer goes to
// its own connection, so a long transfer never blocks browsing; a worker's listing goes there
// only when the primary is busy (it then takes the primary's lock itself, in `primaryLock`).
// Every other operation uses the primary. The own connection may still turn out unusable
// (onWorker returns -1): the operation then waits for the primary.
bool FtpClient::routeToOwnConnection(Work work, MarkedLock* primaryLock) {
    if (onOwnerThread()) {
        return false;
    }
    if (work == Work::Transfer) {
        return true;
    }
    return !primaryLock->try_lock();
}

TlsTrust& FtpClient::tlsTrust() {
    return m_shared->tls;
}

void FtpClient::setTlsQuestions(TlsQuestions* questions) {
    MarkedLock lock(m_shared->mutex);
    m_shared->questions = questions;
}

ftp_session::TlsOutcome FtpClient::tlsOutcome() const {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    return m_shared->tlsOutcome;
}

bool FtpClient::connect(const std::string& host, const std::string& user,
                        const std::string& password, int port, ftp_session::Protocol protocol) {
    CallGuard call(*this);
    if (port >= 0 && port <= 65535 && isConnectedAs(host, user, password, port, protocol)) {
        return renewPrimary(host, user, password, wirePortOf(port, protocol));
    }
    m_shared->tls.beginSession();
    // At most one question and then one more connect: answers never loop.
    for (int round = 0;; ++round) {
        Refusal refusal;
        if (connectOnce(host, user, password, port, protocol, refusal)) {
            return true;
        }
        if (round > 0 || !settledByUser(host, wirePortOf(port, protocol), refusal)) {
            return false;
        }
    }
}

// Asks the user about what refused the connect, with no lock held; true when the answer lets
// the next connect go on.
bool FtpClient::settledByUser(const std::string& host, std::uint16_t port, const Refusal& refusal) {
    TlsQuestions* questions;
    {
        MarkedLock lock(m_shared->mutex);
        questions = m_shared->questions;
    }
    TlsTrust& tls = m_shared->tls;
    if (questions == nullptr) {
        return false;
    }
    if (refusal.kind == FtpErrorKind::CertificateUntrusted && refusal.certificate) {
        const std::string& fingerprint = refusal.certificate->fingerprint;
        switch (
            questions->askCertificate(*refusal.certificate, tls.trustedFingerprint(host, port))) {
            case CertificateAnswer::TrustAlways:
                tls.trustAlways(host, port, fingerprint);
                return true;
            case CertificateAnswer::TrustThisTime:
                tls.trustForSession(host, port, fingerprint);
                return true;
            case CertificateAnswer::Refuse:
                return false;
        }
    }
    if (refusal.kind == FtpErrorKind::HostKeyUnknown && refusal.hostKey) {
        return settledHostKey(*questions, *refusal.hostKey);
    }
    if (refusal.kind == FtpErrorKind::EncryptionUnavailable &&
        tls.mode() == ftp_session::TlsMode::Auto && questions->allowClear(host, port)) {
        tls.allowClearForSession(host, port);
        return true;
    }
    return false;
}

// An unknown host key: the user's answer is kept for this host and port, for this run, and
// written to the known-hosts file by the next connect when the answer was "always".
bool FtpClient::settledHostKey(TlsQuestions& questions, const ftp_session::ServerHostKey& key) {
    const HostKeyAnswer answer = questions.askHostKey(key);
    if (answer == HostKeyAnswer::Refuse) {
        return false;
    }
    MarkedLock lock(m_shared->mutex);
    m_shared->hostKeysTrustedForHost.push_back(
        {hostAndPort(key.host, key.port), key.fingerprint, answer == HostKeyAnswer::TrustAlways});
    return true;
}

// How a connection to `host` judges a host key the known-hosts files do not know: accepted
// when the user trusted it for this run, refused otherwise (the primary's connect then asks).
ftp_session::SshSettings FtpClient::sshSettingsFor() const {
    MarkedLock lock(m_shared->mutex);
    ftp_session::SshSettings settings;
    settings.identityFiles = m_shared->sshIdentityFiles;
    settings.judge = [trustedThisRun = m_shared->hostKeysTrustedThisRun,
                      trustedForHost =
                          m_shared->hostKeysTrustedForHost](const ftp_session::ServerHostKey& key) {
        for (const auto& trusted : trustedForHost) {
            if (trusted.hostAndPort == hostAndPort(key.host, key.port) &&
                trusted.fingerprint == key.fingerprint) {
                return trusted.remember ? ftp_session::HostKeyVerdict::AcceptAndRemember
                                        : ftp_session::HostKeyVerdict::Accept;
            }
        }
        const bool trusted = std::find(trustedThisRun.begin(), trustedThisRun.end(),
                                       key.fingerprint) != trustedThisRun.end();
        return trusted ? ftp_session::HostKeyVerdict::Accept : ftp_session::HostKeyVerdict::Refuse;
    };
    return settings;
}

// Sets a new connection up to be secured as the session's are: TLS as the trust says (a
// connection after the session's first as that first one found the server), host keys as the
// user trusted them.
void FtpClient::secure(RemoteSession& session, const std::string& host, std::uint16_t port,
                       bool later) const {
    session.setTls(later ? laterConnectionTls(host, port) : m_shared->tls.settingsFor(host, port));
    session.setSsh(sshSettingsFor());
}

void FtpClient::setSshIdentityFiles(std::vector<std::string> files) {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    m_shared->sshIdentityFiles = std::move(files);
}

void FtpClient::trustHostKeyThisRun(const std::string& fingerprint) {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    m_shared->hostKeysTrustedThisRun.push_back(fingerprint);
}

std::optional<ftp_session::ServerHostKey> FtpClient::hostKey() const {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    return m_shared->hostKey;
}

bool FtpClient::connectOnce(const std::string& host, const std::string& user,
                            const std::string& password, int port, ftp_session::Protocol protocol,
                            Refusal& refusal) {
    disconnect();  // aborts a busy primary, so the lock below comes at once
    if (port < 0 || port > 65535) {
        return recordFailure(FtpErrorKind::InvalidArgument, "port out of range");
    }
    MarkedLock primaryLock(m_primaryMutex);
    // Another connect may have finished since the disconnect above: it is replaced too.
    closeConnections();
    closeStalePrimary();
    const std::uint16_t wirePort = wirePortOf(port, protocol);
    std::shared_ptr<RemoteSession> session;
    std::uint64_t generation;
    {
        // Published before connecting, so that disconnect() from another thread can abort a
        // connect that hangs; the generation tells whether one came meanwhile.
        MarkedLock lock(m_shared->mutex);
        m_shared->protocol = protocol;
        session = newSession(*m_shared);
        generation = m_shared->generation;
        m_shared->primary = session;
    }
    secure(*session, host, wirePort, false);
    bool ok = session->connect(host, wirePort, user, password);
    std::string directory = ok ? session->printDirectory().value_or("") : std::string();
    MarkedLock lock(m_shared->mutex);
    if (m_shared->generation != generation) {
        lock.unlock();
        session->abort();  // the disconnect took it already; make sure it is shut
        session->close();
        return recordFailure(FtpErrorKind::Aborted, "disconnected during connect");
    }
    if (!ok) {
        m_shared->primary.reset();
        lock.unlock();
        refusal.kind = session->lastError().kind;
        refusal.certificate = session->refusedCertificate();
        refusal.hostKey = session->hostKey();
        return record(false, *session);
    }
    // Connected and published in one step with the check above: a disconnect either came
    // before it (and this connect failed) or comes after it (and sees this session).
    m_primary = session;
    m_primaryGeneration = ++m_shared->generation;
    m_shared->connected = true;
    m_shared->host = host;
    m_shared->user = user;
    m_shared->password = password;
    m_shared->port = wirePort;
    m_shared->currentDirectory = directory;
    m_shared->tlsOutcome = session->tlsOutcome();
    m_shared->hostKey = session->hostKey();
    lock.unlock();
    if (session->tlsOutcome().state == ftp_session::TlsOutcome::State::Encrypted) {
        m_shared->tls.rememberEncrypted(host, wirePort);
    }
    return record(true, *session);
}

// A connect with the account the session already has: a new primary connection replaces the
// old one, whose operation under way is aborted; the session, and with it every worker's
// connection and the transfer it carries, stays. When the new login fails the session ends
// as after any failed connect, but the workers' transfers already under way are left to end.
bool FtpClient::renewPrimary(const std::string& host, const std::string& user,
                             const std::string& password, std::uint16_t port) {
    std::shared_ptr<RemoteSession> session;
    std::shared_ptr<RemoteSession> old;
    std::uint64_t generation;
    {
        MarkedLock lock(m_shared->mutex);
        old = m_shared->primary;
    }
    MarkedLock primaryLock(m_primaryMutex, std::try_to_lock);
    if (!primaryLock.owns_lock()) {
        if (old) {
            old->abort();  // a busy primary ends its operation at once
        }
        primaryLock.lock();
    }
    {
        MarkedLock lock(m_shared->mutex);
        if (!m_shared->connected) {
            lock.unlock();
            primaryLock.unlock();
            // A disconnect came meanwhile.
            return connect(host, user, password, port, m_shared->protocol);
        }
        session = newSession(*m_shared);
        generation = m_shared->generation;
        m_shared->primary = session;  // a disconnect from now on aborts this login
    }
    if (m_primary) {
        m_primary->close();
    }
    secure(*session, host, port, false);
    const bool ok = session->connect(host, port, user, password);
    std::string directory = ok ? session->printDirectory().value_or("") : std::string();
    MarkedLock lock(m_shared->mutex);
    if (m_shared->generation != generation) {
        lock.unlock();
        session->abort();
        session->close();
        return recordFailure(FtpErrorKind::Aborted, "disconnected during connect");
    }
    if (!ok) {
        m_shared->connected = false;
        ++m_shared->generation;
        m_shared->primary.reset();
        m_shared->currentDirectory.clear();
        m_primary.reset();
        lock.unlock();
        return record(false, *session);
    }
    m_primary = session;
    m_primaryGeneration = generation;
    m_shared->currentDirectory = directory;
    m_shared->tlsOutcome = session->tlsOutcome();
    lock.unlock();
    return record(true, *session);
}

void FtpClient::disconnect() {
    CallGuard call(*this);
    std::shared_ptr<RemoteSession> primary = closeConnections();
    // An idle primary says QUIT; a busy one (or one logging in) is aborted so its operation
    // ends at once.
    MarkedLock primaryLock(m_primaryMutex, std::try_to_lock);
    if (!primaryLock.owns_lock()) {
        if (primary) {
            primary->abort();
        }
        primaryLock.lock();
    }
    closeStalePrimary();
}

// Ends the session for every thread: not connected, a new generation, and every worker
// connection aborted, and closed at once when idle. Returns the primary's session for the
// caller to deal with.
std::shared_ptr<RemoteSession> FtpClient::closeConnections() {
    std::vector<std::weak_ptr<WorkerConnection>> workers;
    std::shared_ptr<RemoteSession> primary;
    {
        MarkedLock lock(m_shared->mutex);
        m_shared->connected = false;
        ++m_shared->generation;
        primary = std::move(m_shared->primary);
        workers.swap(m_shared->workers);
        m_shared->currentDirectory.clear();
        m_shared->tlsOutcome = {};
    }
    for (const auto& weak : workers) {
        if (std::shared_ptr<WorkerConnection> worker = weak.lock()) {
            worker->session->abort();  // also stops a login that has not begun yet
            MarkedLock busy(worker->busy, std::try_to_lock);
            if (busy.owns_lock()) {
                worker->session->close();  // idle: its socket goes now, not when its thread ends
            }
        }
    }
    return primary;
}

// Caller holds m_primaryMutex. Closes the primary when it belongs to an older generation;
// one that a later connect made is left alone.
void FtpClient::closeStalePrimary() {
    std::shared_ptr<RemoteSession> stale;
    {
        MarkedLock lock(m_shared->mutex);
        if (m_primary && m_primaryGeneration != m_shared->generation) {
            stale = std::move(m_primary);
        }
    }
    if (stale) {
        stale->close();
    }
}

// Caller holds m_primaryMutex.
bool FtpClient::primaryIsCurrent() const {
    MarkedLock lock(m_shared->mutex);
    return m_primary && m_primaryGeneration == m_shared->generation;
}

// How a connection after the session's first is secured: as the trust says, and in clear
// without asking when the first found the server without TLS.
ftp_session::TlsSettings FtpClient::laterConnectionTls(const std::string& host,
                                                       std::uint16_t port) const {
    ftp_session::TlsSettings settings = m_shared->tls.settingsFor(host, port);
    MarkedLock lock(m_shared->mutex);
    settings.refusedBefore = m_shared->tlsOutcome.state == ftp_session::TlsOutcome::State::Refused;
    return settings;
}

// Caller holds m_primaryMutex and the primary is current but lost. Logs in again with the
// same account and returns to the primary's directory. The new session replaces the lost
// one even when its login fails, so that the next operation tries once more.
bool FtpClient::loginPrimaryAgain() {
    std::shared_ptr<RemoteSession> session;
    std::string host, user, password, directory;
    std::uint16_t port;
    {
        MarkedLock lock(m_shared->mutex);
        if (m_primaryGeneration != m_shared->generation) {
            return recordFailure(FtpErrorKind::NotConnected, "not connected");
        }
        session = newSession(*m_shared);
        m_primary = session;
        m_shared->primary = session;  // a disconnect from now on aborts this login
        host = m_shared->host;
        user = m_shared->user;
        password = m_shared->password;
        port = m_shared->port;
        directory = m_shared->currentDirectory;
    }
    secure(*session, host, port, true);
    if (!session->connect(host, port, user, password)) {
        return record(false, *session);
    }
    threadSlot(m_shared).loggedInAgain = true;
    if (!directory.empty() && !session->changeDirectory(directory)) {
        // The directory went away meanwhile: workers follow where the primary is now.
        std::string now = session->printDirectory().value_or("");
        MarkedLock lock(m_shared->mutex);
        m_shared->currentDirectory = now;
    }
    return true;
}

bool FtpClient::onPrimary(const SessionOp& op, Retry retry) {
    MarkedLock primaryLock(m_primaryMutex);
    return runOnPrimary(primaryLock, op, retry);
}

bool FtpClient::runOnPrimary(const MarkedLock& primaryLock, const SessionOp& op, Retry retry) {
    assert(primaryLock.owns_lock());
    if (!primaryIsCurrent()) {
        return recordFailure(FtpErrorKind::NotConnected, "not connected");
    }
    // A server that closed the idle connection is met with a new login before the
    // operation, so that even operations never repeated (transfers, changes) succeed.
    m_primary->closedWhileIdle();
    if (!m_primary->isOpen() && !loginPrimaryAgain()) {
        return false;
    }
    bool ok = op(*m_primary);
    if (!ok && retry == Retry::AfterLostConnection && repeatAtOnce(*m_primary)) {
        if (!loginPrimaryAgain()) {
            return false;
        }
        ok = op(*m_primary);
    }
    return record(ok, *m_primary);
}

// Runs `op` on this thread's own connection, logging it in when it is new or was lost. The
// connection is registered with the client before its login, so disconnect() can abort a
// login that hangs. -1 when there is none to use: not connected, on the owner thread, or the
// server refused our login in this session (the caller then waits for the primary).
int FtpClient::onWorker(const SessionOp& op, Retry retry) {
    if (onOwnerThread()) {
        return -1;
    }
    ThreadSlot& slot = threadSlot(m_shared);
    std::string host, user, password;
    std::uint16_t port;
    std::shared_ptr<WorkerConnection> stale;
    {
        MarkedLock lock(m_shared->mutex);
        const std::uint64_t generation = m_shared->generation;
        if (!m_shared->connected || slot.refusedGeneration == generation) {
            return -1;
        }
        if (slot.worker &&
            (slot.worker->generation != generation || slot.worker->session->aborted())) {
            stale = std::move(slot.worker);  // of an older session, or its login interrupted
        }
        if (!slot.worker) {
            slot.worker = std::make_shared<WorkerConnection>(makeSession(*m_shared), generation);
            std::erase_if(m_shared->workers, [](const auto& w) { return w.expired(); });
            m_shared->workers.push_back(slot.worker);
        }
        host = m_shared->host;
        user = m_shared->user;
        password = m_shared->password;
        port = m_shared->port;
    }
    if (stale) {
        // Gone before the new login, so that a server counting our connections sees one.
        MarkedLock busy(stale->busy);
        stale->session->close();
    }
    std::shared_ptr<WorkerConnection> worker = slot.worker;
    MarkedLock busy(worker->busy);
    auto login = [&] {
        // The primary's decisions hold here too; a worker never asks.
        secure(*worker->session, host, port, true);
        if (worker->session->connect(host, port, user, password)) {
            slot.loggedInAgain = slot.loggedInAgain || worker->loggedInOnce;
            worker->loggedInOnce = true;
            return true;
        }
        // Only a server that answered and said no refuses this thread's connections; one
        // that could not be reached (restarting, say) is tried again next time. A server
        // that no longer offers TLS after it spoke it says no too: the work stays on the
        // primary's encrypted connection.
        const FtpErrorKind why = worker->session->lastError().kind;
        if (why == FtpErrorKind::LoginRefused || why == FtpErrorKind::EncryptionUnavailable) {
            slot.refusedGeneration = worker->generation;
        }
        return false;
    };
    worker->session->closedWhileIdle();
    if (!worker->session->isOpen() && !login()) {
        return -1;
    }
    bool ok = op(*worker->session);
    if (!ok && retry == Retry::AfterLostConnection && repeatAtOnce(*worker->session)) {
        if (!login()) {
            return -1;
        }
        ok = op(*worker->session);
    }
    return record(ok, *worker->session) ? 1 : 0;
}

// Nothing but the login: on a worker that has a connection of its own in this session, that
// one (when the server takes it), else the primary. A thread whose work goes to the primary
// opens no connection here.
bool FtpClient::loginAgain() {
    CallGuard call(*this);
    const int own = loginWorkerAgain();
    return own >= 0 ? own == 1 : loginPrimaryAgainInterruptibly();
}

// The worker's own connection, known to interruptLoginsAgain() while it logs in: 1 logged in,
// 0 interrupted, -1 when there is none to use.
int FtpClient::loginWorkerAgain() {
    std::shared_ptr<RemoteSession> session;
    {
        const ThreadSlot& slot = threadSlot(m_shared);
        MarkedLock lock(m_shared->mutex);
        if (!slot.worker || slot.worker->generation != m_shared->generation) {
            return -1;
        }
        session = std::shared_ptr<RemoteSession>(slot.worker, slot.worker->session.get());
        m_shared->loginsAgain.push_back(session);
    }
    int own = onWorker([](RemoteSession&) { return true; }, Retry::No);
    {
        MarkedLock lock(m_shared->mutex);
        std::erase(m_shared->loginsAgain, session);
    }
    if (own < 0 && session->aborted()) {
        own = 0;
        recordFailure(FtpErrorKind::Aborted, "login interrupted");
    }
    return own;
}

bool FtpClient::loginPrimaryAgainInterruptibly() {
    MarkedLock primaryLock(m_primaryMutex);
    {
        MarkedLock lock(m_shared->mutex);
        m_shared->primaryLoginAgain = true;
    }
    const bool ok = runOnPrimary(
        primaryLock, [](RemoteSession&) { return true; }, Retry::No);
    MarkedLock lock(m_shared->mutex);
    m_shared->primaryLoginAgain = false;
    return ok;
}

void FtpClient::interruptLoginsAgain() {
    CallGuard call(*this);
    MarkedLock lock(m_shared->mutex);
    for (const std::shared_ptr<RemoteSession>& session : m_shared->loginsAgain) {
        session->abort();
    }
    if (m_shared->primaryLoginAgain && m_shared->primary) {
        m_shared->primary->abort();  // the session loginPrimaryAgain() is logging in
    }
}

}  // namespace lumaro::ftp
