#include "transfer/download_engine.h"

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
        return;
    }
    startDownload(false);
}

void DownloadEngine::startDownload(bool askForFolder) {
    if (m.main.远程文件框.selectedRows().empty()) {
        m.main.dialogs.messageBox(std::string(app::kMessageCaption), std::string(kNothingSelected),
                                  ui::MessageIcon::None);
        return;
    }
    std::string target;
    if (askForFolder) {
        target = m.main.dialogs.chooseFolder(std::string(kChooseFolderTitle)).value_or("");
        if (target.empty()) {
            return;
        }
    }
    m.transferFlag.set(kRunning);
    m.main.下载钮.setCaption(std::string(kStopCaption));
    if (!m.workers.start([this, target] { downloadSelection(target); })) {
        m.main.下载钮.setCaption(std::string(kDownloadCaption));  // no thread to run it
    }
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
    const std::string sizeText = m.main.远程文件框.cellText(selected.front(), 1);
    std::string written;
    if (downloadOneFile(name, sizeText, {}, &written)) {
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kOpenDone);
        // The file just written (the directory box read once, by the download).
        m.openWithShell(written);
    } else {
        m.log.appendLine(openFailedLine(name));
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kDownloadFailed);
    }
}

// --- runs (workers)

void DownloadEngine::downloadSelection(const std::string& target) {
    ui::ListView& list = m.main.远程文件框;
    int ok = 0;
    int failed = 0;
    std::string last;
    for (const int row : list.selectedRows()) {
        last = list.cellText(row, 0);
        if (downloadOneFile(last, list.cellText(row, 1), target)) {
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
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kSelectionFailed);
        m.log.appendLine(downloadFailedLine(last));  // names the last entry once more
    } else {
        app::setStatusPart(m.main.状态条1, app::kOperationPart, kDownloadDone);
    }
    m.main.下载钮.setCaption(std::string(kDownloadCaption));
}

void DownloadEngine::downloadAll() {
    ui::ListView& list = m.main.远程文件框;
    const int count = list.rowCount();
    int ok = 0;
    int failed = 0;
    for (int row = 0; row < count; ++row) {
        if (downloadOneFile(list.cellText(row, 0), list.cellText(row, 1), {})) {
            ++ok;
            app::setStatusPart(m.main.状态条1, app::kCountsPart, downloadAllCountText(ok));
        } else {
            ++failed;
        }
    }
    app::setStatusPart(m.main.状态条1, app::kCountsPart, downloadAllSummaryText(ok, failed));
    app::setStatusPart(m.main.状态条1, app::kOperationPart,
                       ok == 0 ? kDownloadFailed : kDownloadDone);
}

bool DownloadEngine::downloadOneFile(const std::string& name, const std::string& sizeText,
                                     const std::string& target, std::string* writtenTo) {
    if (!isSafeLocalName(name)) {
        m.log.appendLine(downloadFailedLine(name));
        return false;
    }
    if (app::isDirectoryPath(name, false)) {
        return false;
    }
    const std::string remoteDirectory =
        app::withTrailingSeparator(m.main.FTP目录框.text(), kRemote);
    const std::string localDirectory =
        target.empty() ? app::withTrailingSeparator(m.main.本地目录框.text(), kLocal)
                       : target + kLocal;
    const std::string localPath = localDirectory + name;
    app::setStatusPart(m.main.状态条1, app::kOperationPart, downloadingText(name, sizeText));
    // The poll follows the engine's byte count: the file under its final name only appears
    // when the whole download has arrived.
    auto received = std::make_shared<std::atomic<std::uint64_t>>(0);
    m.progress.start(localPath, app::expectedBytesFromSizeText(sizeText), received);
    std::uint64_t continuedFrom = 0;
    const bool ok =
        m.ftp.downloadFile(remoteDirectory + name, localPath, received.get(), &continuedFrom);
    if (continuedFrom > 0) {
        m.log.appendLine(continuedFromLine(name, continuedFrom));
    }
    if (!ok) {
        m.log.appendLine(downloadFailedLine(name));
        return false;  // the poll keeps running on the failed file
    }
    m.local.addLocalEntry(name, localPath);
    m.log.appendLine(downloadSucceededLine(name));
    m.progress.stop();
    if (writtenTo != nullptr) {
        *writtenTo = localPath;
    }
    return true;
}

}  // namespace lumaro::transfer
