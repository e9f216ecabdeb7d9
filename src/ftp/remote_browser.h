#pragma once
// The remote directory browser: fills 远程文件框 with the server directory named by FTP目录框
// and moves between server directories (double-click, back button, Enter, refresh).
//
// Threads: listRemoteDirectory runs on workers (double-click, back, connect) and on the
// user-interface thread (refresh, Enter). Overlapping listings never mix rows: each listing
// reads the server first, then fills the list in one step of the user-interface thread, and
// only when no later listing has started meanwhile, so the list ends holding exactly the rows
// of the latest listing and "文件数:" matches them.

#include <atomic>
#include <string>

#include "ftp/connection_manager.h"
#include "ftp/ftp_client.h"
#include "ftp/remote_rows.h"
#include "icons/file_icons.h"
#include "platform/threads/workers.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::ftp {

inline constexpr std::string_view kFileCountPrefix = "文件数:";
inline constexpr std::string_view kListConnectFailedText = "连接服务器失败!";

struct RemoteBrowserDeps {
    FtpClient& ftp;
    ConnectionManager& connection;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    icons::FileIcons& icons;
    platform::Workers& workers;
};

class RemoteBrowser {
public:
    explicit RemoteBrowser(RemoteBrowserDeps deps) : m(deps) {}

    void listRemoteDirectory();
    // Double-click on 远程文件框: enters a directory entry on a worker (files are the download
    // engine's).
    void openRemoteEntry();
    void goUpRemote();     // 反退钮
    void refreshRemote();  // "刷新(&A)", on the user-interface thread
    void enterPressed();   // Enter in FTP目录框

private:
    bool connectFirst();
    void fill(unsigned long long listing, const std::vector<RemoteRow>& rows);

    RemoteBrowserDeps m;
    std::atomic<unsigned long long> m_lastStarted{0};
};

}  // namespace lumaro::ftp
