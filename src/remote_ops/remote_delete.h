#pragma once
// The remote delete: the menu command "删除文件或目录(&S)" deletes the selected entries of
// 远程文件框 from the server, a file directly, a directory with everything below it (collected
// first, see RemoteTreeCollector), on a worker thread. Each deletion is one line of the message
// log (handed over in batches, see BatchedLog); status part 1 reads "正在删除文件..." while the run
// lasts (the busy marker) and the count of deletions at the end.
//
// A run takes its rows and the directory they were listed from (ListedDirectory) once, when it
// is chosen: browsing meanwhile never sends its entries into another directory, and while a
// listing is under way the command is refused. Choosing the command again while a run is
// under way asks "正在删除文件，要停止删除吗？"; on Yes the run ends after its current entry (in a
// tree, after the batch of deletions sent together) with the line "删除已停止". A run lists at most
// its walk bound of directories and entries (about a million), so a server whose tree branches
// without end cannot keep it collecting for ever; it ends with a line saying so. A tree whose walk
// ended early is not deleted: its listing is incomplete.
//
// Threads: deleteCommand on the user-interface thread; deleteRemoteSelection on its worker,
// where it reads and writes the controls through the window layer and holds no lock while it
// does. The remote list is not relisted: only the rows of what was deleted go, each removed
// only while the list still shows the rows the run started from.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/activity_log.h"
#include "ftp/ftp_client.h"
#include "ftp/listed_directory.h"
#include "platform/threads/workers.h"
#include "remote_ops/batched_log.h"
#include "remote_ops/delete_session.h"
#include "remote_ops/remote_tree_collector.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::remote_ops {

inline constexpr std::string_view kStopDeleteQuestion = "正在删除文件，要停止删除吗？";
inline constexpr std::string_view kDeleteStoppedLine = "删除已停止";

struct RemoteDeleteDeps {
    ftp::FtpClient& ftp;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    app::ActivityLog& log;
    platform::Workers& workers;
    ftp::ListedDirectory& listed;
};

// One run's rows and places, fixed when the command is chosen.
struct DeleteRun {
    struct Row {
        int index;
        std::string caption;
        std::string sizeText;  // empty for a directory
    };
    std::vector<Row> rows;  // the selected rows, ascending
    std::string directory;  // the rows' directory, ending with "/"
    std::uint64_t rowsGeneration = 0;
};

class RemoteDelete {
public:
    explicit RemoteDelete(RemoteDeleteDeps deps) : m(deps) {}

    // "删除文件或目录(&S)": with no current row, the message box "请选择欲删除的文件!"; while a
    // run is under way, the question whether to stop it; while the marker stands otherwise,
    // nothing; while a remote listing is under way, the message that says so; otherwise
    // deleteRemoteSelection on a new worker. The marker goes up here already, so a second
    // choice before the worker has begun is refused too.
    void deleteCommand();

    // The Delete key on 远程文件框: a key is easily pressed by mistake and a delete takes whole
    // trees, so when the command would start, the user is asked first ("询问：", default No),
    // and only Yes runs it. Otherwise (no current row, a delete running, a listing under way)
    // as deleteCommand.
    void deleteKeyPressed();

    // The run: the rows from the highest down; the count in status part 1 at the end.
    void deleteRemoteSelection(const DeleteRun& run);

    // The walk bound of a run (listed directories and entries); tests make it small.
    void setWalkBound(std::uint64_t bound) { m_walkBound.store(bound); }

private:
    struct Walk;

    // Each returns true when the entry is gone from the server, and adds its deletions to
    // `count`.
    bool deleteSelectedFile(Walk& walk, const std::string& caption, const std::string& path);
    bool deleteSelectedDirectory(Walk& walk, const std::string& path);
    void removeRowShowing(const DeleteRun& run, const DeleteRun::Row& row);
    bool stopRequested() const { return m_stop.load(); }

    RemoteDeleteDeps m;
    std::atomic<int> m_runs{0};
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_walkBound{kDefaultWalkBound};
};

}  // namespace lumaro::remote_ops
