#pragma once
// The system test fixture: the whole process state as the program builds it, on the headless
// window, with tracked workers, temporary folders and (when asked) a real FTP server on loopback.
//
//   SystemFixture f;
//   ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib));
//   f.storeConnectionString();
//   f.openWindow();                 // builds the process, opens its window
//   f.user().choose(f.named().菜单项_连接);  // waits for the workers it started
//
// Every worker is awaited before the state is torn down, so nothing outlives what it uses.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "frame/process.h"
#include "ftp/ftp_url.h"
#include "platform/threads/workers.h"
#include "support/files.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "support/user.h"
#include "ui/headless/window_system.h"

namespace lumaro::test {

using ServerKind = ServerMake;
inline const char* serverKindName(ServerKind kind) {
    return serverMakeName(kind);
}
// Why a server of this kind cannot be started here, "" when it can; a test skips with it.
inline std::string serverKindUnavailable(ServerKind kind) {
    return serverMakeUnavailable(kind);
}

// The name the fixture stores for its server.
inline constexpr const char* kServerName = "测试服务器";

class SystemFixture {
public:
    SystemFixture();
    ~SystemFixture();
    SystemFixture(const SystemFixture&) = delete;
    SystemFixture& operator=(const SystemFixture&) = delete;

    // Starts a real server whose files are in serverFolder(). False (with `error`) on failure.
    bool startServer(ServerKind kind, const ServerOptions& options = {});
    bool startServer(ServerKind kind, std::string& error, const ServerOptions& options = {});
    // Stops the server at once, its connections with it, as a server that goes down; a
    // startServer with its port (options.port) brings it back on the same folder.
    void stopServer() { m_server.reset(); }
    // Stores "IP信息" naming the running server, under kServerName.
    void storeConnectionString();
    void writeSetting(std::string_view key, std::string_view value);
    std::string readSetting(std::string_view key) const;

    // The FTP timeouts openWindow gives the process (short ones by default, so a test against
    // a broken server fails in seconds).
    void useTimeouts(ftp_session::FtpTimeouts timeouts) { m_timeouts = timeouts; }
    // Builds the process (the program's parts, short FTP timeouts) and opens it; with a link,
    // as the program started with that ftp:// link on its command line.
    void openWindow(std::optional<ftp::FtpUrl> link = std::nullopt);
    // Closes the main window (shutdown runs) and waits for every worker.
    void closeWindow();
    void waitForWorkers() { m_workers.waitAll(); }
    platform::TrackedWorkers& trackedWorkers() { return m_workers; }

    frame::Process& process() { return *m_process; }
    // The user at the window: picks, chooses, presses, types, and reads the log.
    User& user() { return m_user; }
    ui::headless::MainWindowControls& ui() { return windows.main; }
    ui::headless::ScriptedDialogs& dialogs() { return windows.dialogsScript; }
    // The main window by its catalogue names (menu items included).
    ui::MainWindow& named() { return windows.mainWindow(); }
    // Plays the user choosing a menu item (does not wait for workers).
    static void choose(ui::MenuItem& item);

    // Where wangluo.ini lives (the "executable's" directory), a local work folder, the folder
    // the server serves as its writable area, and its remote path ("/" or "/pub").
    const std::filesystem::path& programFolder() const { return m_program; }
    const std::filesystem::path& localFolder() const { return m_local; }
    std::filesystem::path serverFolder() const;
    std::string remoteRoot() const;
    // A remote path below the writable area: remotePath("a/b") = "/pub/a/b" or "/a/b".
    std::string remotePath(const std::string& relative) const;
    const FtpServerProcess& serverProcess() const { return *m_server; }
    // Gives `path` and everything below it to the owner of the server's writable area, as if
    // the server had made it (vsftpd started by root works as user "ftp" and could not change
    // a tree of root's).
    void handToServer(const std::filesystem::path& path);

    // The column-0 texts of a pane, top to bottom, and the column-1 texts.
    std::vector<std::string> remoteNames();
    std::vector<std::string> remoteSizes();
    std::vector<std::string> localNames();
    std::string status(int part);
    // The paths the system asked the shell to open, in order.
    std::vector<std::string> openedPaths() const;

    // What the system asked the shell to start for local files, in order: {"open", path} for
    // the shell's open action, {program, path} for a named program.
    struct StartedProgram {
        std::string program;
        std::string path;
        bool operator==(const StartedProgram&) const = default;
    };
    std::vector<StartedProgram> startedPrograms() const;

    ui::headless::WindowSystem windows;

private:
    TempDir m_root;
    std::filesystem::path m_program, m_local, m_work, m_served;
    std::unique_ptr<FtpServerProcess> m_server;
    std::unique_ptr<frame::Process> m_process;
    std::optional<ftp_session::FtpTimeouts> m_timeouts;
    mutable std::mutex m_openedMutex;
    std::vector<std::string> m_opened;
    mutable std::mutex m_startedMutex;
    std::vector<StartedProgram> m_started;
    platform::TrackedWorkers m_workers;  // destroyed (awaited) before the process
    User m_user{windows, [this] { m_workers.waitAll(); }};
};

}  // namespace lumaro::test
