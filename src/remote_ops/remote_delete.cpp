#include "remote_ops/remote_delete.h"

#include "app/message_caption.h"
#include "app/path_rules.h"
#include "app/status_parts.h"
#include "ftp/connection_manager.h"
#include "remote_ops/batched_log.h"
#include "remote_ops/remote_ops_texts.h"
#include "remote_ops/remote_paths.h"
#include "remote_ops/remote_tree_collector.h"

namespace lumaro::remote_ops {

void RemoteDelete::deleteCommand() {
    if (m.main.远程文件框.currentRow() < 0) {
        m.main.dialogs.messageBox(std::string(app::kMessageCaption),
                                  std::string(kNothingToDeleteText), ui::MessageIcon::None);
        return;
    }
    ui::StatusBar& bar = m.main.状态条1;
    if (app::statusSaysDeleting(bar)) {
        return;  // a delete is running
    }
    const std::string before = app::statusPart(bar, app::kOperationPart);
    app::setStatusPart(bar, app::kOperationPart, app::kDeletingText);
    if (!m.workers.start([this] { deleteRemoteSelection(); })) {
        app::setStatusPart(bar, app::kOperationPart, before);
    }
}

void RemoteDelete::deleteKeyPressed() {
    const bool wouldStart =
        m.main.远程文件框.currentRow() >= 0 && !app::statusSaysDeleting(m.main.状态条1);
    if (wouldStart && m.main.dialogs.confirm(std::string(app::kQuestionCaption),
                                             std::string(kConfirmDeleteKeyText),
                                             ui::Answer::No) != ui::Answer::Yes) {
        return;
    }
    deleteCommand();
}

void RemoteDelete::deleteRemoteSelection() {
    ui::StatusBar& bar = m.main.状态条1;
    m.log.clear();
    app::setStatusPart(bar, app::kCountsPart, "");
    app::setStatusPart(bar, app::kOperationPart, app::kDeletingText);

    ui::ListView& list = m.main.远程文件框;
    const std::vector<int> selected = list.selectedRows();
    DeleteSession session(m.ftp);
    BatchedLog log(m.log);
    long long count = 0;
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        const std::string caption = list.cellText(*row, 0);
        // The directory box is read again for every entry: the user may browse meanwhile.
        const std::string path =
            app::withTrailingSeparator(m.main.FTP目录框.text(), app::kRemoteSeparator) + caption;
        const bool gone = app::isDirectoryPath(path, true) && isJoinableRemoteName(caption)
                              ? deleteSelectedDirectory(session, log, path, count)
                              : deleteSelectedFile(session, log, caption, path, count);
        if (gone) {
            removeRowShowing(*row, caption);
        }
    }
    log.flush();
    app::setStatusPart(bar, app::kOperationPart, deletedCountText(count));
}

// A caption that is not a plain name (one a directory was created under, such as "a/b") is
// never sent: it could name something other than the row's entry.
bool RemoteDelete::deleteSelectedFile(DeleteSession& session, BatchedLog& log,
                                      const std::string& caption, const std::string& path,
                                      long long& count) {
    const bool deleted = isJoinableRemoteName(caption) && session.deleteFile(path);
    log.appendLine(selectedFileLine(caption, deleted));
    count += deleted ? 1 : 0;
    return deleted;
}

// Deletes the collected paths from the last to the first; each is a file or a directory by
// the name rule over its whole path, or as listed where the name starts with "." (a link is
// always removed as a file). The walk goes on
// after a failure; the directory's row stays when anything failed.
bool RemoteDelete::deleteSelectedDirectory(DeleteSession& session, BatchedLog& log,
                                           const std::string& path, long long& count) {
    RemoteTreeCollector collector(session);
    collector.collectRemoteTree(path);
    const RemotePathTree& paths = collector.paths();
    const std::vector<RemotePathTree::Id>& deletionList = collector.deletionList();
    bool failed = false;
    for (std::size_t i = deletionList.size(); i-- > 0;) {
        const RemotePathTree::Id id = deletionList[i];
        const std::string entry = paths.path(id);
        const RemotePathTree::Kind kind = paths.kind(id);
        const bool asFile =
            paths.isLink(id) || kind == RemotePathTree::Kind::File ||
            (kind == RemotePathTree::Kind::ByName && !app::isDirectoryPath(entry, true));
        const bool deleted = asFile ? session.deleteFile(entry) : session.removeDirectory(entry);
        log.appendLine(
            treeEntryLine(entry, asFile ? TreeEntryKind::File : TreeEntryKind::Directory, deleted));
        count += deleted ? 1 : 0;
        failed = failed || !deleted;
    }
    return !failed;
}

void RemoteDelete::removeRowShowing(int row, const std::string& caption) {
    ui::ListView& list = m.main.远程文件框;
    m.windows.runOnUiThread([&] {
        if (list.cellText(row, 0) == caption) {
            list.removeRow(row);
        }
    });
}

}  // namespace lumaro::remote_ops
