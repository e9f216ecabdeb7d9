#include "transfer/upload_engine.h"

#include "app/message_caption.h"
#include "app/path_rules.h"
#include "app/status_parts.h"
#include "ftp/remote_rows.h"
#include "platform/filesystem/file_operations.h"
#include "transfer/collect_files.h"
#include "transfer/transfer_texts.h"

namespace lumaro::transfer {

namespace {

constexpr char kLocal = app::kLocalSeparator;
constexpr char kRemote = app::kRemoteSeparator;
constexpr int kRunning = 1;  // transferFlag while an upload may go on
constexpr int kStop = 0;

}  // namespace

// --- the command (user-interface thread)

bool UploadEngine::connectFirst() {
    if (m.connection.isConnected()) {
        return true;
    }
    m.connection.connectToServer();
    if (!app::statusSaysConnected(m.main.状态条1)) {
        m.connection.setConnected(false);
        m.main.dialogs.messageBox(std::string(app::kMessageCaption),
                                  std::string(kUploadConnectFailed), ui::MessageIcon::None);
        return false;
    }
    m.connection.setConnected(true);
    return true;
}

void UploadEngine::startUpload() {
    if (m.main.上传钮.caption() != kUploadCaption) {
        m.transferFlag.set(kStop);     // the worker restores the caption when it ends
        m.ftp.interruptLoginsAgain();  // a run waiting for its server ends at once
        return;
    }
    if (!connectFirst()) {
        return;
    }
    if (m.main.上传文件框.rowCount() == 0) {
        m.main.dialogs.messageBox(std::string(app::kMessageCaption), std::string(kNothingToUpload),
                                  ui::MessageIcon::None);
        return;
    }
    app::setStatusPart(m.main.状态条1, app::kOperationPart, kUploadRunning);
    m_uploaded = 0;
    m_failed = 0;
    m.transferFlag.set(kRunning);
    m.main.上传钮.setCaption(std::string(kStopCaption));
    m.log.clear();
    app::setStatusPart(m.main.状态条1, app::kCountsPart, "");
    ++m_runs;
    if (!m.workers.start([this] {
            uploadSelection();
            --m_runs;
        })) {
        finishRun();  // no thread to run it: the summary of nothing, and the caption back
        --m_runs;
    }
}

// --- the run (worker)

// The texts of the selected rows, read in one step so a listing in between cannot mix them.
std::vector<std::string> UploadEngine::selectedNames() {
    std::vector<std::string> names;
    m.windows.runOnUiThread([&] {
        for (const int row : m.main.上传文件框.selectedRows()) {
            names.push_back(m.main.上传文件框.cellText(row, 0));
        }
    });
    return names;
}

void UploadEngine::uploadSelection() {
    const std::uint64_t session = m.ftp.sessionNumber();
    Run run{app::withTrailingSeparator(m.main.FTP目录框.text(), kRemote),
            m.local.shownDirectory(),
            {},
            session,
            {m.ftp, session, [this] { return m.transferFlag.value() == kStop; },
             [this](const std::string& line) { m.log.appendLine(line); }}};
    for (const std::string& name : selectedNames()) {
        const std::string path = run.localDirectory + name;
        if (app::isDirectoryPath(path, false)) {
            uploadFolder(run, path);
        } else {
            uploadOneFile(run, {path, run.remoteBase + app::pathFileName(path, kLocal), false});
        }
        if (m.transferFlag.value() == kStop) {
            break;
        }
    }
    finishRun();
}

// A selected folder: its remote folder first (probed, created when missing), then each file
// below it, each remote directory above a file probed or created just before that file. The
// directories below the folder that this run found or created are remembered, so each costs
// one probe; one that could not be created is probed again for every file below it, and its
// failure logged each time.
void UploadEngine::uploadFolder(Run& run, const std::string& path) {
    std::vector<std::string> unreadable;
    const std::vector<std::string> files = collectFiles(path, kLocal, &unreadable);
    // A folder that cannot be read is a failure like a file that cannot be read, so the run's
    // summary never reports success over files it never saw.
    for (const std::string& directory : unreadable) {
        ++m_failed;
        m.log.appendLine(uploadFailedLine(app::pathFileName(
            std::string_view(directory).substr(0, directory.size() - 1), kLocal)));
    }
    const std::string name = app::pathFileName(path, kLocal);
    const std::string folder = run.remoteBase + name;
    if (!run.known.contains(folder) && enterOrCreate(run, folder) == Probe::Created) {
        addRemoteRow(name, 0, "", false, run.remoteBase);
    }
    const std::string remoteFolder = folder + kRemote;
    // The relative path comes from the folder's own path, whatever characters its name holds.
    const std::string localFolder = app::withTrailingSeparator(path, kLocal);
    for (const std::string& file : files) {
        const std::string relative = remoteRelative(relativeToFolder(localFolder, file), kLocal);
        for (const std::string& directory : directoriesAbove(remoteFolder, relative)) {
            if (!run.known.contains(directory) && enterOrCreate(run, directory) != Probe::Failed) {
                run.known.add(directory);
            }
        }
        uploadOneFile(run, {file, remoteFolder + relative, true});
    }
}

// Changes into the remote directory, or creates it when that fails; a creation that fails
// is logged. The file below is sent whatever the outcome.
UploadEngine::Probe UploadEngine::enterOrCreate(Run& run, const std::string& remoteDirectory) {
    if (run.reconnect.sessionEnded()) {
        return Probe::Failed;  // nothing goes to the server any more; its files fail
    }
    if (run.reconnect.attempt([&] { return m.ftp.setCurrentDirectory(remoteDirectory); })) {
        return Probe::Exists;
    }
    if (run.reconnect.attempt([&] { return m.ftp.createDirectory(remoteDirectory); })) {
        return Probe::Created;
    }
    m.log.appendLine(createDirectoryFailedLine(remoteDirectory));
    return Probe::Failed;
}

// A file whose connection was lost on the way is sent once more after a new login. Once the
// session the run began in has ended, a file is not tried: it fails at once.
bool UploadEngine::uploadOneFile(Run& run, const UploadItem& item) {
    const std::string name = app::pathFileName(item.localPath, kLocal);
    if (run.reconnect.sessionEnded()) {
        ++m_failed;
        m.log.appendLine(uploadFailedLine(name));
        return false;
    }
    const std::int64_t size = filesystem::fileSize(item.localPath);
    app::setStatusPart(m.main.状态条1, app::kOperationPart, uploadingText(name, size));
    if (!run.reconnect.attempt([&] { return m.ftp.uploadFile(item.localPath, item.remotePath); })) {
        ++m_failed;
        m.log.appendLine(uploadFailedLine(name));
        return false;
    }
    const int uploaded = ++m_uploaded;
    if (!item.insideFolder) {
        const std::string_view directory =
            std::string_view(item.remotePath).substr(0, item.remotePath.size() - name.size());
        // The size the next listing will show for the file, not an empty cell as for a folder.
        const std::string sizeText =
            ftp::remoteSizeText(size < 0 ? 0 : static_cast<std::uint64_t>(size));
        addRemoteRow(name, m.icons.iconIndexFor(name, true), sizeText, true,
                     std::string(directory));
    }
    app::setStatusPart(m.main.状态条1, app::kCountsPart, uploadedCountText(uploaded));
    m.log.appendLine(uploadSucceededLine(name));
    return true;
}

// Appends a row to 远程文件框 and fits column 0, in one step of the user-interface thread;
// with `unlessListed`, only when no row has the name yet (ignoring ASCII case). A row of the
// very same name (a file replaced) takes the new size.
void UploadEngine::addRemoteRow(const std::string& name, int icon, const std::string& sizeText,
                                bool unlessListed, const std::string& directory) {
    m.windows.runOnUiThread([&] {
        const std::optional<std::string> shown = m.listed.shownDirectory();
        if (m.listed.listingUnderWay() ||
            (shown && app::withTrailingSeparator(*shown, kRemote) != directory)) {
            return;  // the list shows (or is about to show) another directory
        }
        ui::ListView& list = m.main.远程文件框;
        if (unlessListed) {
            if (const int same = list.findRow(name, false); same >= 0 && !sizeText.empty()) {
                list.setCellText(same, 1, sizeText);
                return;
            }
            if (list.findRow(name, true) >= 0) {
                return;
            }
        }
        const int row = list.addRow(name, icon);
        if (!sizeText.empty()) {
            list.setCellText(row, 1, sizeText);
        }
        list.autoSizeColumn(0);
    });
}

// The summary in the status bar and the caption "上传" again, in one step.
void UploadEngine::finishRun() {
    const int uploaded = m_uploaded.load();
    const int failed = m_failed.load();
    m.windows.runOnUiThread([&] {
        if (uploaded < 1) {
            app::setStatusPart(m.main.状态条1, app::kOperationPart, kUploadFailed);
            app::setStatusPart(m.main.状态条1, app::kCountsPart, "");
            m.verdicts.failedVerdictWritten();
        } else {
            app::setStatusPart(m.main.状态条1, app::kOperationPart, kUploadDone);
            app::setStatusPart(m.main.状态条1, app::kCountsPart,
                               uploadSummaryText(uploaded, failed));
        }
        m.main.上传钮.setCaption(std::string(kUploadCaption));
    });
}

}  // namespace lumaro::transfer
