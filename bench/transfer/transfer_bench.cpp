// One transfer through the upload or download engine, one remote delete or one listing, as the
// user starts it, on the headless window (the whole system but the drawing):
// run_transfer_bench.sh and run_latency_bench.sh time it against lftp and lumaro-ftp and read
// its peak memory.
//
//   transfer_bench HOST PORT USER PASSWORD upload LOCAL_DIR NAME REMOTE_DIR
//       NAME (a file or a folder of LOCAL_DIR) selected and 上传钮 pressed; goes into REMOTE_DIR
//   transfer_bench HOST PORT USER PASSWORD download REMOTE_DIR NAME LOCAL_DIR
//       the file NAME of REMOTE_DIR selected and "下载(&X)" chosen; goes into LOCAL_DIR
//   transfer_bench HOST PORT USER PASSWORD download-all REMOTE_DIR LOCAL_DIR
//       every entry of REMOTE_DIR through "全部下载(&Q)"
//   transfer_bench HOST PORT USER PASSWORD delete REMOTE_DIR NAME
//       the entry NAME of REMOTE_DIR (a file or a whole tree) selected and
//       "删除文件或目录(&S)" chosen
//   transfer_bench HOST PORT USER PASSWORD list REMOTE_DIR
//       the connect (F5) with REMOTE_DIR in FTP目录框: login and the listing into 远程文件框
//
// Paths are ASCII. Prints the status bar's verdict; exit status 0 when every file moved, the
// entry is gone, or the listing filled the list.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/settings_file.h"
#include "frame/process.h"
#include "ftp/connection_string.h"
#include "platform/text/encoding.h"
#include "platform/threads/workers.h"
#include "ui/headless/window_system.h"

namespace {

using namespace lumaro;

int usage() {
    std::fprintf(
        stderr,
        "usage: transfer_bench HOST PORT USER PASSWORD upload LOCAL_DIR NAME REMOTE_DIR\n"
        "       transfer_bench HOST PORT USER PASSWORD download REMOTE_DIR NAME LOCAL_DIR\n"
        "       transfer_bench HOST PORT USER PASSWORD download-all REMOTE_DIR LOCAL_DIR\n"
        "       transfer_bench HOST PORT USER PASSWORD delete REMOTE_DIR NAME\n"
        "       transfer_bench HOST PORT USER PASSWORD list REMOTE_DIR\n");
    return 2;
}

struct Bench {
    Bench(const std::string& programDirectory) {
        state = std::make_unique<frame::Process>(
            windows, workers, frame::folderOptions(programDirectory, programDirectory));
        state->open();
    }
    ~Bench() {
        workers.waitAll();
        windows.main.window.close();
    }

    void show(const std::string& localDirectory, const std::string& remoteDirectory) {
        windows.main.本地目录框.setText(localDirectory);
        state->local.listLocalDirectory();
        windows.main.FTP目录框.setText(remoteDirectory);
    }
    bool pick(ui::ListView& list, const std::string& name) {
        const int row = list.findRow(name, false);
        list.setSelected(row, true);
        list.setCurrentRow(row);
        return row >= 0;
    }
    void choose(ui::MenuItem& item) {
        dynamic_cast<ui::headless::MenuItem&>(item).userChoose();
        workers.waitAll();
    }
    std::string status(int part) { return windows.main.状态条1.partText(part); }

    ui::headless::WindowSystem windows;
    platform::TrackedWorkers workers;
    std::unique_ptr<frame::Process> state;
};

// Each mode: `args` from the mode's first argument on; true when the run did all it should.
bool upload(Bench& b, char** args) {
    auto& w = b.windows.main;
    b.show(args[0], args[2]);
    if (!b.pick(w.上传文件框, args[1])) {
        return false;
    }
    w.上传钮.userClick();  // connects first, then the run
    b.workers.waitAll();
    return b.status(1) == "上传完毕!" && b.status(2).find("失败数：0") != std::string::npos;
}

bool download(Bench& b, char** args) {
    auto& w = b.windows.main;
    b.show(args[2], args[0]);
    b.state->connection.connectToServer();  // lists the remote directory
    if (!b.pick(w.远程文件框, args[1])) {
        return false;
    }
    b.choose(b.windows.mainWindow().菜单项_下载);
    return b.status(1) == "下载完毕";
}

bool downloadAll(Bench& b, char** args) {
    b.show(args[1], args[0]);
    b.state->connection.connectToServer();
    b.choose(b.windows.mainWindow().菜单项_全部下载);
    return b.status(1) == "下载完毕" && b.status(2).find("失败个数:0") != std::string::npos;
}

// The deleted entry's row goes from the list only when everything under it went.
bool remoteDelete(Bench& b, char** args, const std::string& localDirectory) {
    auto& w = b.windows.main;
    b.show(localDirectory, args[0]);
    b.state->connection.connectToServer();
    if (!b.pick(w.远程文件框, args[1])) {
        return false;
    }
    b.choose(b.windows.mainWindow().菜单项_删除文件或目录);
    return b.status(1).rfind("删除文件：", 0) == 0 && w.远程文件框.findRow(args[1], false, 0) < 0;
}

bool list(Bench& b, char** args, const std::string& localDirectory) {
    b.show(localDirectory, args[0]);
    b.state->connection.connectToServer();
    b.workers.waitAll();
    return b.status(1).rfind("文件数:", 0) == 0 && b.windows.main.远程文件框.rowCount() > 0;
}

// The mode's run, or nullopt when the mode or its arguments are not known.
std::optional<bool> run(Bench& b, const std::string& mode, int argc, char** argv,
                        const std::string& programDirectory) {
    char** args = argv + 6;
    const int count = argc - 6;
    if (mode == "upload" && count == 3) {
        return upload(b, args);
    }
    if (mode == "download" && count == 3) {
        return download(b, args);
    }
    if (mode == "download-all" && count == 2) {
        return downloadAll(b, args);
    }
    if (mode == "delete" && count == 2) {
        return remoteDelete(b, args, programDirectory);
    }
    if (mode == "list" && count == 1) {
        return list(b, args, programDirectory);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        return usage();
    }
    const std::string mode = argv[5];
    const std::filesystem::path program = std::filesystem::temp_directory_path() /
                                          ("lumaro-transfer-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(program);
    // The settings file of a returning user: the server and the remote folder of the run, so
    // that closing the window has nothing new to save (saving would wait for the disk to take
    // the transferred gigabyte first, which is no part of the transfer).
    const app::SettingsFile settings(program.string());
    settings.write(app::settings_keys::kConnectionString,
                   ftp::formatConnectionString({"bench", argv[1], argv[2], argv[3], argv[4]}));
    settings.write(app::settings_keys::kServerDirectory,
                   mode == "upload" && argc > 8 ? argv[8] : argv[6]);
    std::optional<bool> ok;
    {
        Bench b(program.string());
        ok = run(b, mode, argc, argv, program.string());
        if (ok) {
            std::printf("%s | %s\n", text::toUtf8(b.status(1)).c_str(),
                        text::toUtf8(b.status(2)).c_str());
        }
    }
    std::filesystem::remove_all(program);
    if (!ok) {
        return usage();
    }
    return *ok ? 0 : 1;
}
