#pragma once
// The two one-step commands of the remote pane: "创建目录(&C)" creates a directory in the
// current remote directory and adds its row without relisting; "重命名(&M)" renames the current
// entry and relists. Both ask with the input box and answer with a message box.
//
// One change from a plain rename: a rename never replaces an existing entry. Many servers
// (vsftpd, pyftpdlib) rename onto an existing file by replacing it, which would lose that file
// without a word; when the new name is already taken, the rename is not sent and the command
// reports "修改失败".
//
// Threads: the user-interface thread; both wait for the server.

#include <functional>
#include <string>

#include "ftp/ftp_client.h"
#include "ftp/listed_directory.h"
#include "ftp/remote_browser.h"
#include "ui/main_window.h"

namespace lumaro::remote_ops {

struct RemoteCreateRenameDeps {
    ftp::FtpClient& ftp;
    ui::MainWindow& main;
    ftp::RemoteBrowser& remote;    // relists FTP目录框 into 远程文件框 after a rename
    ftp::ListedDirectory& listed;  // the directory of the rows
};

class RemoteCreateRename {
public:
    explicit RemoteCreateRename(RemoteCreateRenameDeps deps) : m(std::move(deps)) {}

    // The directory box, "/" and the typed name, always with that "/" (so "/" gives "//x"),
    // the name exactly as typed. The new row stands before the current one, or last.
    void createRemoteDirectory();
    // The current entry, by its full path (joined to the directory its row was listed from;
    // refused while a listing is under way), gets the typed name exactly as typed: the server
    // resolves it against its own current directory.
    void renameRemoteEntry();

private:
    bool renameTargetTaken(const std::string& from, const std::string& typed);
    void message(std::string_view text);

    RemoteCreateRenameDeps m;
};

}  // namespace lumaro::remote_ops
