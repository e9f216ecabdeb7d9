#include "transfer/download_engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "app/message_caption.h"
#include "app/path_rules.h"
#include "app/status_parts.h"
#include "platform/text/gb_text.h"
#include "transfer/transfer_texts.h"

namespace lumaro::transfer {

namespace {

constexpr char kLocal = app::kLocalSeparator;
constexpr char kRemote = app::kRemoteSeparator;
constexpr int kRunning = 0;  // transferFlag while a selection download may go on
constexpr int kStop = 1;

}  // namespace

bool isSafeLocalName(std::string_view name) {
    if (name == "." || name == "..") {
        return false;
    }
    return name.find('\0') == std::string_view::npos && text::findFirstChar(name, '/') < 0 &&
           text::findFirstChar(name, '\\') < 0;
}

// --- commands (user-interface thread)

void DownloadEngine::downloadButtonClicked() {
    if (m.main.下载钮.caption() != kDownloadCaption) {
        m.transferFlag.set(kStop);
        m.ftp.interruptLoginsAgain();  // a run waiting for its server ends at once
        return;
    }
    startDownload(false);
}

void DownloadEngine::startDownload(bool askForFolder) {
    const std::vector<int> selected = m.main.远程文件框.selectedRows();
    if (selected.empty()) {
        m.main.dialogs.messageBox(std::string(app::kMessageCaption), std::string(kNothingSelected),
                                  ui::MessageIcon::None);
        return;
    }
    if (!m.listed.directoryForRowCommand()) {
        return;  // a listing is about to replace the rows
    }
    std::string target;
    if (askForFolder) {
        // The chooser starts in the current local directory, where a plain download goes.
        target =
            m.main.dialogs.chooseFolder(std::string(kChooseFolderTitle), m.main.本地目录框.text())
                .value_or("");
        if (target.empty()) {
            return;
        }
    }
    // The rows are read after the folder chooser: a listing may have come in the meantime.
    std::optional<DownloadRun> run = runFor(m.main.远程文件框.selectedRows(), target);
    if (!run) {
        return;
    }
    m.transferFlag.set(kRunning);
    m.main.下载钮.setCaption(std::string(kStopCaption));
    if (!startRun([this](const DownloadRun& r) { downloadSelection(r); }, std::move(*run))) {
        m.main.下载钮.setCaption(std::string(kDownloadCaption));  // no thread to run it
    }
}

void DownloadEngine::startDownloadAll() {
    std::vector<int> rows(static_cast<std::size_t>(std::max(m.main.远程文件框.rowCount(), 0)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<int>(i);
    }
    std::optional<DownloadRun> run = runFor(std::move(rows), {});
    if (run) {
        startRun([this](const DownloadRun& r) { downloadAll(r); }, std::move(*run));
    }
}

std::optional<DownloadRun> DownloadEngine::runFor(std::vector<int> rows,
                                                  const std::string& target) {
    const std::optional<std::string> directory = m.listed.directoryForRowCommand();
    if (!directory) {
        return std::nullopt;
    }
    DownloadRun run;
    run.remoteDirectory = app::withTrailingSeparator(*directory, kRemote);
    run.localDirectory = target.empty()
                             ? app::withTrailingSeparator(m.main.本地目录框.text(), kLocal)
                             : target + kLocal;
    run.session = m.ftp.sessionNumber();
    const ui::ListView& list = m.main.远程文件框;
    for (const int row : rows) {
        run.entries.push_back({list.cellText(row, 0), list.cellText(row, 1)});
    }
    return run;
}

bool DownloadEngine::startRun(std::function<void(const DownloadRun&)> body, DownloadRun run) {
    ++m_runs;
    const bool started = m.workers.start([this, body = std::move(body), run = std::move(run)] {
        body(run);
        --m_runs;
    });
    if (!started) {
        --m_runs;
    }
    return started;
}

bool DownloadEngine::sessionEnded(const DownloadRun& run) const {
    return m.ftp.sessionNumber() != run.session;
}

// A failed verdict is counted, so a listing that ends a connect leaves it standing; the
// progress bar goes back to 0 after every run, failed or not.
void DownloadEngine::finishVerdict(bool failed) {
    if (failed) {
        m.verdicts.failedVerdictWritten();
    }
    m.progress.stop();
}

void DownloadEngine::openRemoteFile() {
    const std::vector<int> selected = m.main.远程文件框.selectedRows();
    if (selected.empty()) {
        return;
    }
    const std::string name = m.main.远程文件框.cellText(selected.front(), 0);
    if (app::isDirectoryPath(name, true)) {
        return;  // a directory: the remote browser enters it
    }
    const std::optional<DownloadRun> run = runFor({selected.front()}, {});
    if (!run) {
        return;
    }
    std::string written;
    if (downloadOneFile(*run, run->entries.front(), nullptr, &written)) {
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kOpenDone);
        m.openWithShell(written);
    } else {
        m.log.appendLine(openFailedLine(name));
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kDownloadFailed);
        finishVerdict(true);
    }
}

