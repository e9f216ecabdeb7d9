// Runs over ten files whose connection is lost in the middle of the third: the scripted server
// cuts that upload or download halfway (or hangs up at that deletion) and closes the session.
// Every kind of run (upload, download, download-all, remote delete) logs in again and goes on:
// the interrupted file is tried once more, every file is logged exactly once, and the summary
// counts what happened. A server that restarts (every session closed, the next connections
// refused) is waited for; one that stays away is given up on, and the files left fail at once
// without more tries; a stop request, or the window closing, ends the waiting at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ftp/connection_manager.h"
#include "ftp/run_reconnect.h"
#include "remote_ops/remote_ops_texts.h"
#include "transfer/transfer_scene.h"
#include "transfer/transfer_texts.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;
using std::chrono::milliseconds;

enum class RunKind { Upload, Download, DownloadAll, Delete };

struct RunCase {
    const char* name;
    RunKind kind;
    const char* droppedVerb;
};
constexpr RunCase kRuns[] = {{"upload", RunKind::Upload, "STOR"},
                             {"download", RunKind::Download, "RETR"},
                             {"download-all", RunKind::DownloadAll, "RETR"},
                             {"delete", RunKind::Delete, "DELE"}};

const std::string kLoggedInAgain(ftp::kLoggedInAgainLine);

Texts fileNames() {
    Texts names;
    for (int i = 0; i < 10; ++i) {
        names.push_back("f0" + std::to_string(i) + ".txt");
    }
    return names;
}

std::string contentOf(const std::string& name) {
    return std::string(1000, name[2]);  // "f03.txt" → 1000 × '3'
}

// The file's line in the log, as done (`ok`) or failed.
std::string fileLine(RunKind kind, const std::string& name, bool ok) {
    switch (kind) {
        case RunKind::Upload:
            return ok ? transfer::uploadSucceededLine(name) : transfer::uploadFailedLine(name);
        case RunKind::Delete:
            return remote_ops::selectedFileLine(name, ok);
        default:
            return ok ? transfer::downloadSucceededLine(name) : transfer::downloadFailedLine(name);
    }
}

struct Scene {
    // `refused`: the connections refused after the drop (-1: every one); `hangs`: the server
    // greets no new connection after the drop, and the client's bounds are ten minutes;
    // `reply`: the dropped command is answered so before the server hangs up, instead of cut.
    Scene(const RunCase& run, bool restart, int refused = 0, bool hangs = false,
          const char* reply = "")
        : kind(run.kind) {
        ScriptedServerConfig config;
        config.mdtmAndRest = true;
        config.dropVerb = run.droppedVerb;
        config.dropOccurrence = 3;
        config.dropMidTransfer = true;
        config.dropReply = reply;
        config.dropEndsEverySession = restart;
        config.refusedAfterDrop = refused;
        config.silentAfterDrop = hangs;
        if (hangs) {
            const std::chrono::minutes bound(10);
            f.useTimeouts({bound, bound, bound, bound});
        }
        if (kind != RunKind::Upload) {
            for (const std::string& name : fileNames()) {
                config.files[name] = contentOf(name);
            }
        }
        fs::create_directories(local);
        for (const std::string& name : fileNames()) {
            writeFile(local / name, kind == RunKind::Upload ? contentOf(name) : "");
        }
        server = startScriptedServer(f, std::move(config));
        f.openWindow();
        if (kind != RunKind::Upload) {
            fs::remove_all(local);  // downloads go into an empty folder
            fs::create_directories(local);
        }
        f.user().showLocalFolder(local);
        connectToServer(f);
    }

    void start() {
        switch (kind) {
            case RunKind::Upload:
                ASSERT_TRUE(selectOnly(f.ui().上传文件框, fileNames()));
                f.ui().上传钮.userClick();
                break;
            case RunKind::Download:
                ASSERT_TRUE(selectOnly(f.ui().远程文件框, fileNames()));
                f.ui().下载钮.userClick();
                break;
            case RunKind::DownloadAll:
                SystemFixture::choose(f.named().菜单项_全部下载);  // returns at once
                break;
            case RunKind::Delete:
                ASSERT_TRUE(selectOnly(f.ui().远程文件框, fileNames()));
                SystemFixture::choose(f.named().菜单项_删除文件或目录);
                break;
        }
    }

    // The user's stop: the button again, "yes" to the delete's question; download-all has
    // none, so the window is closed.
    void stop() {
        switch (kind) {
            case RunKind::Upload:
                f.ui().上传钮.userClick();
                break;
            case RunKind::Download:
                f.ui().下载钮.userClick();
                break;
            case RunKind::DownloadAll:
                f.closeWindow();
                break;
            case RunKind::Delete:
                f.user().willAnswer(ui::Answer::Yes);
                SystemFixture::choose(f.named().菜单项_删除文件或目录);
                break;
        }
    }

