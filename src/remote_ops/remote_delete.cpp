#include "remote_ops/remote_delete.h"

#include <algorithm>

#include "app/message_caption.h"
#include "app/path_rules.h"
#include "app/status_parts.h"
#include "ftp/remote_rows.h"
#include "remote_ops/remote_ops_texts.h"
#include "remote_ops/remote_paths.h"

namespace lumaro::remote_ops {

namespace {

constexpr const char* kDeleteFile = "DELE";

// The command that removes one collected entry: a link, a file, or a name that reads as a
// file goes with DELE; a directory with RMD.
ftp_session::PathCommand deletionOf(const RemotePathTree& paths, RemotePathTree::Id id) {
    std::string entry = paths.path(id);
    const RemotePathTree::Kind kind = paths.kind(id);
    const bool asFile =
        paths.isLink(id) || kind == RemotePathTree::Kind::File ||
        (kind == RemotePathTree::Kind::ByName && !app::isDirectoryPath(entry, true));
    return {asFile ? kDeleteFile : "RMD", std::move(entry)};
}

}  // namespace

// What the run's entries share: the session, the log, the count, the walk budget, and whether
// the run has ended early.
struct RemoteDelete::Walk {
    Walk(ftp::FtpClient& ftp, app::ActivityLog& activity, WalkBudget walkBudget)
        : log(activity),
          reconnect(ftp, ftp.sessionNumber(), walkBudget.stopRequested,
                    [this](const std::string& line) {
                        log.appendLine(line);
                        log.flush();  // shown before the wait it tells of
                    }),
          session(ftp, reconnect),
          budget(std::move(walkBudget)) {}

