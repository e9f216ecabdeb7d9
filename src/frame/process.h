#pragma once
// Process: everything the program keeps for its whole life, built in this one place — by
// main.cpp on the Qt binding, by tests and benchmarks on either binding — and handed to each
// part by reference. Each part's object takes only what it uses; the constructor builds them
// and subscribes their handlers to the window's events (main_window_wiring.h); open() shows
// the main window and starts the program.
//
// Lifetime: the window system and the workers outlive this object. The program never destroys
// it (workers may still use it while the process ends); a test destroys it only after every
// tracked worker has ended.

#include "app/activity_log.h"
#include "app/download_progress.h"
#include "app/hidden_names.h"
#include "app/run_verdicts.h"
#include "app/settings_file.h"
#include "frame/hidden_names_item.h"
#include "frame/process_options.h"
#include "frame/startup_shutdown.h"
#include "ftp/connection_manager.h"
#include "ftp/ftp_client.h"
#include "ftp/listed_directory.h"
#include "ftp/remote_browser.h"
#include "ftp/tls_question_boxes.h"
#include "icons/file_icons.h"
#include "local/local_browser.h"
#include "local/local_file_operations.h"
#include "platform/threads/workers.h"
#include "profiles/profile_store.h"
#include "profiles/server_manager.h"
#include "remote_ops/remote_create_rename.h"
#include "remote_ops/remote_delete.h"
#include "transfer/download_engine.h"
#include "transfer/transfer_flag.h"
#include "transfer/upload_engine.h"
#include "ui/window_system.h"

namespace lumaro::frame {

class Process {
public:
    Process(ui::WindowSystem& windows, platform::Workers& workers, ProcessOptions options);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Opens the main window (its controls at their designed places), gives 上传文件框 its copy
    // of the icon set of 远程文件框 before any row, makes 上传文件框 the drop area of 拖放对象1,
    // and raises the created event: start-up runs. User-interface thread, once.
    void open();

    ui::WindowSystem& windows;
    ui::MainWindow& main;
    platform::Workers& workers;

    app::SettingsFile settings;
    ftp::FtpClient ftp;
    app::ActivityLog log;
    ftp::TlsQuestionBoxes tlsQuestions;  // what a connect asks about certificates and clear text
    app::DownloadProgress progress;
    icons::FileIcons icons;
    ftp::ListedDirectory listed;   // the directory the remote rows were listed from
    app::RunVerdicts verdicts;     // failed verdicts of transfer runs
    app::HiddenNames hiddenNames;  // whether both lists show names starting with "."

    ftp::ConnectionManager connection;
    ftp::RemoteBrowser remote;
    local::LocalBrowser local;
    local::LocalFileOperations localFiles;
    remote_ops::RemoteCreateRename remoteEdit;
    remote_ops::RemoteDelete remoteDelete;
    StartupShutdown startup;
    HiddenNamesItem hiddenNamesItem;
    profiles::ProfileStore profileStore;
    profiles::ServerManager serverManager;

    transfer::TransferFlag transferFlag;  // shared by uploads and selection downloads
    transfer::UploadEngine upload;
    transfer::DownloadEngine download;
};

}  // namespace lumaro::frame
