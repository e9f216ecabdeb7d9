#pragma once
// The connection manager: opens and closes the one FTP session for the server stored under
// "IP信息", shows the state in the caption and status part 0, keeps isConnected, and brings
// the server's current directory and FTP目录框 into step.
//
// An ftp:// link given at start names a server for this run alone: connects go to it instead
// of the stored one, its password is never written, and the directory box is entered as it
// stands, until the server manager connects to a server the user picked there. A box path that
// cannot be entered (the usual link to a file, or a folder not there) opens the nearest parent
// that can: a file of that name gets its row selected, anything else is said in the log.
//
// Threads: connectToServer runs on a worker or on the caller's thread (a listing or an upload
// that connects first); disconnectFromServer on the user-interface thread. Two connects at once
// run their logins one after the other, and the texts and isConnected end as the connect that
// finished last left them: each connect publishes its outcome in one step of the user-interface
// thread, and only while no later connect has finished. No lock is held while the window is used.
//
// Transfers have connections of their own (FtpClient), so connecting again to the server the
// session is on renews only the primary connection and a running upload or download goes on.
// Connecting to another server while a transfer runs would end it: the user is asked first.

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/activity_log.h"
#include "app/message_caption.h"
#include "app/run_verdicts.h"
#include "app/settings_file.h"
#include "ftp/connection_string.h"
#include "ftp/ftp_client.h"
#include "ftp/listed_directory.h"
#include "platform/threads/workers.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::ftp {

inline constexpr std::string_view kCaption = "Lumaro";
inline constexpr std::string_view kCaptionPrefix = "Lumaro——";
inline constexpr std::string_view kConnectingText = "正在连接服务器...";
inline constexpr std::string_view kConnectFailedText = "连接服务器失败！";
inline constexpr std::string_view kDisconnectedText = "已断开服务器";
inline constexpr std::string_view kNoServerText = "请设定要连接的FTP服务器";
inline constexpr std::string_view kTransferWouldEndText =
    "文件正在传输，连接其他服务器将中断传输。要继续连接吗？";
// The message log's line about each connect's security.
inline constexpr std::string_view kEncryptedLog = "已建立加密连接";  // + "（TLSv1.3）"
inline constexpr std::string_view kServerRefusedTlsLog = "服务器不支持加密，本次连接未加密";
inline constexpr std::string_view kUnencryptedLog = "本次连接未加密";
inline constexpr std::string_view kCertificateRefusedLog = "服务器证书不受信任，已取消连接";
inline constexpr std::string_view kTlsFailedLog = "建立加密连接失败，已取消连接";
inline constexpr std::string_view kNoLongerEncryptedLog =
    "服务器以前使用加密连接，现在不提供加密，已取消连接";
// The log lines of SSH connects: how the server was known (+ the host key's type and
// fingerprint), and why a connect was refused.
inline constexpr std::string_view kSshSecuredLog = "已建立SSH加密连接，服务器主机密钥 ";
inline constexpr std::string_view kHostKeyRefusedLog = "服务器的主机密钥不受信任，已取消连接";
inline constexpr std::string_view kHostKeyChangedLog =
    "服务器的主机密钥已改变，与已知的不同，可能有人冒充该服务器，已拒绝连接";
// The log lines of a link whose directory cannot be entered: the nearest parent that can be
// is opened instead (+ the link's path + "，已打开 " + the directory opened).
inline constexpr std::string_view kNoSuchDirectoryLog = "服务器上没有目录 ";
inline constexpr std::string_view kNoSuchFileLog = "服务器上没有文件 ";
inline constexpr std::string_view kCannotEnterLog = "无法进入目录 ";
inline constexpr std::string_view kOpenedInsteadLog = "，已打开 ";
// The log line after the server had closed the session (it was idle, or the connection was
// lost) and an operation logged in again on its own.
inline constexpr std::string_view kLoggedInAgainLine = "与服务器的连接已断开，已重新连接";

struct ConnectionManagerDeps {
    const app::SettingsFile& settings;
    FtpClient& ftp;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    app::ActivityLog& log;  // says how each connect was secured
    // The remote browser's listing, run at the end of a successful connect on its thread; its
    // file count is not written over a failed run's verdict written since `verdictsBefore`.
    std::function<void(std::uint64_t verdictsBefore)> listRemoteDirectory;
    // The rows of the remote list; a connect replaces them, and they go at a disconnect.
    ListedDirectory& listed;
    const app::RunVerdicts& verdicts;
    // True while an upload or download run is under way.
    std::function<bool()> transferUnderWay;
};

// How restoreRemoteDirectory ended.
enum class RestoreOutcome {
    BoxKept,         // the box was kept (and entered, or it was empty and took the server's)
    ServerWins,      // the box did not contain the server's directory and took it
    RefusedByServer  // entering the box's directory was refused; the box took the server's
};

// The server of an ftp:// link and the directory to enter first ("" for the one the server
// puts the user in).
struct ServerForThisRun {
    ConnectionString server;
    std::string directory;
};

class ConnectionManager {
public:
    explicit ConnectionManager(ConnectionManagerDeps deps) : m(std::move(deps)) {}

    void connectToServer();
    // Every connect the user or the start-up asks for begins here: connectToServer on one of
    // `workers`, then `afterwards` on the same worker. False when no worker could be started
    // (nothing ran). Callers already on a worker that need the outcome at once call
    // connectToServer themselves.
    bool connectOnWorker(platform::Workers& workers, std::function<void()> afterwards = {});
    void disconnectFromServer();
    RestoreOutcome restoreRemoteDirectory();

    // Connects go to `run` from now on instead of the server stored under "IP信息". Any thread.
    void useServerForThisRun(ServerForThisRun run);
    // Connects go to the stored server again (the server manager stored the user's pick).
    void useStoredServer();
    std::optional<ServerForThisRun> serverForThisRun() const;

    bool isConnected() const { return m_isConnected.load(); }
    void setConnected(bool connected) { m_isConnected.store(connected ? 1 : 0); }

private:
    // A path of the box that could not be entered, and where the session went instead.
    struct NotEntered {
        std::string wanted;
        std::string opened;
    };
    std::optional<ConnectionString> targetOfConnect(bool& forThisRun, bool& nothingStored);
    std::optional<NotEntered> enterBoxDirectory();
    // After the listing of `notEntered.opened`: the wanted entry's row, or the log line.
    void showNotEntered(const NotEntered& notEntered);
    bool login(const ConnectionString& target);
    // False when a transfer runs, `target` is another server than the session's, and the user
    // answered No to going on.
    bool mayEndTransfers(const std::optional<ConnectionString>& target);
    void publish(unsigned long long finished, bool ok, const std::string& name);
    void logSecurity(bool ok);

    ConnectionManagerDeps m;
    std::atomic<int> m_isConnected{0};
    std::mutex m_loginMutex;  // one login at a time; never held while the window is used
    std::atomic<unsigned long long> m_lastFinished{0};
    mutable std::mutex m_runMutex;  // guards m_run; never held while the window is used
    std::optional<ServerForThisRun> m_run;
};

}  // namespace lumaro::ftp
