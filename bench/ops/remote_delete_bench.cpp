// The remote delete of a big tree: 10 000 files in 1 000 directories (tree/gG/dD/fF.txt, 10
// groups of 100 directories of 10 files) deleted through the whole system — the menu command
// on the Qt window (offscreen), its worker, one log line per deletion — against
// `lftp -e "rm -r tree"` on the same server, both in active mode. The tree is made afresh on
// the server's disk before every run. Runs on vsftpd and on pyftpdlib; prints medians and
// ratios, and the process's peak memory; never fails. The servers' disk weighs on every
// figure; TMPDIR=/dev/shm puts their folders in memory.
//   bench_remote_delete [runs]       (default 3)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/status_parts.h"
#include "bench/support/bench_process.h"
#include "bench/support/measure.h"
#include "bench/support/qt_pump.h"
#include "frame/process.h"
#include "ftp/connection_string.h"
#include "platform/text/encoding.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"
#include "ui/qt/window_system.h"

namespace {

using lumaro::bench::Clock;
using lumaro::bench::median;
using lumaro::bench::millisSince;
using lumaro::bench::pumpUntil;

namespace fs = std::filesystem;
using lumaro::test::FtpServerProcess;

constexpr int kGroups = 10;
constexpr int kDirectoriesPerGroup = 100;
constexpr int kFilesPerDirectory = 10;

// The tree on the server's disk, owned as the server's writable area is (vsftpd works as
// user "ftp").
void makeTree(const fs::path& area) {
    struct stat owner {};
    ::stat(area.c_str(), &owner);
    const fs::path tree = area / "tree";
    for (int g = 0; g < kGroups; ++g) {
        for (int d = 0; d < kDirectoriesPerGroup; ++d) {
            const fs::path dir = tree / ("g" + std::to_string(g)) / ("d" + std::to_string(d));
            fs::create_directories(dir);
            for (int f = 0; f < kFilesPerDirectory; ++f) {
                std::FILE* file =
                    std::fopen((dir / ("f" + std::to_string(f) + ".txt")).c_str(), "w");
                if (file != nullptr) {
                    std::fputs("x", file);
                    std::fclose(file);
                }
            }
        }
    }
    (void)!::chown(tree.c_str(), owner.st_uid, owner.st_gid);
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        (void)!::chown(entry.path().c_str(), owner.st_uid, owner.st_gid);
    }
}

std::string remoteTree(const FtpServerProcess& server) {
    return server.remoteArea() + "/tree";
}

double lftpDelete(const FtpServerProcess& server) {
    const std::string command = "lftp -u '" + std::string(server.user()) + "," + server.password() +
                                "' -p " + std::to_string(server.port()) +
                                " -e 'set ftp:passive-mode off; rm -r " + remoteTree(server) +
                                "; quit' 127.0.0.1 > /dev/null 2>&1";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "lftp rm -r failed\n");
    }
    return millisSince(start);
}

struct System {
    lumaro::ui::qt::WindowSystem& windows;
    lumaro::frame::Process& state;
};

void connectTo(System& s, const FtpServerProcess& server) {
    s.state.settings.write("IP信息", lumaro::ftp::formatConnectionString(
                                         {"bench", "127.0.0.1", std::to_string(server.port()),
                                          server.user(), server.password()}));
    s.state.connection.connectToServer();
}

// Shows the folder holding the tree, selects "tree" and chooses the command; the time until
// the count stands in the status bar.
double ourDelete(System& s, const FtpServerProcess& server) {
    lumaro::ui::MainWindow& w = s.windows.mainWindow();
    w.FTP目录框.setText(server.remoteArea().empty() ? "/" : server.remoteArea());
    s.state.remote.enterPressed();
    const int row = w.远程文件框.findRow("tree", false, 0);
    w.远程文件框.clearSelection();
    w.远程文件框.setSelected(row, true);
    w.远程文件框.setCurrentRow(row);
    const auto start = Clock::now();
    s.state.remoteDelete.deleteCommand();
    pumpUntil([&] {
        return w.状态条1.partText(lumaro::app::kOperationPart).rfind("删除文件：", 0) == 0;
    });
    return millisSince(start);
}

void benchServer(System& s, const char* name, const FtpServerProcess& server, int runs) {
    const fs::path area = server.writableArea();
    std::vector<double> peer, ours;
    bool gone = true;
    for (int run = 0; run < runs; ++run) {
        makeTree(area);
        peer.push_back(lftpDelete(server));
        gone = gone && !fs::exists(area / "tree");
        fs::remove_all(area / "tree");
    }
    connectTo(s, server);
    std::string lastCount;
    for (int run = 0; run < runs; ++run) {
        makeTree(area);
        ours.push_back(ourDelete(s, server));
        lastCount = s.windows.mainWindow().状态条1.partText(lumaro::app::kOperationPart);
        gone = gone && !fs::exists(area / "tree");
        fs::remove_all(area / "tree");
    }
    std::printf("%s: %d files in %d directories, runs: %d (medians)\n", name,
                kGroups * kDirectoriesPerGroup * kFilesPerDirectory,
                kGroups * kDirectoriesPerGroup + kGroups + 1, runs);
    std::printf("  lftp rm -r (peer):           %9.1f ms\n", median(peer));
    std::printf("  the menu command, Qt window: %9.1f ms   ratio %.2fx   (status: %s)%s\n",
                median(ours), median(ours) / median(peer), lumaro::text::toUtf8(lastCount).c_str(),
                gone ? "" : "   the tree was NOT all gone");
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    lumaro::test::TempDir root("lumaro-bench-remote-delete");
    for (const char* sub : {"vs", "py", "work", "program"}) {
        fs::create_directories(root.path() / sub);
    }
    fs::permissions(root.path(), fs::perms::all, fs::perm_options::add);
    std::string error;
    auto vsftpd = FtpServerProcess::startVsftpd((root.path() / "vs").string(),
                                                (root.path() / "work").string(), {}, error);
    auto pyftpdlib = FtpServerProcess::startPyftpdlib((root.path() / "py").string(),
                                                      (root.path() / "work").string(), {}, error);
    if (!vsftpd || !pyftpdlib) {
        std::fprintf(stderr, "servers: %s\n", error.c_str());
        return 0;
    }

    lumaro::bench::BenchProgram program(root.path() / "program", root.path() / "work");
    lumaro::ui::qt::WindowSystem& windows = program.windows;
    program.process.open();
    System system{windows, program.process};

    benchServer(system, "vsftpd", *vsftpd, runs);
    benchServer(system, "pyftpdlib", *pyftpdlib, runs);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS of the process: %.1f MB\n", usage.ru_maxrss / 1024.0);
    windows.shutdown();
    // The process ends without running destructors (workers may still be about): the servers
    // and the work folder go first, by hand.
    vsftpd.reset();
    pyftpdlib.reset();
    std::error_code ignored;
    fs::remove_all(root.path(), ignored);
    std::fflush(nullptr);
    std::_Exit(0);
}
