/*
 * Lists a server directory and shows it in the remote list. A listing reads FTP目录框 once, lists the
 * server, builds the rows with remoteRows, and has fill put them into the list on the
 * user-interface thread. Each listing takes a number from m_lastStarted, and fill drops its rows
 * once a later listing has taken a higher one. listOnWorker counts a worker listing as under way
 * in ListedDirectory before the worker starts. The listing itself also holds a Mark, so a run on
 * the user-interface thread counts too.
 */
#include "ftp/remote_browser.h"

#include "app/message_caption.h"
#include "app/path_rules.h"
#include "app/status_parts.h"
#include "ftp/current_directory_names.h"
#include "platform/text/number_format.h"

namespace lumaro::ftp {

namespace {
constexpr int kSizeColumnWidth = 80;
}

// Connects when not connected. False (after the message box) when that did not work.
bool RemoteBrowser::connectFirst() {
    if (m.connection.isConnected()) {
        return true;
    }
    m.connection.connectToServer();
    // Whether connectToServer worked is read from the status bar text, and the connection flag is
    // set from it either way.
    if (!app::statusSaysConnected(m.main.状态条1)) {
        m.connection.setConnected(false);
        m.main.dialogs.messageBox(std::string(app::kMessageCaption),
                                  std::string(kListConnectFailedText), ui::MessageIcon::None);
        return false;
    }
    m.connection.setConnected(true);
    return true;
}

void RemoteBrowser::listRemoteDirectory() {
    listRemoteDirectorySince(m.verdicts.failedSoFar());
}

void RemoteBrowser::listRemoteDirectorySince(std::uint64_t verdictsBefore) {
    // The Mark lasts until return, so the listing counts as under way through the connect attempt
    // and through an early return.
    const ListedDirectory::Mark underWay(m.listed);
    if (!connectFirst()) {
        return;
    }
    m.connection.restoreRemoteDirectory();
    // The directory is read once: the rows are this directory's, whatever the box says later.
    const std::string directory = m.main.FTP目录框.text();
    const std::string pattern =
        app::withTrailingSeparator(directory, app::kRemoteSeparator) + "*.*";
    // The number is taken after connecting and before the server is read, so the listing started
    // last is the one fill keeps.
    const unsigned long long listing = ++m_lastStarted;
    std::vector<std::string> names;
    std::vector<std::uint64_t> sizes;
    std::vector<bool> directories;
    // A zero result counts as a failed listing: with no names, the list is emptied and the status
    // shows a count of 0.
    if (m.ftp.listDirectory(pattern, names, &sizes, &directories) == 0) {
        names.clear();
        if (m.ftp.lastError().kind == ftp_session::FtpErrorKind::EncryptedDataCut) {
            m.log.appendLine(kListingCutLog);
        }
    }
    // Both rules also look for the bare name in the process's current directory; one read of
    // that directory answers them for every name it does not hold.
    const CurrentDirectoryNames local;
    // Names the current-directory read cannot hold skip the per-name lookup and are judged by name
    // alone.
    const auto isDirectory = [&local](std::string_view name) {
        return local.mayHold(name) ? app::isDirectoryPath(name, false)
                                   : app::isDirectoryByName(name);
    };
    const auto iconFor = [this, &local](std::string_view name) {
        return local.mayHold(name) ? m.icons.iconIndexFor(name, true)
                                   : m.icons.iconIndexForAbsentName(name);
    };
    const HiddenRows hidden{m.hiddenNames.shown(), &directories};
    fill(listing, directory, remoteRows(names, sizes, isDirectory, iconFor, hidden),
         verdictsBefore);
}

void RemoteBrowser::fill(unsigned long long listing, const std::string& directory,
                         const std::vector<RemoteRow>& rows, std::uint64_t verdictsBefore) {
    m.windows.runOnUiThread([&] {
        if (listing != m_lastStarted.load()) {
            return;  // a later listing has started; it fills the list
        }
        ui::ListView& list = m.main.远程文件框;
        list.clear();
        // This runs in the same step as the clear, so the listed directory and the generation
        // change together with the rows.
        m.listed.rowsListedFrom(directory);
        for (const RemoteRow& row : rows) {
            const int index = list.addRow(row.name, row.icon);
            if (!row.sizeText.empty()) {
                list.setCellText(index, 1, row.sizeText);
            }
        }
        if (!rows.empty()) {
            list.autoSizeColumn(0);
            // Column 1 is auto-sized only when it is already wider than kSizeColumnWidth: a width
            // of 60 stays 60, and a width of 120 is refitted.
            if (list.columnWidth(1) > kSizeColumnWidth) {
                list.autoSizeColumn(1);
            }
        }
        // The count is written only when no transfer run recorded a failure since verdictsBefore,
        // so a failed verdict stays on screen.
        if (m.verdicts.failedSoFar() == verdictsBefore) {
            app::setStatusPart(m.main.状态条1, app::kOperationPart,
                               std::string(kFileCountPrefix) +
                                   text::formatInteger(static_cast<std::int64_t>(rows.size())));
        }
        // This re-enables the list and the back button that openRemoteEntry and goUpRemote
        // disabled before listing.
        list.setEnabled(true);
        m.main.反退钮.setEnabled(true);
    });
}

void RemoteBrowser::openRemoteEntry() {
    const std::vector<int> selected = m.main.远程文件框.selectedRows();
    if (selected.empty()) {
        return;
    }
    const std::string name = m.main.远程文件框.cellText(selected.front(), 0);
    const std::string sizeText = m.main.远程文件框.cellText(selected.front(), 1);
    // A name starting with "." is judged by whether its row shows a size; any other name is judged
    // by the path rule.
    if (!hiddenRowIsDirectory(name, sizeText).value_or(app::isDirectoryPath(name, true))) {
        return;  // a file: the download engine opens it
    }
    // fill re-enables the list, so a disabled list means an earlier double-click listing has not
    // filled it yet.
    if (!m.main.远程文件框.isEnabled()) {
        return;  // a listing started this way is still running
    }
    const std::optional<std::string> directory = m.listed.directoryForRowCommand();
    if (!directory) {
        return;
    }
    // The child path is joined to the directory the rows were listed from, not to what the box now
    // says.
    m.main.FTP目录框.setText(remoteChildPath(*directory, name));
    m.main.远程文件框.setEnabled(false);
    listOnWorker(nullptr);
}

void RemoteBrowser::listOnWorker(std::function<void()> before) {
    // Counting starts before the worker runs, so row commands are refused from the click on. If
    // the worker cannot start, the count is ended at once.
    m.listed.listingStarted();
    const bool started = m.workers.start([this, before = std::move(before)] {
        if (before) {
            before();
        }
        listRemoteDirectory();
        m.listed.listingEnded();
    });
    if (!started) {
        m.listed.listingEnded();
    }
}

void RemoteBrowser::goUpRemote() {
    // Going up works from the box text, not from the listed directory.
    const RemoteParent parent = remoteParent(m.main.FTP目录框.text());
    if (parent.kind == RemoteParent::Kind::Nothing) {
        return;
    }
    m.main.反退钮.setEnabled(false);
    // Text without "/" lists nothing, and the button is enabled again straight away.
    if (parent.kind == RemoteParent::Kind::NoSeparator) {
        m.main.反退钮.setEnabled(true);
        return;
    }
    m.main.FTP目录框.setText(parent.path);
    // On the worker, the server's current directory moves to the parent before the listing reads
    // it.
    listOnWorker([this, path = parent.path] { m.ftp.setCurrentDirectory(path); });
}

void RemoteBrowser::refreshRemote() {
    // When the server refuses the restored directory, the box text is set as the current directory
    // before listing on this thread.
    if (m.connection.restoreRemoteDirectory() == RestoreOutcome::RefusedByServer) {
        m.ftp.setCurrentDirectory(m.main.FTP目录框.text());
    }
    listRemoteDirectory();
}

void RemoteBrowser::enterPressed() {
    listRemoteDirectory();
}

void RemoteBrowser::relistIfConnected() {
    if (m.connection.isConnected()) {
        listOnWorker(nullptr);
    }
}

}  // namespace lumaro::ftp
