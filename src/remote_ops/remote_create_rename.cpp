/*
 * Carries out the remote pane's create-directory and rename commands, each asking for a name in
 * the input box and reporting through message(). The create command joins the directory box text
 * to the typed name, asks the server to create it, and on success adds a row without relisting.
 * The rename command builds the source path from the rows' listed directory. It first checks
 * through renameTargetTaken that the new name names no other entry, then renames, and relists
 * whether or not the rename worked.
 */
#include "remote_ops/remote_create_rename.h"

#include <optional>

#include "app/message_caption.h"
#include "app/path_rules.h"
#include "ftp/connection_manager.h"
#include "remote_ops/remote_ops_texts.h"
#include "remote_ops/remote_paths.h"

namespace lumaro::remote_ops {

namespace {
// The icon index given to a newly created directory's row.
constexpr int kDirectoryIcon = 0;
}

void RemoteCreateRename::message(std::string_view text) {
    m.main.dialogs.messageBox(std::string(app::kMessageCaption), std::string(text),
                              ui::MessageIcon::None);
}

void RemoteCreateRename::createRemoteDirectory() {
    const std::optional<std::string> typed = m.main.dialogs.inputBox(
        std::string(kInputCaption), std::string(kDirectoryPrompt), std::string());
    if (!typed) {
        return;
    }
    // For example, "/pub" and "new" give "/pub/new"; an empty typed name gives "/pub/".
    const std::string path = m.main.FTP目录框.text() + "/" + *typed;
    if (!m.ftp.createDirectory(path)) {
        message(kCreateFailedText);
        return;
    }
    ui::ListView& list = m.main.远程文件框;
    const int current = list.currentRow();
    // A current row puts the new row before it; with no current row (-1) the new row goes last.
    if (current >= 0) {
        list.insertRow(current, *typed, kDirectoryIcon);
    } else {
        list.addRow(*typed, kDirectoryIcon);
    }
    list.autoSizeColumn(0);
    list.autoSizeColumn(1);
}

void RemoteCreateRename::renameRemoteEntry() {
    const ui::ListView& list = m.main.远程文件框;
    const int current = list.currentRow();
    if (current < 0) {
        return;
    }
    const std::optional<std::string> directory = m.listed.directoryForRowCommand();
    if (!directory) {
        return;
    }
    const std::string old = list.cellText(current, 0);
    const std::optional<std::string> typed =
        m.main.dialogs.inputBox(std::string(kInputCaption), std::string(kNewNamePrompt), old);
    if (!typed) {
        return;
    }
    const std::string from = app::withTrailingSeparator(*directory, app::kRemoteSeparator) + old;
    // renameFile is sent only when the target is free; a taken target is reported as a failed
    // rename.
    const bool renamed = !renameTargetTaken(from, *typed) && m.ftp.renameFile(from, *typed);
    message(renamed ? kRenameDoneText : kRenameFailedText);
    m.remote.listRemoteDirectory();
}

// True when the new name already names another entry: its directory is listed and searched
// for it. When that cannot be told (no current directory, a listing that fails), the server
// decides. Renaming an entry onto its own name is left to the server too.
bool RemoteCreateRename::renameTargetTaken(const std::string& from, const std::string& typed) {
    if (typed.empty()) {
        return false;
    }
    // A name without a leading "/" is resolved against the server's current directory, as the
    // server will resolve it.
    const bool relative = typed.front() != '/';
    const std::string target =
        renameTargetPath(relative ? m.ftp.getCurrentDirectory() : std::string(), typed);
    // An empty target, or one that collapseSlashes makes equal to the source, is left to the
    // server.
    if (target.empty() || collapseSlashes(target) == collapseSlashes(from)) {
        return false;
    }
    const RemoteParentAndName where = splitRemotePath(collapseSlashes(target));
    // A name that isJoinableRemoteName rejects is not searched for, so the server decides.
    if (!isJoinableRemoteName(where.name)) {
        return false;
    }
    std::vector<ftp_session::RemoteEntry> entries;
    // A failed listing counts as not taken, so the rename still goes to the server.
    if (!m.ftp.listEntries(joinRemotePath(where.directory, ""), entries)) {
        return false;
    }
    for (const ftp_session::RemoteEntry& entry : entries) {
        // Names are compared byte for byte, so a match must be exact, with the same case.
        if (entry.name == where.name) {
            return true;
        }
    }
    return false;
}

}  // namespace lumaro::remote_ops