    // True when the file arrived whole where the run took it (gone, for a deletion).
    bool done(const std::string& name) const {
        switch (kind) {
            case RunKind::Upload:
                return server->stored(name) == contentOf(name);
            case RunKind::Delete:
                return !server->tree().isFile("/" + name);
            default:
                return fs::exists(local / name) && readFile(local / name) == contentOf(name);
        }
    }

    // The run's summary in the status bar, and what it reads for `ok` files done and
    // `failed` failed.
    std::string summary() {
        return f.status(kind == RunKind::Delete ? app::kOperationPart : app::kCountsPart);
    }
    std::string expectedSummary(int ok, int failed) const {
        switch (kind) {
            case RunKind::Upload:
                return transfer::uploadSummaryText(ok, failed);
            case RunKind::Download:
                return transfer::selectionSummaryText(ok, failed);
            case RunKind::DownloadAll:
                return transfer::downloadAllSummaryText(ok, failed);
            case RunKind::Delete:
                return remote_ops::deletedCountText(ok);
        }
        return {};
    }

    int linesOf(const std::string& line) {
        const Texts lines = f.user().logLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    int waitLines() {
        const Texts lines = f.user().logLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.find("秒后重新连接") != std::string::npos;
        }));
    }

    // Every file logged once: `ok` of them as done (and done), the others as failed; files
    // not tried are not logged at all.
    void expectEachLoggedOnce(int ok, int failed) {
        int succeeded = 0;
        int failures = 0;
        for (const std::string& name : fileNames()) {
            const int good = linesOf(fileLine(kind, name, true));
            const int bad = linesOf(fileLine(kind, name, false));
            EXPECT_LE(good + bad, 1) << name;
            // A cut upload may have left all its bytes on the server; nothing else is done
            // without its success line.
            if (good == 1 || kind != RunKind::Upload) {
                EXPECT_EQ(good == 1, done(name)) << name;
            }
            succeeded += good;
            failures += bad;
        }
        EXPECT_EQ(succeeded, ok);
        EXPECT_EQ(failures, failed);
    }

    const RunKind kind;
    SystemFixture f;
    fs::path local = f.localFolder() / "here";
    std::unique_ptr<ScriptedFtpServer> server;  // after the fixture: it goes first
};

TEST(DroppedConnection, TheRunLogsInAgainAndTheInterruptedFileIsTriedOnceMore) {
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.name);
        Scene s(run, false);
        s.start();
        s.f.waitForWorkers();

        s.expectEachLoggedOnce(10, 0);
        EXPECT_EQ(s.summary(), s.expectedSummary(10, 0));
        EXPECT_EQ(s.linesOf(kLoggedInAgain), 1);
        EXPECT_EQ(s.waitLines(), 0);  // the first new login came at once
        if (run.kind == RunKind::Download || run.kind == RunKind::DownloadAll) {
            // The cut file went on after the half it had: the log tells from which byte.
            const Texts lines = s.f.user().logLines();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const auto& line) {
                                        return line.find(" 从第500字节继续下载") !=
                                               std::string::npos;
                                    }),
                      1);
        }
    }
}

// The third file's command is refused with "421" and the server hangs up: a connection lost
// under the operation, whatever the reply said, so every kind of run (a delete as much as a
// transfer) logs in again and tries that file once more.
TEST(DroppedConnection, ARefusalAfterWhichTheServerHangsUpIsTriedAgain) {
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.name);
        Scene s(run, false, 0, false, "421 Service not available, closing control connection.");
        s.start();
        s.f.waitForWorkers();

        s.expectEachLoggedOnce(10, 0);
        EXPECT_EQ(s.summary(), s.expectedSummary(10, 0));
        EXPECT_EQ(s.linesOf(kLoggedInAgain), 1);
        EXPECT_EQ(s.waitLines(), 0);
    }
}

// The server closes every session at the drop and refuses the next two connections: the run
// waits (saying so), logs in on a later try and finishes everything.
TEST(DroppedConnection, ARestartingServerIsWaitedFor) {
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.name);
        Scene s(run, true, 2);
        s.start();
        s.f.waitForWorkers();

        EXPECT_EQ(s.server->refusedConnections(), 2);
        s.expectEachLoggedOnce(10, 0);
        EXPECT_EQ(s.summary(), s.expectedSummary(10, 0));
        EXPECT_GE(s.waitLines(), 1);
        EXPECT_GE(s.linesOf(kLoggedInAgain), 1);
        EXPECT_EQ(s.linesOf(std::string(ftp::kServerGoneLine)), 0);
    }
}

