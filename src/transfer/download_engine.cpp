#include "transfer/download_engine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "app/message_caption.h"
#include "app/path_rules.h"
#include "app/status_parts.h"
#include "ftp/remote_rows.h"
#include "platform/text/gb_text.h"
#include "platform/threads/held_locks.h"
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
        stopSelection();
        return;
    }
    startDownload(false);
}

void DownloadEngine::stopSelection() {
    m.transferFlag.set(kStop);
    m.ftp.interruptLoginsAgain();  // a run waiting for its server ends at once
}

// The question as the second remote delete asks it: default Yes, only No lets the run go on.
bool DownloadEngine::askToStopRunning(const std::atomic<int>& runs, std::string_view question,
                                      const std::function<void()>& stop) {
    if (runs.load() == 0) {
        return false;
    }
    if (m.main.dialogs.confirm(std::string(app::kQuestionCaption), std::string(question)) !=
        ui::Answer::No) {
        stop();
    }
    return true;
}

void DownloadEngine::startDownload(bool askForFolder) {
    if (askToStopRunning(m_selectionRuns, kStopSelectionQuestion, [this] { stopSelection(); })) {
        return;
    }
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
    ++m_selectionRuns;
    const auto body = [this](const DownloadRun& r) {
        downloadSelection(r);
        --m_selectionRuns;
    };
    if (!startRun(body, std::move(*run))) {
        --m_selectionRuns;
        m.main.下载钮.setCaption(std::string(kDownloadCaption));  // no thread to run it
    }
}

void DownloadEngine::startDownloadAll() {
    if (askToStopRunning(m_allRuns, kStopDownloadAllQuestion, [this] {
            m_stopAll.store(true);
            m.ftp.interruptLoginsAgain();  // a run waiting for its server ends at once
        })) {
        return;
    }
    std::vector<int> rows(static_cast<std::size_t>(std::max(m.main.远程文件框.rowCount(), 0)));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<int>(i);
    }
    std::optional<DownloadRun> run = runFor(std::move(rows), {});
    if (!run) {
        return;
    }
    m_stopAll.store(false);
    ++m_allRuns;
    const auto body = [this](const DownloadRun& r) {
        downloadAll(r);
        --m_allRuns;
    };
    if (!startRun(body, std::move(*run))) {
        --m_allRuns;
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

// `run` counts as under way from here until its verdict.
void DownloadEngine::startShowing(const DownloadRun& run) {
    platform::MarkedLock lock(m_doingMutex);
    m_doing.emplace(&run, std::string());
}

void DownloadEngine::showDoing(const DownloadRun& run, const std::string& text) {
    {
        platform::MarkedLock lock(m_doingMutex);
        m_doing[&run] = text;
    }
    app::setStatusPart(m.main.状态条1, app::kOperationPart, text);
}

// A failed verdict is counted, so a listing that ends a connect leaves it standing; the
// progress bar goes back to 0 after the last run, failed or not.
bool DownloadEngine::showVerdict(const DownloadRun& run, std::string_view verdict, bool failed) {
    bool othersUnderWay = false;
    std::string otherDoing;
    {
        platform::MarkedLock lock(m_doingMutex);
        m_doing.erase(&run);
        for (const auto& [other, doing] : m_doing) {
            othersUnderWay = true;
            if (!doing.empty()) {
                otherDoing = doing;
            }
        }
    }
    if (othersUnderWay) {
        if (!otherDoing.empty()) {
            app::setStatusPart(m.main.状态条1, app::kOperationPart, otherDoing);
        }
        return false;
    }
    app::setStatusPart(m.main.状态条1, app::kOperationPart, verdict);
    if (failed) {
        m.verdicts.failedVerdictWritten();
    }
    m.progress.stop();
    return true;
}

void DownloadEngine::openRemoteFile() {
    const std::vector<int> selected = m.main.远程文件框.selectedRows();
    if (selected.empty()) {
        return;
    }
    const std::string name = m.main.远程文件框.cellText(selected.front(), 0);
    const std::string sizeText = m.main.远程文件框.cellText(selected.front(), 1);
    if (ftp::hiddenRowIsDirectory(name, sizeText).value_or(app::isDirectoryPath(name, true))) {
        return;  // a directory: the remote browser enters it
    }
    const std::optional<DownloadRun> run = runFor({selected.front()}, {});
    if (!run) {
        return;
    }
    startShowing(*run);
    std::string written;
    if (downloadOneFile(*run, run->entries.front(), nullptr, &written)) {
        showVerdict(*run, kOpenDone, false);
        m.openWithShell(written);
    } else {
        m.log.appendLine(openFailedLine(name));
        showVerdict(*run, kDownloadFailed, true);
    }
}

// --- runs (workers)

ftp::RunReconnect DownloadEngine::reconnectFor(const DownloadRun& run,
                                               ftp::RunReconnect::StopCheck stopRequested) {
    return {m.ftp, run.session, std::move(stopRequested),
            [this](const std::string& line) { m.log.appendLine(line); }};
}

void DownloadEngine::downloadSelection(const DownloadRun& run) {
    startShowing(run);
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
        if (m.transferFlag.value() == kStop) {
            break;
        }
    }
    app::setStatusPart(m.main.状态条1, app::kCountsPart, selectionSummaryText(ok, failed));
    if (ok == 0) {
        showVerdict(run, kSelectionFailed, true);
        m.log.appendLine(downloadFailedLine(last));  // names the last entry once more
    } else {
        showVerdict(run, kDownloadDone, false);
    }
    m.main.下载钮.setCaption(std::string(kDownloadCaption));
}

void DownloadEngine::downloadAll(const DownloadRun& run) {
    startShowing(run);
    int ok = 0;
    int failed = 0;
    ftp::RunReconnect reconnect = reconnectFor(run, [this] { return m_stopAll.load(); });
    for (const DownloadRun::Entry& entry : run.entries) {
        if (downloadOneFile(run, entry, &reconnect)) {
            ++ok;
            app::setStatusPart(m.main.状态条1, app::kCountsPart, downloadAllCountText(ok));
        } else {
            ++failed;
        }
        if (m_stopAll.load()) {
            m.log.appendLine(kDownloadAllStoppedLine);
            break;
        }
    }
    app::setStatusPart(m.main.状态条1, app::kCountsPart, downloadAllSummaryText(ok, failed));
    showVerdict(run, ok == 0 ? kDownloadFailed : kDownloadDone, ok == 0);
}

bool DownloadEngine::downloadOneFile(const DownloadRun& run, const DownloadRun::Entry& entry,
                                     ftp::RunReconnect* reconnect, std::string* writtenTo) {
    const std::string& name = entry.name;
    const std::string& sizeText = entry.sizeText;
    // Once the rows' session has ended the file is not tried: it fails as any other would.
    const bool untried = reconnect != nullptr && reconnect->sessionEnded();
    if (!isSafeLocalName(name)) {
        m.log.appendLine(downloadFailedLine(name));
        return false;
    }
    if (ftp::hiddenRowIsDirectory(name, sizeText).value_or(app::isDirectoryPath(name, false))) {
        return false;
    }
    if (untried) {
        m.log.appendLine(downloadFailedLine(name));
        return false;
    }
    const std::string localPath = run.localDirectory + name;
    showDoing(run, downloadingText(name, sizeText));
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
