/*
 * Runs the local pane's open and delete commands on rows of 上传文件框, joining each row's caption to
 * the browser's shown directory. The deletes ask for confirmation first. deleteRows reads the
 * directory once and removes a row only when deleteLocalEntry reports that its entry was deleted.
 */
#include "local/local_file_operations.h"

#include <algorithm>
#include <numeric>

#include "app/message_caption.h"
#include "local/local_tree_delete.h"
#include "platform/filesystem/attributes.h"
#include "platform/shell/open_with_shell.h"

namespace lumaro::local {

namespace {}

void LocalFileOperations::message(std::string_view text) {
    m.dialogs.messageBox(std::string(app::kMessageCaption), std::string(text),
                         ui::MessageIcon::None);
}

bool LocalFileOperations::confirmed(std::string_view question) {
    // Any answer other than ui::Answer::No counts as consent.
    return m.dialogs.confirm(std::string(kConfirmCaption), std::string(question)) != ui::Answer::No;
}

std::string LocalFileOperations::directoryWithSeparator() const {
    return m.browser.shownDirectory();
}

std::optional<std::string> LocalFileOperations::currentEntryPath() {
    const int row = m.上传文件框.currentRow();
    if (row < 0) {
        message(kNothingToOpenText);
        return std::nullopt;
    }
    return directoryWithSeparator() + m.上传文件框.cellText(row, 0);
}

void LocalFileOperations::openLocalEntry() {
    const std::optional<std::string> path = currentEntryPath();
    if (path && m.openWithShell) {
        m.openWithShell(*path);
    }
}

void LocalFileOperations::openLocalInNotepad() {
    const std::optional<std::string> path = currentEntryPath();
    // Only attributes exactly equal to kDirectory skip the editor; a directory with other
    // attribute bits set is still handed to it.
    if (!path || filesystem::readAttributes(*path) == filesystem::kDirectory) {
        return;  // a plain directory is not for the editor
    }
    if (m.startProgram) {
        m.startProgram(std::string(shell::kSystemTextEditor), *path);
    }
}

void LocalFileOperations::deleteLocalSelection() {
    // Only the current row is checked here; the delete then covers every selected row.
    if (m.上传文件框.currentRow() < 0) {
        message(kNothingToDeleteText);
        return;
    }
    if (!confirmed(kConfirmSelectedText)) {
        return;
    }
    deleteRows(m.上传文件框.selectedRows());
}

void LocalFileOperations::deleteAllLocal() {
    if (!confirmed(kConfirmAllText)) {
        return;
    }
    // A negative row count gives an empty list; otherwise the rows are 0 to count-1, so 3 rows
    // give {0, 1, 2}.
    std::vector<int> rows(static_cast<std::size_t>(std::max(m.上传文件框.rowCount(), 0)));
    std::iota(rows.begin(), rows.end(), 0);
    deleteRows(rows);
}

// From the last row to the first, so the rows still to do keep their indices while rows go.
void LocalFileOperations::deleteRows(const std::vector<int>& rows) {
    const std::string directory = directoryWithSeparator();
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const std::string caption = m.上传文件框.cellText(*row, 0);
        if (caption.empty()) {
            continue;  // never the directory itself
        }
        // An entry that could not be deleted keeps its row, and the remaining rows are still
        // tried.
        if (deleteLocalEntry(directory + caption)) {
            m.上传文件框.removeRow(*row);
        }
    }
}

}  // namespace lumaro::local