    BatchedLog log;
    ftp::RunReconnect reconnect;
    DeleteSession session;
    WalkBudget budget;
    long long count = 0;
    bool ended = false;
};

void RemoteDelete::deleteCommand() {
    if (m.main.远程文件框.currentRow() < 0) {
        m.main.dialogs.messageBox(std::string(app::kMessageCaption),
                                  std::string(kNothingToDeleteText), ui::MessageIcon::None);
        return;
    }
    ui::StatusBar& bar = m.main.状态条1;
    if (m_runs.load() > 0) {
        if (m.main.dialogs.confirm(std::string(app::kQuestionCaption),
                                   std::string(kStopDeleteQuestion)) != ui::Answer::No) {
            m_stop.store(true);
            m.ftp.interruptLoginsAgain();  // a run waiting for its server ends at once
        }
        return;
    }
    if (app::statusSaysDeleting(bar)) {
        return;  // the marker stands
    }
    const std::optional<std::string> directory = m.listed.directoryForRowCommand();
    if (!directory) {
        return;
    }
    DeleteRun run;
    run.directory = app::withTrailingSeparator(*directory, app::kRemoteSeparator);
    run.rowsGeneration = m.listed.rowsGeneration();
    const ui::ListView& list = m.main.远程文件框;
    for (const int row : list.selectedRows()) {
        run.rows.push_back({row, list.cellText(row, 0), list.cellText(row, 1)});
    }
    const std::string before = app::statusPart(bar, app::kOperationPart);
    app::setStatusPart(bar, app::kOperationPart, app::kDeletingText);
    m_stop.store(false);
    ++m_runs;
    const bool started = m.workers.start([this, run = std::move(run)] {
        deleteRemoteSelection(run);
        --m_runs;
    });
    if (!started) {
        --m_runs;
        app::setStatusPart(bar, app::kOperationPart, before);
    }
}

void RemoteDelete::deleteKeyPressed() {
    const bool wouldStart = m.main.远程文件框.currentRow() >= 0 && m_runs.load() == 0 &&
                            !app::statusSaysDeleting(m.main.状态条1) && !m.listed.listingUnderWay();
    if (wouldStart && m.main.dialogs.confirm(std::string(app::kQuestionCaption),
                                             std::string(kConfirmDeleteKeyText),
                                             ui::Answer::No) != ui::Answer::Yes) {
        return;
    }
    deleteCommand();
}

void RemoteDelete::deleteRemoteSelection(const DeleteRun& run) {
    ui::StatusBar& bar = m.main.状态条1;
    m.log.clear();
    app::setStatusPart(bar, app::kCountsPart, "");
    app::setStatusPart(bar, app::kOperationPart, app::kDeletingText);

    Walk walk(m.ftp, m.log, WalkBudget{m_walkBound.load(), 0, [this] { return stopRequested(); }});
    for (auto row = run.rows.rbegin(); row != run.rows.rend() && !walk.ended; ++row) {
        if (stopRequested()) {
            break;
        }
        const std::string path = run.directory + row->caption;
        const bool directory = ftp::hiddenRowIsDirectory(row->caption, row->sizeText)
                                   .value_or(app::isDirectoryPath(path, true));
        const bool gone = directory && isJoinableRemoteName(row->caption)
                              ? deleteSelectedDirectory(walk, path)
                              : deleteSelectedFile(walk, row->caption, path);
        if (gone) {
            removeRowShowing(run, *row);
        }
    }
    if (stopRequested()) {
        walk.log.appendLine(kDeleteStoppedLine);
    }
    walk.log.flush();
    app::setStatusPart(bar, app::kOperationPart, deletedCountText(walk.count));
}

// A caption that is not a plain name (one a directory was created under, such as "a/b") is
// never sent: it could name something other than the row's entry.
bool RemoteDelete::deleteSelectedFile(Walk& walk, const std::string& caption,
                                      const std::string& path) {
    const bool deleted = isJoinableRemoteName(caption) && walk.session.deleteFile(path);
    walk.log.appendLine(selectedFileLine(caption, deleted));
    walk.count += deleted ? 1 : 0;
    return deleted;
}

// Deletes the collected paths from the last to the first; each is a file or a directory by
// the name rule over its whole path, or as listed where the name starts with "." (a link is
// always removed as a file). The deletions go to the server in batches sent together, each
// logged in turn by its own reply. The walk goes on after a failure; the directory's row
// stays when anything failed. A tree whose collection ended early is left as it is, and so is
// the rest of the run. A stop request ends the run after the batch under way.
bool RemoteDelete::deleteSelectedDirectory(Walk& walk, const std::string& path) {
    RemoteTreeCollector collector(walk.session, walk.budget);
    // The row was found a directory (by its listing, or by the name rule): the root is one,
    // whatever the name rule would say of a hidden name such as ".git".
    const RemoteTreeCollector::Outcome outcome =
        collector.collectRemoteTree(path, RemotePathTree::Kind::Directory);
    if (outcome != RemoteTreeCollector::Outcome::Whole) {
        if (outcome == RemoteTreeCollector::Outcome::BoundReached) {
            walk.log.appendLine(walkBoundLine(walk.budget.bound));
        }
        walk.ended = true;
        return false;
    }
    const std::vector<RemotePathTree::Id>& deletionList = collector.deletionList();
    bool failed = false;
    for (std::size_t left = deletionList.size(); left > 0;) {
        if (stopRequested()) {
            walk.ended = true;
            return false;
        }
        const std::size_t count = std::min(left, ftp_session::kPipelinedCommands);
        std::vector<ftp_session::PathCommand> batch;
        for (std::size_t k = 1; k <= count; ++k) {
            batch.push_back(deletionOf(collector.paths(), deletionList[left - k]));
        }
        left -= count;
        walk.session.runDeletions(batch, [&](std::size_t k, bool gone) {
            const bool asFile = batch[k].verb == kDeleteFile;
            walk.log.appendLine(treeEntryLine(
                batch[k].path, asFile ? TreeEntryKind::File : TreeEntryKind::Directory, gone));
            walk.count += gone ? 1 : 0;
            failed = failed || !gone;
        });
    }
    return !failed;
}

// Only while the list still shows the rows the run started from, and the row still the entry.
void RemoteDelete::removeRowShowing(const DeleteRun& run, const DeleteRun::Row& row) {
    ui::ListView& list = m.main.远程文件框;
    m.windows.runOnUiThread([&] {
        if (m.listed.rowsGeneration() != run.rowsGeneration) {
            return;
        }
        // A click on a column header may have moved the row since the run began.
        const int index = list.cellText(row.index, 0) == row.caption
                              ? row.index
                              : list.findRow(row.caption, false);
        if (index >= 0) {
            list.removeRow(index);
        }
    });
}

}  // namespace lumaro::remote_ops
