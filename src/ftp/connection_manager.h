#pragma once
// The connection manager: opens and closes the one FTP session for the server stored under
// "IP信息", shows the state in the caption and status part 0, keeps isConnected, and brings
// the server's current directory and FTP目录框 into step.
//
// Threads: connectToServer runs on a worker or on the caller's thread (a listing or an upload
// that connects first); disconnectFromServer on the user-interface thread. Two connects at once
// run their logins one after the other, and the texts and isConnected end as the connect that
// finished last left them: each connect publishes its outcome in one step of the user-interface
// thread, and only while no later connect has finished. No lock is held while the window is used.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "app/message_caption.h"
#include "app/settings_file.h"
#include "ftp/connection_string.h"
#include "ftp/ftp_client.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::ftp {

inline constexpr std::string_view kCaption = "Lumaro";
inline constexpr std::string_view kCaptionPrefix = "Lumaro——";
inline constexpr std::string_view kConnectingText = "正在连接服务器...";
inline constexpr std::string_view kConnectFailedText = "连接服务器失败！";
inline constexpr std::string_view kDisconnectedText = "已断开服务器";
inline constexpr std::string_view kNoServerText = "请设定要连接的FTP服务器";
// The log line after the server had closed the session (it was idle, or the connection was
// lost) and an operation logged in again on its own.
inline constexpr std::string_view kLoggedInAgainLine = "与服务器的连接已断开，已重新连接";

struct ConnectionManagerDeps {
    const app::SettingsFile& settings;
    FtpClient& ftp;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    // The remote browser's listing, run at the end of a successful connect on its thread.
    std::function<void()> listRemoteDirectory;
};

// How restoreRemoteDirectory ended.
enum class RestoreOutcome {
    BoxKept,         // the box was kept (and entered, or it was empty and took the server's)
    ServerWins,      // the box did not contain the server's directory and took it
    RefusedByServer  // entering the box's directory was refused; the box took the server's
};

class ConnectionManager {
public:
    explicit ConnectionManager(ConnectionManagerDeps deps) : m(std::move(deps)) {}

    void connectToServer();
    void disconnectFromServer();
    RestoreOutcome restoreRemoteDirectory();

    bool isConnected() const { return m_isConnected.load(); }
    void setConnected(bool connected) { m_isConnected.store(connected ? 1 : 0); }

private:
    bool login(const ConnectionString& target);
    void publish(unsigned long long finished, bool ok, const std::string& name);

    ConnectionManagerDeps m;
    std::atomic<int> m_isConnected{0};
    std::mutex m_loginMutex;  // one login at a time; never held while the window is used
    std::atomic<unsigned long long> m_lastFinished{0};
};

}  // namespace lumaro::ftp
