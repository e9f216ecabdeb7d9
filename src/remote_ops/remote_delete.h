#pragma once
// The remote delete: the menu command "删除文件或目录(&S)" deletes the selected entries of
// 远程文件框 from the server, a file directly, a directory with everything below it (collected
// first, see RemoteTreeCollector), on a worker thread. Each deletion is one line of the message
// log (handed over in batches, see BatchedLog); status part 1 reads "正在删除文件..." while the run
// lasts (the only busy marker: the command refuses to start while it stands) and the count of
// deletions at the end.
//
// Threads: deleteCommand on the user-interface thread; deleteRemoteSelection on its worker,
// where it reads and writes the controls through the window layer and holds no lock while it
// does. The remote list is not relisted: only the rows of what was deleted go, each removed
// only while it still shows the entry that was deleted (a listing may have replaced the rows
// meanwhile).

#include <string>

#include "app/activity_log.h"
#include "ftp/ftp_client.h"
#include "platform/threads/workers.h"
#include "remote_ops/batched_log.h"
#include "remote_ops/delete_session.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::remote_ops {

struct RemoteDeleteDeps {
    ftp::FtpClient& ftp;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    app::ActivityLog& log;
    platform::Workers& workers;
};

class RemoteDelete {
public:
    explicit RemoteDelete(RemoteDeleteDeps deps) : m(deps) {}

    // "删除文件或目录(&S)": with no current row, the message box "请选择欲删除的文件!"; while
    // status part 1 reads "正在删除文件...", nothing; otherwise deleteRemoteSelection on a new
    // worker. The marker goes up here already, so a second choice before the worker has
    // begun is refused too.
    void deleteCommand();

    // The Delete key on 远程文件框: a key is easily pressed by mistake and a delete takes whole
    // trees, so when the command would start, the user is asked first ("询问：", default No),
    // and only Yes runs it. Otherwise (no current row, a delete running) as deleteCommand.
    void deleteKeyPressed();

    // The run: the selected rows from the highest down; the count in status part 1 at the end.
    void deleteRemoteSelection();

private:
    // Each returns true when the entry is gone from the server, and adds its deletions to
    // `count`.
    bool deleteSelectedFile(DeleteSession& session, BatchedLog& log, const std::string& caption,
                            const std::string& path, long long& count);
    bool deleteSelectedDirectory(DeleteSession& session, BatchedLog& log, const std::string& path,
                                 long long& count);
    void removeRowShowing(int row, const std::string& caption);

    RemoteDeleteDeps m;
};

}  // namespace lumaro::remote_ops
