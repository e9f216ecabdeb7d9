#pragma once
// ProcessState: everything the process keeps for its whole life, built once — by main.cpp with
// the Qt binding, by tests with the headless binding — and handed to each part by reference.
// Each part's object takes only what it uses; wireMainWindow (main_window_wiring.h) subscribes
// their handlers to the window's events.
//
// Lifetime: the window system and the workers outlive this object. The program never destroys
// it (workers may still use it while the process ends); a test destroys it only after every
// tracked worker has ended.

#include <string>

#include "app/activity_log.h"
#include "app/download_progress.h"
#include "app/settings_file.h"
#include "app/startup_shutdown.h"
#include "ftp/connection_manager.h"
#include "ftp/ftp_client.h"
#include "ftp/remote_browser.h"
#include "icons/file_icons.h"
#include "local/local_browser.h"
#include "local/local_file_operations.h"
#include "platform/ftp_session/ftp_limits.h"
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

struct ProcessOptions {
    std::string settingsDirectory;   // where wangluo.ini lives (beside the executable)
    std::string temporaryDirectory;  // where icon lookups write their temporary files
    ftp_session::FtpTimeouts timeouts;
    // The shell's "open" for a local path.
    std::function<void(const std::string&)> openWithShell;
    // Starts a program with a local path as its one argument (the text editor, see
    // shell::startProgram).
    std::function<void(const std::string& program, const std::string& path)> startProgram;
};

// The options of the program: the settings beside the executable, the system's temporary
// directory, the engine's default timeouts, the desktop's open action.
ProcessOptions programOptions();

class ProcessState {
public:
    ProcessState(ui::WindowSystem& windows, platform::Workers& workers, ProcessOptions options);
    ProcessState(const ProcessState&) = delete;
    ProcessState& operator=(const ProcessState&) = delete;

    ui::WindowSystem& windows;
    ui::MainWindow& main;
    platform::Workers& workers;

    app::SettingsFile settings;
    ftp::FtpClient ftp;
    app::ActivityLog log;
    app::DownloadProgress progress;
    icons::FileIcons icons;

    ftp::ConnectionManager connection;
    ftp::RemoteBrowser remote;
    remote_ops::RemoteCreateRename remoteEdit;
    remote_ops::RemoteDelete remoteDelete;
    local::LocalBrowser local;
    local::LocalFileOperations localFiles;
    app::StartupShutdown startup;
    profiles::ProfileStore profileStore;
    profiles::ServerManager serverManager;

    transfer::TransferFlag transferFlag;  // shared by uploads and selection downloads
    transfer::UploadEngine upload;
    transfer::DownloadEngine download;
};

}  // namespace lumaro::frame
