#pragma once
// The download engine: copies files listed in 远程文件框 to the local disk. The selection goes
// into the current local directory ("下载(&X)", 下载钮, toolbar button 4) or into a chosen
// folder ("另存为(&L)") on a worker; "全部下载(&Q)" takes every entry on a worker; a
// double-click on a file downloads it on the user-interface thread and opens it. Every file
// goes through downloadOneFile, which drives the progress poll, adds the file to the local
// pane and logs the outcome.
//
// Sound where the server cannot be trusted: a name holding "/" or "\", or that is "." or "..",
// is never joined into a local path (its download fails with its log line), so nothing is
// written outside the target folder. FtpClient writes every download to a temporary file and
// renames it only when the whole file arrived, so a failed one never harms the local file of
// that name; one cut short keeps its bytes for the next download of the same remote file
// into the same folder, which continues after them and says so in the log.
//
// Threads: startDownload, downloadButtonClicked and openRemoteFile on the user-interface
// thread; downloadSelection and downloadAll on workers. No lock is held while a control is
// used.

#include <functional>
#include <string>

#include "app/activity_log.h"
#include "app/download_progress.h"
#include "ftp/ftp_client.h"
#include "local/local_browser.h"
#include "platform/threads/workers.h"
#include "transfer/transfer_flag.h"
#include "ui/main_window.h"

namespace lumaro::transfer {

struct DownloadEngineDeps {
    ftp::FtpClient& ftp;
    ui::MainWindow& main;
    app::ActivityLog& log;
    app::DownloadProgress& progress;
    platform::Workers& workers;
    TransferFlag& transferFlag;
    // A downloaded file gets its row in the local pane (addLocalEntry); any thread.
    local::LocalBrowser& local;
    // The shell's "open" for a local file; its outcome is not looked at.
    std::function<void(const std::string&)> openWithShell;
};

// True when a remote entry name may be joined into a local path: not "." or "..", and no
// "/", "\" (a whole character, not a trail byte) or NUL byte in it.
bool isSafeLocalName(std::string_view name);

class DownloadEngine {
public:
    explicit DownloadEngine(DownloadEngineDeps deps) : m(std::move(deps)) {}

    // 下载钮: starts a selection run into the current local directory, or, while the button
    // reads anything but "下载", asks the running one to stop after its current entry.
    void downloadButtonClicked();
    // "下载(&X)", toolbar button 4 (askForFolder false) and "另存为(&L)" (true).
    void startDownload(bool askForFolder);
    // Worker bodies. `target` empty: the current local directory, read for every file.
    void downloadSelection(const std::string& target);
    void downloadAll();
    // Double-click on 远程文件框: when the selected entry is a file by its name, downloads it
    // into the current local directory and opens it (directories are the remote browser's).
    void openRemoteFile();
    // One file; `writtenTo`, when given, receives the local path on success.
    bool downloadOneFile(const std::string& name, const std::string& sizeText,
                         const std::string& target, std::string* writtenTo = nullptr);

private:
    DownloadEngineDeps m;
};

}  // namespace lumaro::transfer
