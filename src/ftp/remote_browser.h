#pragma once
// The remote directory browser: fills 远程文件框 with the server directory named by FTP目录框
// and moves between server directories (double-click, back button, Enter, refresh).
//
// Threads: listRemoteDirectory runs on workers (double-click, back, connect) and on the
// user-interface thread (refresh, Enter). Overlapping listings never mix rows: each listing
// reads the server first, then fills the list in one step of the user-interface thread, and
// only when no later listing has started meanwhile, so the list ends holding exactly the rows
// of the latest listing and "文件数:" matches them. The directory a listing read goes into
// ListedDirectory in that same step, and a listing counts as under way there from the click
// that asks for it, so row commands never join the old rows to the new directory.

#include <atomic>
#include <functional>
#include <string>

#include "app/hidden_names.h"
#include "app/run_verdicts.h"
#include "ftp/connection_manager.h"
#include "ftp/ftp_client.h"
#include "ftp/listed_directory.h"
#include "ftp/remote_rows.h"
#include "icons/file_icons.h"
#include "platform/threads/workers.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::ftp {

inline constexpr std::string_view kFileCountPrefix = "文件数:";
inline constexpr std::string_view kListConnectFailedText = "连接服务器失败!";
// The log line of a listing whose encrypted data ended without the sign of its end: its
// entries may be cut short, and none of them is shown.
inline constexpr std::string_view kListingCutLog = "加密数据连接提前结束，未能列出目录";

struct RemoteBrowserDeps {
    FtpClient& ftp;
    ConnectionManager& connection;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    icons::FileIcons& icons;
    platform::Workers& workers;
    ListedDirectory& listed;
    const app::RunVerdicts& verdicts;
    const app::HiddenNames& hiddenNames;
    app::ActivityLog& log;  // says why a listing showed nothing
};

class RemoteBrowser {
public:
    explicit RemoteBrowser(RemoteBrowserDeps deps) : m(deps) {}

    void listRemoteDirectory();
    // The same listing, except that its "文件数:" is not written over a failed verdict that a
    // transfer run wrote after `verdictsBefore` (RunVerdicts::failedSoFar at the start of the
    // connect this listing ends).
    void listRemoteDirectorySince(std::uint64_t verdictsBefore);
    // Double-click on 远程文件框: enters a directory entry on a worker (files are the download
    // engine's); the entry's path is joined to the directory its row was listed from.
    void openRemoteEntry();
    void goUpRemote();     // 反退钮
    void refreshRemote();  // "刷新(&A)", on the user-interface thread
    void enterPressed();   // Enter in FTP目录框
    // Lists the directory again on a worker while connected (hidden names were switched on or
    // off); without a connection the list stays as it is and nothing connects.
    void relistIfConnected();

private:
    bool connectFirst();
    void fill(unsigned long long listing, const std::string& directory,
              const std::vector<RemoteRow>& rows, std::uint64_t verdictsBefore);
    // Lists on a new worker, the listing marked as under way from now on.
    void listOnWorker(std::function<void()> before);

    RemoteBrowserDeps m;
    std::atomic<unsigned long long> m_lastStarted{0};
};

}  // namespace lumaro::ftp
