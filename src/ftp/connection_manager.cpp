#include "ftp/connection_manager.h"

#include "app/status_parts.h"
#include "ftp/connection_string.h"
#include "platform/text/gb_text.h"
#include "platform/threads/held_locks.h"

namespace lumaro::ftp {

namespace {
std::string text(std::string_view s) {
    return std::string(s);
}
}  // namespace

void ConnectionManager::connectToServer() {
    if (isConnected()) {
        platform::MarkedLock lock(m_loginMutex);
        m.ftp.disconnect();
    }
    const std::string stored = m.settings.read(app::settings_keys::kConnectionString);
    if (stored.empty()) {
        m.main.dialogs.messageBox(text(app::kMessageCaption), text(kNoServerText),
                                  ui::MessageIcon::None);
        return;
    }
    const std::optional<ConnectionString> target = parseConnectionString(stored);
    if (!target) {
        return;
    }
    app::setStatusPart(m.main.状态条1, app::kConnectionPart, kConnectingText);
    const bool ok = login(*target);
    if (ok) {
        restoreRemoteDirectory();
        if (m.listRemoteDirectory) {
            m.listRemoteDirectory();
        }
    }
}

// Logs in under the login lock and publishes the outcome. True when logged in.
bool ConnectionManager::login(const ConnectionString& target) {
    bool ok = false;
    unsigned long long finished = 0;
    {
        platform::MarkedLock lock(m_loginMutex);
        ok = target.port != kInvalidPort &&
             m.ftp.connect(target.host, target.user, target.password, target.port);
        finished = ++m_lastFinished;
    }
    logSecurity(ok);
    publish(finished, ok, target.name);
    return ok;
}

// One line per connect: encrypted (with the protocol), in clear, or why encryption failed it.
void ConnectionManager::logSecurity(bool ok) {
    using ftp_session::FtpErrorKind;
    using ftp_session::TlsOutcome;
    if (ok) {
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
    switch (m.ftp.lastError().kind) {
        case FtpErrorKind::CertificateUntrusted:
            m.log.appendLine(kCertificateRefusedLog);
            break;
        case FtpErrorKind::TlsFailed:
            m.log.appendLine(kTlsFailedLog);
            break;
        case FtpErrorKind::EncryptionUnavailable:
            m.log.appendLine(kNoLongerEncryptedLog);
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