// --- runs (workers)

ftp::RunReconnect DownloadEngine::reconnectFor(const DownloadRun& run,
                                               ftp::RunReconnect::StopCheck stopRequested) {
    return {m.ftp, run.session, std::move(stopRequested),
            [this](const std::string& line) { m.log.appendLine(line); }};
}

void DownloadEngine::downloadSelection(const DownloadRun& run) {
    int ok = 0;
    int failed = 0;
    std::string last;
    ftp::RunReconnect reconnect =
        reconnectFor(run, [this] { return m.transferFlag.value() == kStop; });
    for (const DownloadRun::Entry& entry : run.entries) {
        last = entry.name;
        if (downloadOneFile(run, entry, &reconnect)) {
            ++ok;
            app::setStatusPart(m.main.状态条1, app::kCountsPart, selectionCountText(ok));
        } else {
            ++failed;
        }
        if (m.transferFlag.value() == kStop || sessionEnded(run)) {
            break;
        }
    }
    app::setStatusPart(m.main.状态条1, app::kCountsPart, selectionSummaryText(ok, failed));
    if (ok == 0) {
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kSelectionFailed);
        m.log.appendLine(downloadFailedLine(last));  // names the last entry once more
    } else {
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kDownloadDone);
    }
    finishVerdict(ok == 0);
    m.main.下载钮.setCaption(std::string(kDownloadCaption));
}

void DownloadEngine::downloadAll(const DownloadRun& run) {
    int ok = 0;
    int failed = 0;
    ftp::RunReconnect reconnect = reconnectFor(run, {});  // the run ends with the session alone
    for (const DownloadRun::Entry& entry : run.entries) {
        if (downloadOneFile(run, entry, &reconnect)) {
            ++ok;
            app::setStatusPart(m.main.状态条1, app::kCountsPart, downloadAllCountText(ok));
        } else {
            ++failed;
        }
        if (sessionEnded(run)) {
            break;
        }
    }
    app::setStatusPart(m.main.状态条1, app::kCountsPart, downloadAllSummaryText(ok, failed));
    app::setStatusPart(m.main.状态条1, app::kOperationPart,
                       ok == 0 ? kDownloadFailed : kDownloadDone);
    finishVerdict(ok == 0);
}

bool DownloadEngine::downloadOneFile(const DownloadRun& run, const DownloadRun::Entry& entry,
                                     ftp::RunReconnect* reconnect, std::string* writtenTo) {
    const std::string& name = entry.name;
    const std::string& sizeText = entry.sizeText;
    if (!isSafeLocalName(name)) {
        m.log.appendLine(downloadFailedLine(name));
        return false;
    }
    if (app::isDirectoryPath(name, false)) {
        return false;
    }
    const std::string localPath = run.localDirectory + name;
    app::setStatusPart(m.main.状态条1, app::kOperationPart, downloadingText(name, sizeText));
    // The poll follows the engine's byte count: the file under its final name only appears
    // when the whole download has arrived.
    auto received = std::make_shared<std::atomic<std::uint64_t>>(0);
    m.progress.start(localPath, app::expectedBytesFromSizeText(sizeText), received);
    std::uint64_t continuedFrom = 0;  // of the last try
    const auto download = [&] {
        return m.ftp.downloadFile(run.remoteDirectory + name, localPath, received.get(),
                                  &continuedFrom);
    };
    const bool ok = reconnect != nullptr ? reconnect->attempt(download) : download();
    if (continuedFrom > 0) {
        m.log.appendLine(continuedFromLine(name, continuedFrom));
    }
    if (!ok) {
        if (m.ftp.lastError().kind == ftp_session::FtpErrorKind::EncryptedDataCut) {
            m.log.appendLine(encryptedDataCutLine(name));
        }
        m.log.appendLine(downloadFailedLine(name));
        return false;  // the poll keeps running on the failed file
    }
    // The pane's folder check and the new row form one step, so a listing the user starts
    // meanwhile cannot come between them and receive a row of another folder.
    m.windows.runOnUiThread([&] { m.local.addLocalEntry(name, localPath); });
    m.log.appendLine(downloadSucceededLine(name));
    m.progress.stop();
    if (writtenTo != nullptr) {
        *writtenTo = localPath;
    }
    return true;
}

}  // namespace lumaro::transfer
