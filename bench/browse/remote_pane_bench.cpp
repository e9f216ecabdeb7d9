// The remote pane on a folder of 100 000 entries: a listing into 远程文件框 through the whole
// system (Qt window, offscreen) against `lumaro-ftp ls` of the same folder on the same vsftpd,
// both measured in this run. Then the local pane lists a local folder of 100 000 files too, and
// the process's peak memory with both panes full is printed. Prints medians and ratios; never
// fails the build.
#include <sys/resource.h>

#include <QApplication>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_process.h"
#include "bench/support/measure.h"
#include "bench/support/qt_pump.h"
#include "frame/process.h"
#include "ftp/connection_string.h"
#include "platform/filesystem/native_path.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "ui/qt/window_system.h"

namespace {

using lumaro::bench::Clock;
using lumaro::bench::median;
using lumaro::bench::millisSince;
using lumaro::bench::peakRssKb;
using lumaro::bench::pumpUntil;

constexpr int kEntries = 100000;
constexpr int kRuns = 5;

void fillFolder(const std::filesystem::path& folder, const char* prefix) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kEntries; ++i) {
        std::FILE* f = std::fopen((folder / (prefix + std::to_string(i) + ".txt")).c_str(), "w");
        if (f != nullptr) {
            std::fclose(f);
        }
    }
}

// The peer: the command-line client's listing of the same folder, as a whole process.
double peerListing(const lumaro::test::FtpServerProcess& server, const std::string& folder) {
    const std::string command = std::string(LUMARO_BINARY_DIR) + "/lumaro-ftp -H 127.0.0.1 -P " +
                                std::to_string(server.port()) + " -u '" + server.user() + "' -p '" +
                                server.password() + "' ls '" + folder + "/*' > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "lumaro-ftp ls failed\n");
    }
    return millisSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    lumaro::test::TempDir root("lumaro-bench-browse");
    for (const char* sub : {"served", "work", "program", "local"}) {
        std::filesystem::create_directories(root.path() / sub);
    }
    std::string error;
    auto server = lumaro::test::FtpServerProcess::startVsftpd(
        (root.path() / "served").string(), (root.path() / "work").string(), {}, error);
    if (!server) {
        std::fprintf(stderr, "vsftpd: %s\n", error.c_str());
        return 0;
    }
    fillFolder(std::filesystem::path(server->writableArea()) / "big", "remote");
    fillFolder(root.path() / "local" / "big", "local");
    const std::string remoteFolder = server->remoteArea() + "/big";

    std::vector<double> peer;
    for (int run = 0; run < kRuns; ++run) {
        peer.push_back(peerListing(*server, remoteFolder));
    }

    lumaro::bench::BenchProgram program(root.path() / "program", root.path() / "work");
    lumaro::ui::qt::WindowSystem& windows = program.windows;
    lumaro::frame::Process& state = program.process;
    state.settings.write("IP信息", lumaro::ftp::formatConnectionString(
                                       {"bench", "127.0.0.1", std::to_string(server->port()),
                                        server->user(), server->password()}));
    lumaro::ui::MainWindow& mw = windows.mainWindow();
    state.open();
    state.connection.connectToServer();

    QAbstractItemModel* model = windows.main.远程文件框.widget()->model();
    std::vector<double> ours;
    for (int run = 0; run < kRuns; ++run) {
        mw.FTP目录框.setText(remoteFolder);
        const auto start = Clock::now();
        state.remote.enterPressed();  // as Enter in FTP目录框 does, on this thread
        pumpUntil([&] { return model->rowCount() == kEntries; });
        ours.push_back(millisSince(start));
        mw.远程文件框.clear();
        pumpUntil([&] { return model->rowCount() == 0; });
    }
    mw.FTP目录框.setText(remoteFolder);
    state.remote.enterPressed();
    mw.本地目录框.setText(
        lumaro::filesystem::fromNativeName((root.path() / "local" / "big").string()));
    state.local.listLocalDirectory();
    pumpUntil([&] { return model->rowCount() == kEntries; });

    std::printf("entries: %d, runs: %d (medians)\n", kEntries, kRuns);
    std::printf("lumaro-ftp ls (peer):            %9.1f ms\n", median(peer));
    std::printf("listing into the remote pane:     %9.1f ms   ratio %.2fx (goal under 1.5x: %s)\n",
                median(ours), median(ours) / median(peer),
                median(ours) / median(peer) < 1.5 ? "met" : "NOT met");
    const double mb = peakRssKb() / 1024.0;
    std::printf("peak RSS with %d rows in each pane: %.1f MB (goal under 100 MB: %s)\n", kEntries,
                mb, mb < 100.0 ? "met" : "NOT met");
    std::printf("rows: remote %d, local %d\n", mw.远程文件框.rowCount(), mw.上传文件框.rowCount());
    windows.shutdown();
    // The process ends without running destructors (workers may still be about): the server
    // and the work folder go first, by hand.
    server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root.path(), ignored);
    std::fflush(nullptr);
    std::_Exit(0);
}
