#pragma once
// The upload engine: copies the entries selected in 上传文件框 into the server directory shown
// in FTP目录框. A selected file goes under its own name; a selected folder goes with every
// file below it, its remote directories created just before their first file is sent. The
// command runs on the user-interface thread and hands the work to one worker, which reports
// each file in the log and the status bar and finally restores the button.
//
// The run takes its places once, when it starts: the server directory in FTP目录框 and the
// local folder whose rows the local pane shows (never a path typed into 本地目录框 without
// Enter). A row is added to 远程文件框 only while it shows the directory uploaded into. Once the
// session it started in has ended (a disconnect, a connect to another server), a run tries
// none of its files left: it says so in the log and counts each of them as failed, as when the
// server went away for good. A run whose connection is lost waits for the server and goes on
// (ftp/run_reconnect.h); each file is still logged once.
//
// Threads: startUpload on the user-interface thread (its connect on demand blocks it); the
// run (uploadSelection, uploadOneFile) on its worker. The transfers go over the worker's own
// FTP connection, so browsing stays responsive meanwhile. No lock is held while a control is
// used.

#include <atomic>
#include <string>
#include <vector>

#include "app/activity_log.h"
#include "app/run_verdicts.h"
#include "ftp/connection_manager.h"
#include "ftp/ftp_client.h"
#include "ftp/listed_directory.h"
#include "ftp/run_reconnect.h"
#include "icons/file_icons.h"
#include "local/local_browser.h"
#include "platform/threads/workers.h"
#include "transfer/transfer_flag.h"
#include "transfer/upload_plan.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::transfer {

struct UploadEngineDeps {
    ftp::FtpClient& ftp;
    ftp::ConnectionManager& connection;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    app::ActivityLog& log;
    icons::FileIcons& icons;  // iconIndexFor(name, true) of new remote rows
    platform::Workers& workers;
    TransferFlag& transferFlag;
    const local::LocalBrowser& local;  // the folder its rows were listed from
    ftp::ListedDirectory& listed;      // the directory of the remote rows
    app::RunVerdicts& verdicts;        // told of a failed verdict
};

class UploadEngine {
public:
    explicit UploadEngine(UploadEngineDeps deps) : m(deps) {}

    // 上传钮, "上传(&C)" and toolbar button 3: starts a run, or, while the button reads "停止",
    // asks the running one to stop after its current entry.
    void startUpload();
    // The worker's body: every selected entry, then the summary and the caption "上传".
    void uploadSelection();

    int uploadedCount() const { return m_uploaded.load(); }
    // True from the command until the run has written its summary.
    bool runUnderWay() const { return m_runs.load() > 0; }
    int failedUploadCount() const { return m_failed.load(); }

private:
    // The places fixed when a run starts, and how it meets a lost connection.
    struct Run {
        std::string remoteBase;      // FTP目录框, ending with "/"
        std::string localDirectory;  // 本地目录框, ending with the local separator
        KnownDirectories known;      // found or created below the selected folders
        std::uint64_t session = 0;   // FtpClient::sessionNumber at the start
        ftp::RunReconnect reconnect;
    };

    enum class Probe { Exists, Created, Failed };

    bool connectFirst();
    std::vector<std::string> selectedNames();
    void uploadFolder(Run& run, const std::string& path);
    Probe enterOrCreate(Run& run, const std::string& remoteDirectory);
    // One file: status, transfer, counters, log line and (for a top-level file) the remote row.
    bool uploadOneFile(Run& run, const UploadItem& item);
    // `directory` is where the entry went, ending with "/"; `sizeText` is empty for a folder.
    void addRemoteRow(const std::string& name, int icon, const std::string& sizeText,
                      bool unlessListed, const std::string& directory);
    void finishRun();

    UploadEngineDeps m;
    std::atomic<int> m_uploaded{0};
    std::atomic<int> m_failed{0};
    std::atomic<int> m_runs{0};
};

}  // namespace lumaro::transfer
