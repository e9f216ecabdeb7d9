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
// A run takes its rows, the remote directory they were listed from (ListedDirectory) and its
// local target folder once, when it is chosen: browsing either pane meanwhile changes nothing
// of what it fetches or where it writes. While a remote listing is under way the commands are
// refused (ListedDirectory). Once the session its rows came from has ended (a disconnect, a
// connect to another server), a run tries none of its files left, so nothing is fetched from a
// server the rows were not listed on: it says so in the log and counts each of them as failed,
// as when the server went away for good. A run whose connection is lost waits for the server
// and goes on (ftp/run_reconnect.h); each file is still logged once.
//
// One run of each kind at a time: choosing a selection download while one runs, or
// "全部下载(&Q)" while one runs, asks whether to stop the run under way (on Yes it ends after its
// current file) and starts nothing. While another run goes on, a run that ends leaves status
// part 1 saying what the other one is doing, never a verdict over a run still under way, and
// the progress bar to it.
//
// Threads: startDownload, downloadButtonClicked, startDownloadAll and openRemoteFile on the
// user-interface thread; downloadSelection and downloadAll on workers. No lock is held while a
// control is used.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/activity_log.h"
#include "app/download_progress.h"
#include "app/run_verdicts.h"
#include "ftp/ftp_client.h"
#include "ftp/listed_directory.h"
#include "ftp/run_reconnect.h"
#include "local/local_browser.h"
#include "platform/threads/workers.h"
#include "transfer/transfer_flag.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::transfer {

inline constexpr std::string_view kStopSelectionQuestion = "正在下载文件，要停止下载吗？";
inline constexpr std::string_view kStopDownloadAllQuestion = "正在全部下载，要停止全部下载吗？";
inline constexpr std::string_view kDownloadAllStoppedLine = "全部下载已停止";

struct DownloadEngineDeps {
    ftp::FtpClient& ftp;
    ui::WindowSystem& windows;  // adds a downloaded file's row as one step with the pane's check
    ui::MainWindow& main;
    app::ActivityLog& log;
    app::DownloadProgress& progress;
    platform::Workers& workers;
    TransferFlag& transferFlag;
    // A downloaded file gets its row in the local pane (addLocalEntry, on the UI thread).
    local::LocalBrowser& local;
    // The shell's "open" for a local file; its outcome is not looked at.
    std::function<void(const std::string&)> openWithShell;
    ftp::ListedDirectory& listed;  // the directory of the remote rows
    app::RunVerdicts& verdicts;    // told of every failed verdict
};

// What one run fetches and where it writes, fixed when the run is chosen.
struct DownloadRun {
    struct Entry {
        std::string name;
        std::string sizeText;
    };
    std::vector<Entry> entries;
    std::string remoteDirectory;  // the rows' directory, ending with "/"
    std::string localDirectory;   // the target folder, ending with the local separator
    std::uint64_t session = 0;    // FtpClient::sessionNumber when the run was chosen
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
    // "下载(&X)", toolbar button 4 (askForFolder false: into the current local directory, the
    // text of 本地目录框) and "另存为(&L)" (true: into a chosen folder). While a selection run
    // goes on, asks whether to stop it instead.
    void startDownload(bool askForFolder);
    // "全部下载(&Q)": every row, into the current local directory, on a worker. While one goes
    // on, asks whether to stop it instead.
    void startDownloadAll();
    // Worker bodies.
    void downloadSelection(const DownloadRun& run);
    void downloadAll(const DownloadRun& run);
    // Double-click on 远程文件框: when the selected entry is a file by its name, downloads it
    // into the current local directory and opens it (directories are the remote browser's).
    void openRemoteFile();
    // One file of `run`; `writtenTo`, when given, receives the local path on success. With
    // `reconnect`, a download whose connection was lost is tried once more after a new login
    // (it continues after the bytes already written).
    bool downloadOneFile(const DownloadRun& run, const DownloadRun::Entry& entry,
                         ftp::RunReconnect* reconnect = nullptr, std::string* writtenTo = nullptr);

    // True while a selection or download-all run is under way.
    bool runUnderWay() const { return m_runs.load() > 0; }

private:
    // The stop question while a run of that kind goes on; true when one does (asked or not).
    bool askToStopRunning(const std::atomic<int>& runs, std::string_view question,
                          const std::function<void()>& stop);
    void stopSelection();
    // Status part 1 while `run` downloads a file, remembered so that a run ending meanwhile
    // can give it back.
    void startShowing(const DownloadRun& run);
    void showDoing(const DownloadRun& run, const std::string& text);
    // `run` has ended: status part 1 gets `verdict`, or, while another run goes on, what that
    // one is doing (the verdict is then not written and not counted). False in that case.
    bool showVerdict(const DownloadRun& run, std::string_view verdict, bool failed);
    // The run's places, or nothing (after the message box) while a remote listing is under
    // way. `target` empty: the current local directory.
    std::optional<DownloadRun> runFor(std::vector<int> rows, const std::string& target);
    bool startRun(std::function<void(const DownloadRun&)> body, DownloadRun run);
    // How a run meets a lost connection; the session's end stops its waiting too.
    ftp::RunReconnect reconnectFor(const DownloadRun& run,
                                   ftp::RunReconnect::StopCheck stopRequested);

    DownloadEngineDeps m;
    std::atomic<int> m_runs{0};
    std::atomic<int> m_selectionRuns{0};  // from the command until the run has ended
    std::atomic<int> m_allRuns{0};
    std::atomic<bool> m_stopAll{false};
    std::mutex m_doingMutex;  // guards m_doing; never held while a control is used
    std::map<const DownloadRun*, std::string> m_doing;  // runs under way → their part 1 text
};

}  // namespace lumaro::transfer
