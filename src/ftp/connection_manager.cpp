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
    bool forThisRun = false;
    const std::optional<ConnectionString> target = targetOfConnect(forThisRun);
    if (!target) {
        return;
    }
    app::setStatusPart(m.main.状态条1, app::kConnectionPart, kConnectingText);
    const bool ok = login(*target);
    if (ok) {
        if (forThisRun) {
            enterBoxDirectory();
        } else {
            restoreRemoteDirectory();
        }
        if (m.listRemoteDirectory) {
            m.listRemoteDirectory();
        }
    }
}

// The server of this run when there is one, else the stored one; nullopt (after telling the
// user when none is stored) when there is nothing to connect to.
std::optional<ConnectionString> ConnectionManager::targetOfConnect(bool& forThisRun) {
    if (std::optional<ServerForThisRun> run = serverForThisRun()) {
        forThisRun = true;
        return run->server;
    }
    const std::string stored = m.settings.read(app::settings_keys::kConnectionString);
    if (stored.empty()) {
        m.main.dialogs.messageBox(text(app::kMessageCaption), text(kNoServerText),
                                  ui::MessageIcon::None);
        return std::nullopt;
    }
    return parseConnectionString(stored);
}

// The link's directory (or the one browsed before a reconnect) is entered as it stands; the
// box shows where the server put the session, whether it went there or not.
void ConnectionManager::enterBoxDirectory() {
    ui::EditBox& box = m.main.FTP目录框;
    const std::string wanted = box.text();
    if (!wanted.empty()) {
        m.ftp.setCurrentDirectory(wanted);
    }
    box.setText(m.ftp.getCurrentDirectory());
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
             m.ftp.connect(target.host, target.user, target.password, target.port);
        finished = ++m_lastFinished;
    }
    publish(finished, ok, target.name);
    return ok;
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
