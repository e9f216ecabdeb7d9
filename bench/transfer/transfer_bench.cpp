// One transfer through the upload or download engine, as the user starts it, on the headless
// window (the whole system but the drawing): run_transfer_bench.sh times it against lftp and
// lumaro-ftp and reads its peak memory.
//
//   transfer_bench HOST PORT USER PASSWORD upload LOCAL_DIR NAME REMOTE_DIR
//       NAME (a file or a folder of LOCAL_DIR) selected and 上传钮 pressed; goes into REMOTE_DIR
//   transfer_bench HOST PORT USER PASSWORD download REMOTE_DIR NAME LOCAL_DIR
//       the file NAME of REMOTE_DIR selected and "下载(&X)" chosen; goes into LOCAL_DIR
//   transfer_bench HOST PORT USER PASSWORD download-all REMOTE_DIR LOCAL_DIR
//       every entry of REMOTE_DIR through "全部下载(&Q)"
//
// Paths are ASCII. Prints the status bar's verdict; exit status 0 when every file moved.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
        "       transfer_bench HOST PORT USER PASSWORD download-all REMOTE_DIR LOCAL_DIR\n");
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
        return row >= 0;
    }
    std::string status(int part) { return windows.main.状态条1.partText(part); }

    ui::headless::WindowSystem windows;
    platform::TrackedWorkers workers;
    std::unique_ptr<frame::Process> state;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 8) {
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
    settings.write(app::settings_keys::kServerDirectory, mode == "upload" ? argv[8] : argv[6]);
    bool ok = false;
    {
        Bench b(program.string());
        auto& w = b.windows.main;
        if (mode == "upload" && argc == 9) {
            b.show(argv[6], argv[8]);
            if (b.pick(w.上传文件框, argv[7])) {
                w.上传钮.userClick();  // connects first, then the run
                b.workers.waitAll();
                ok = b.status(1) == "上传完毕!" &&
                     b.status(2).find("失败数：0") != std::string::npos;
            }
        } else if (mode == "download" && argc == 9) {
            b.show(argv[8], argv[6]);
            b.state->connection.connectToServer();  // lists the remote directory
            if (b.pick(w.远程文件框, argv[7])) {
                dynamic_cast<ui::headless::MenuItem&>(b.windows.mainWindow().菜单项_下载)
                    .userChoose();
                b.workers.waitAll();
                ok = b.status(1) == "下载完毕";
            }
        } else if (mode == "download-all" && argc == 8) {
            b.show(argv[7], argv[6]);
            b.state->connection.connectToServer();
            dynamic_cast<ui::headless::MenuItem&>(b.windows.mainWindow().菜单项_全部下载)
                .userChoose();
            b.workers.waitAll();
            ok = b.status(1) == "下载完毕" && b.status(2).find("失败个数:0") != std::string::npos;
        } else {
            return usage();
        }
        std::printf("%s | %s\n", text::toUtf8(b.status(1)).c_str(),
                    text::toUtf8(b.status(2)).c_str());
    }
    std::filesystem::remove_all(program);
    return ok ? 0 : 1;
}