// A server that does not come back: after the last try the run says so, and the files left
// fail at once, each logged once, with no further connection attempts.
TEST(DroppedConnection, AServerThatStaysAwayIsGivenUpOnAndTheRestFailAtOnce) {
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.name);
        Scene s(run, true, -1);
        s.f.process().ftp.setReconnectWaits({milliseconds(0), milliseconds(20), milliseconds(40)});
        s.start();
        s.f.waitForWorkers();

        s.expectEachLoggedOnce(2, 8);
        EXPECT_EQ(s.summary(), s.expectedSummary(2, 8));
        EXPECT_EQ(s.waitLines(), 2);
        EXPECT_EQ(s.linesOf(std::string(ftp::kServerGoneLine)), 1);
        EXPECT_EQ(s.linesOf(kLoggedInAgain), 0);
        // Three tries, each of which may take the worker's connection and the primary.
        EXPECT_LE(s.server->refusedConnections(), 6);
    }
}

// A stop (or the window closing) while the run waits for a server that stays away ends it at
// once: no further try is made, the interrupted file is the run's last, logged as failed.
TEST(DroppedConnection, AStopEndsTheWaitingAtOnce) {
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.name);
        Scene s(run, true, -1);
        s.start();
        for (int i = 0; i < 3000 && s.waitLines() == 0; ++i) {  // bounded, for a broken build
            std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_EQ(s.waitLines(), 1);  // waiting a second before the second try
        const int refused = s.server->refusedConnections();
        s.stop();
        s.f.waitForWorkers();

        EXPECT_EQ(s.server->refusedConnections(), refused);
        if (run.kind != RunKind::DownloadAll) {  // its window, log and all, is closed
            EXPECT_EQ(s.waitLines(), 1);
            s.expectEachLoggedOnce(2, 1);
            EXPECT_EQ(s.summary(), s.expectedSummary(2, 1));
            EXPECT_EQ(s.linesOf(std::string(ftp::kServerGoneLine)), 0);
        }
    }
}

// A server that hangs after the drop: it takes the connections and never greets them, so a
// login again would wait out the client's bounds (ten minutes here). The user's stop ends that
// login at once, and the run with it. (Download-all has no stop; closing the window aborts
// every connection, logins included.)
TEST(DroppedConnection, AStopEndsALoginAgainThatHangs) {
    for (const RunCase& run : kRuns) {
        if (run.kind == RunKind::DownloadAll) {
            continue;
        }
        SCOPED_TRACE(run.name);
        Scene s(run, true, 0, true);
        s.start();
        ASSERT_TRUE(s.server->waitForStalls(1, std::chrono::seconds(30)));  // the login hangs
        s.stop();
        s.f.waitForWorkers();

        s.expectEachLoggedOnce(2, 1);
        EXPECT_EQ(s.summary(), s.expectedSummary(2, 1));
        EXPECT_EQ(s.linesOf(std::string(ftp::kServerGoneLine)), 0);
    }
}

// A real server (pyftpdlib, sending and taking 32 KB a second) goes down in the middle of
// the second of four files and comes back on its port while the run waits for it: the run
// logs in again and finishes every file whole, each logged once.
TEST(DroppedConnection, ARealServerRestartedMidRunIsWaitedFor) {
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download ? "download" : "upload");
        SystemFixture f;
        ServerOptions options;
        options.maxBytesPerSecond = 32 * 1024;
        const Texts all = fileNames();
        const Texts names(all.begin(), all.begin() + 4);
        std::string error;
        ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error, options)) << error;
        f.storeConnectionString();
        const fs::path local = f.localFolder() / "here";
        fs::create_directories(local);
        for (const std::string& name : names) {
            makeFile((download ? f.serverFolder() : local) / name, 64 * 1024);
        }
        f.openWindow();
        f.user().showLocalFolder(local);
        connectToServer(f);
        ASSERT_TRUE(selectOnly(download ? f.ui().远程文件框 : f.ui().上传文件框, names));
        (download ? f.ui().下载钮 : f.ui().上传钮).userClick();
        const auto logged = [&f](const std::string& part) {
            const Texts lines = f.user().logLines();
            return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(part) != std::string::npos;
            });
        };
        const std::string success = download ? "下载成功" : "上传成功";
        for (int i = 0; i < 3000 && logged(success) < 1; ++i) {  // bounded, for a broken build
            std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_EQ(logged(success), 1);
        options.port = f.serverProcess().port();
        f.stopServer();  // in the middle of the second file
        for (int i = 0; i < 3000 && logged("秒后重新连接") == 0; ++i) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error, options)) << error;
        f.waitForWorkers();

        for (const std::string& name : names) {
            EXPECT_TRUE(sameBytes(local / name, f.serverFolder() / name)) << name;
        }
        EXPECT_EQ(logged(success), 4);
        EXPECT_EQ(logged("失败"), 0);
        EXPECT_GE(logged("秒后重新连接"), 1);
        EXPECT_EQ(f.status(app::kCountsPart), download ? transfer::selectionSummaryText(4, 0)
                                                       : transfer::uploadSummaryText(4, 0));
    }
}

}  // namespace
}  // namespace lumaro::test
