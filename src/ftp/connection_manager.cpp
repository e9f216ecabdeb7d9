#include "ftp/connection_manager.h"

#include "app/path_rules.h"
#include "app/status_parts.h"
#include "ftp/connect_failure_line.h"
#include "ftp/connection_string.h"
#include "platform/text/gb_text.h"
#include "platform/threads/held_locks.h"

namespace lumaro::ftp {

namespace {
std::string text(std::string_view s) {
    return std::string(s);
}
}  // namespace

namespace {
bool sameServer(FtpClient& ftp, const std::optional<ConnectionString>& target) {
    return target && target->port != kInvalidPort &&
           ftp.isConnectedAs(target->host, target->user, target->password, target->port,
                             target->protocol);
}
}  // namespace

bool ConnectionManager::connectOnWorker(platform::Workers& workers,
                                        std::function<void()> afterwards) {
    return workers.start([this, afterwards = std::move(afterwards)] {
        connectToServer();
        if (afterwards) {
            afterwards();
        }
    });
}

// The rows of the remote list count as being replaced from the start: they may belong to the
// server this connect leaves.
void ConnectionManager::connectToServer() {
    const ListedDirectory::Mark underWay(m.listed);
    const std::uint64_t verdictsBefore = m.verdicts.failedSoFar();
    bool forThisRun = false;
    bool nothingStored = false;
    const std::optional<ConnectionString> target = targetOfConnect(forThisRun, nothingStored);
    if (!mayEndTransfers(target)) {
        return;
    }
    // The same server: FtpClient's connect renews the primary connection alone.
    if (isConnected() && !sameServer(m.ftp, target)) {
        platform::MarkedLock lock(m_loginMutex);
        m.ftp.disconnect();
    }
    if (nothingStored) {
        m.main.dialogs.messageBox(text(app::kMessageCaption), text(kNoServerText),
                                  ui::MessageIcon::None);
        return;
    }
    if (!target) {
        return;
    }
    app::setStatusPart(m.main.状态条1, app::kConnectionPart, kConnectingText);
    const bool ok = login(*target);
    if (ok) {
        std::optional<NotEntered> notEntered;
        if (forThisRun) {
            notEntered = enterBoxDirectory();
        } else {
            restoreRemoteDirectory();
        }
        if (m.listRemoteDirectory) {
            m.listRemoteDirectory(verdictsBefore);
        }
        if (notEntered) {
            showNotEntered(*notEntered);
        }
    }
}

bool ConnectionManager::mayEndTransfers(const std::optional<ConnectionString>& target) {
    if (!m.transferUnderWay || !m.transferUnderWay() || !m.ftp.isConnected() ||
        sameServer(m.ftp, target)) {
        return true;
    }
    return m.main.dialogs.confirm(text(app::kQuestionCaption), text(kTransferWouldEndText)) !=
           ui::Answer::No;
}

// The server of this run when there is one, else the stored one; nullopt when there is
// nothing to connect to (`nothingStored` when no server is stored at all).
std::optional<ConnectionString> ConnectionManager::targetOfConnect(bool& forThisRun,
                                                                   bool& nothingStored) {
    if (std::optional<ServerForThisRun> run = serverForThisRun()) {
        forThisRun = true;
        return run->server;
    }
    const std::string stored = m.settings.read(app::settings_keys::kConnectionString);
    if (stored.empty()) {
        nothingStored = true;
        return std::nullopt;
    }
    return parseConnectionString(stored);
}

namespace {

// The parent of an absolute remote path ("/a/b" → "/a", "/a" → "/"); nullopt for "/" and
// for a path without "/". A "/" is never a trail byte of a GB18030 character.
std::optional<std::string> parentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || path == "/") {
        return std::nullopt;
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

// The link's directory (or the one browsed before a reconnect) is entered as it stands; when
// the server refuses it, its parents are tried from the nearest up. The box shows where the
// server put the session, whether it went there or not.
std::optional<ConnectionManager::NotEntered> ConnectionManager::enterBoxDirectory() {
    ui::EditBox& box = m.main.FTP目录框;
    const std::string wanted = box.text();
    std::optional<NotEntered> notEntered;
    if (!wanted.empty() && !m.ftp.setCurrentDirectory(wanted)) {
        std::optional<std::string> parent = parentOf(wanted);
        while (parent && !m.ftp.setCurrentDirectory(*parent)) {
            parent = parentOf(*parent);
        }
        notEntered = NotEntered{wanted, {}};
    }
    box.setText(m.ftp.getCurrentDirectory());
    if (notEntered) {
        notEntered->opened = box.text();
    }
    return notEntered;
}

// The wanted path's own row when its folder was opened: selected and current, so the user
// sees the linked file at once (a folder that could not be entered is said in the log as
// well). Otherwise the log says the path is not there.
void ConnectionManager::showNotEntered(const NotEntered& notEntered) {
    const std::string& wanted = notEntered.wanted;
    const std::size_t slash = wanted.find_last_of('/');
    const std::string name = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
    const bool inOpened = parentOf(wanted) == notEntered.opened && !name.empty();
    bool directoryRow = false;
    int row = -1;
    m.windows.runOnUiThread([&] {
        ui::ListView& list = m.main.远程文件框;
        row = inOpened ? list.findRow(name, false) : -1;
        if (row >= 0) {
            directoryRow = list.cellText(row, 1).empty();
            list.clearSelection();
            list.setSelected(row, true);
            list.setCurrentRow(row);
        }
    });
    if (row >= 0 && !directoryRow) {
        return;
    }
    const std::string_view what = row >= 0                           ? kCannotEnterLog
                                  : app::isDirectoryPath(name, true) ? kNoSuchDirectoryLog
                                                                     : kNoSuchFileLog;
    m.log.appendLine(std::string(what) + wanted + std::string(kOpenedInsteadLog) +
                     notEntered.opened);
}

void ConnectionManager::useServerForThisRun(ServerForThisRun run) {
    platform::MarkedLock lock(m_runMutex);
    m_run = std::move(run);
}

void ConnectionManager::useStoredServer() {
    platform::MarkedLock lock(m_runMutex);
    m_run.reset();
}

std::optional<ServerForThisRun> ConnectionManager::serverForThisRun() const {
    platform::MarkedLock lock(m_runMutex);
    return m_run;
}

// Logs in under the login lock and publishes the outcome. True when logged in.
bool ConnectionManager::login(const ConnectionString& target) {
    bool ok = false;
    unsigned long long finished = 0;
    {
        platform::MarkedLock lock(m_loginMutex);
        ok = target.port != kInvalidPort &&
             m.ftp.connect(target.host, target.user, target.password, target.port, target.protocol);
        finished = ++m_lastFinished;
    }
    if (target.port == kInvalidPort) {
        m.log.appendLine(std::string(kConnectFailedPrefix) + std::string(kInvalidPortText));
    } else {
        logSecurity(ok);
    }
    publish(finished, ok, target.name);
    return ok;
}

// One line per connect: encrypted (with the protocol), in clear, or why it failed (the
// server's refusal, the system's reason, or what went wrong with the encryption).
void ConnectionManager::logSecurity(bool ok) {
    using ftp_session::FtpErrorKind;
    using ftp_session::TlsOutcome;
    if (ok) {
        if (const std::optional<ftp_session::ServerHostKey> key = m.ftp.hostKey()) {
            m.log.appendLine(text(kSshSecuredLog) + key->type + " " + key->fingerprint);
            return;
        }
        const TlsOutcome outcome = m.ftp.tlsOutcome();
        switch (outcome.state) {
            case TlsOutcome::State::Encrypted:
                m.log.appendLine(text(kEncryptedLog) + "（" + outcome.protocol + "）");
                return;
            case TlsOutcome::State::Refused:
                m.log.appendLine(kServerRefusedTlsLog);
                return;
            case TlsOutcome::State::None:
                m.log.appendLine(kUnencryptedLog);
                return;
        }
    }
    const ftp_session::FtpError error = m.ftp.lastError();
    if (const std::optional<std::string> line = connectFailedLine(error)) {
        m.log.appendLine(*line);
        return;
    }
    switch (error.kind) {
        case FtpErrorKind::CertificateUntrusted:
            m.log.appendLine(kCertificateRefusedLog);
            break;
        case FtpErrorKind::TlsFailed:
            m.log.appendLine(kTlsFailedLog);
            break;
        case FtpErrorKind::EncryptionUnavailable:
            m.log.appendLine(kNoLongerEncryptedLog);
            break;
        case FtpErrorKind::HostKeyUnknown:
            m.log.appendLine(kHostKeyRefusedLog);
            break;
        case FtpErrorKind::HostKeyChanged:
            m.log.appendLine(kHostKeyChangedLog);
            break;
        default:
            break;
    }
}

void ConnectionManager::publish(unsigned long long finished, bool ok, const std::string& name) {
    m.windows.runOnUiThread([&] {
        if (finished != m_lastFinished.load()) {
            return;  // a later connect has finished; its outcome is the one to show
        }
        if (ok) {
            app::setStatusPart(m.main.状态条1, app::kConnectionPart, app::kConnectedText);
            m.main.window.setCaption(text(kCaptionPrefix) + name);
        } else {
            app::setStatusPart(m.main.状态条1, app::kConnectionPart, kConnectFailedText);
        }
        setConnected(ok);
    });
}

void ConnectionManager::disconnectFromServer() {
    if (!app::statusSaysConnected(m.main.状态条1)) {
        return;
    }
    m.ftp.disconnect();
    app::setStatusPart(m.main.状态条1, app::kConnectionPart, kDisconnectedText);
    m.main.window.setCaption(text(kCaption));
    m.main.远程文件框.clear();
    m.listed.rowsCleared();
    setConnected(false);
}

RestoreOutcome ConnectionManager::restoreRemoteDirectory() {
    ui::EditBox& box = m.main.FTP目录框;
    const std::string boxText = box.text();
    if (boxText.empty()) {
        box.setText(m.ftp.getCurrentDirectory());
        return RestoreOutcome::BoxKept;
    }
    const std::string current = m.ftp.getCurrentDirectory();
    if (!text::containsText(boxText, current)) {
        box.setText(current);
        return RestoreOutcome::ServerWins;
    }
    if (m.ftp.setCurrentDirectory(boxText)) {
        return RestoreOutcome::BoxKept;
    }
    box.setText(m.ftp.getCurrentDirectory());
    return RestoreOutcome::RefusedByServer;
}

}  // namespace lumaro::ftp
