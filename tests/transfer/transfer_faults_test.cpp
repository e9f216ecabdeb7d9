// Transfers against the scripted server: a held transfer to stop a run after its current
// entry, to cross an upload with a selection download, to browse meanwhile and to watch the
// progress bar; a server that refuses, drops a file halfway or goes away mid-run; and names
// a server must not be trusted with.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <thread>

#include "app/status_parts.h"
#include "ftp/run_reconnect.h"
#include "platform/filesystem/native_path.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;
constexpr std::chrono::seconds kHoldWait{30};  // generous: only a broken build waits that long
// A run's waits for a server that went away, cut down to a try at once and one after a moment.
const std::vector<std::chrono::milliseconds> kShortWaits = {std::chrono::milliseconds(0),
                                                            std::chrono::milliseconds(20)};

// The fixture's window on a local folder, connected to a scripted server. The server is
// declared after the fixture, so it goes first and lets go of anything it still holds.
struct Scene {
    explicit Scene(ScriptedServerConfig config) {
        fs::create_directories(local);
        server = startScriptedServer(f, std::move(config));
    }
    void open() {
        f.openWindow();
        f.user().showLocalFolder(local);
        connectToServer(f);
        f.ui().消息框.setText("");
    }
    fs::path mine(const std::string& name) { return local / native(name); }
    std::string gb(const fs::path& path) { return filesystem::fromNativeName(path.string()); }
    int logged(const std::string& suffix) {
        int n = 0;
        for (const std::string& line : f.user().logLines()) {
            n += line.size() >= suffix.size() &&
                 line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
        }
        return n;
    }

    SystemFixture f;
    fs::path local = f.localFolder() / "here";
    std::unique_ptr<ScriptedFtpServer> server;
};

std::map<std::string, std::string> remoteFiles(const Texts& names, std::size_t size) {
    std::map<std::string, std::string> files;
    unsigned seed = 1;
    for (const std::string& name : names) {
        files[name] = patternBytes(size, seed++);
    }
    return files;
}

ScriptedServerConfig holding(const char* verb, int occurrence,
                             std::map<std::string, std::string> files = {}) {
    ScriptedServerConfig config;
    config.holdVerb = verb;
    config.holdOccurrence = occurrence;
    config.files = std::move(files);
    return config;
}

TEST(TransferStop, UploadStopsAfterTheEntryItIsBusyWith) {
    const std::pair<const char*, std::function<void(Scene&)>> stops[] = {
        {"上传钮", [](Scene& s) { s.f.ui().上传钮.userClick(); }},
        {"上传(&C)", [](Scene& s) { SystemFixture::choose(s.f.named().菜单项_上传); }},
        {"toolbar 3", [](Scene& s) { s.f.ui().工具条1.userClick(3); }},
    };
    for (const auto& [how, stop] : stops) {
        SCOPED_TRACE(how);
        Scene s(holding("STOR", 1));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            makeFile(s.mine(name), 2000);
        }
        s.open();
        ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"a.txt", "b.txt", "c.txt"}));
        const std::string first = s.f.ui().上传文件框.cellText(0, 0);
        s.f.ui().上传钮.userClick();
        ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));
        ASSERT_EQ(s.f.ui().上传钮.caption(), "停止");

        stop(s);
        EXPECT_EQ(s.f.ui().上传钮.caption(), "停止");  // the worker restores it
        s.server->release();
        s.f.waitForWorkers();

        EXPECT_EQ(s.server->stored(first), readFile(s.mine(first)));
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            EXPECT_EQ(s.server->stored(name).empty(), name != first) << name;
        }
        EXPECT_EQ(s.f.user().logLines(), Texts{first + "”    上传成功"});
        EXPECT_EQ(s.f.status(app::kOperationPart), "上传完毕!");
        EXPECT_EQ(s.f.status(app::kCountsPart), "上传数：1  失败数：0");
        EXPECT_EQ(s.f.ui().上传钮.caption(), "上传");
    }
}

TEST(TransferStop, SelectionDownloadStopsAfterItsSecondEntry) {
    const Texts names = {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt"};
    Scene s(holding("RETR", 2, remoteFiles(names, 3000)));
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, names));
    s.f.ui().下载钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));
    ASSERT_EQ(s.f.ui().下载钮.caption(), "停止");

    s.f.ui().下载钮.userClick();  // "停止": the stop request
    s.server->release();
    s.f.waitForWorkers();

    const Texts rows = s.f.remoteNames();
    EXPECT_EQ(sorted(namesOnDisk(s.local)), sorted({rows[0], rows[1]}));
    EXPECT_EQ(s.f.status(app::kCountsPart), "下载个数：2   失败个数：0");
    EXPECT_EQ(s.f.status(app::kOperationPart), "下载完毕");
    EXPECT_EQ(s.f.ui().下载钮.caption(), "下载");
}

// A selection download started while an upload works on its first entry ends the upload
// after that entry; the download goes on to its end.
TEST(TransferCrossing, DownloadStartedDuringAnUploadEndsTheUpload) {
    const std::pair<const char*, bool> starts[] = {{"下载(&X)", false}, {"另存为(&L)", true}};
    for (const auto& [how, saveAs] : starts) {
        SCOPED_TRACE(how);
        Scene s(holding("STOR", 1, remoteFiles({"r1.txt", "r2.txt"}, 5000)));
        for (const char* name : {"u1.txt", "u2.txt", "u3.txt"}) {
            makeFile(s.mine(name), 1000);
        }
        const fs::path chosen = s.f.localFolder() / "chosen";
        fs::create_directories(chosen);
        s.open();
        ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"u1.txt", "u2.txt", "u3.txt"}));
        s.f.ui().上传钮.userClick();
        ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));

        ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"r1.txt", "r2.txt"}));
        if (saveAs) {
            s.f.dialogs().queueFolder(s.gb(chosen));
            SystemFixture::choose(s.f.named().菜单项_另存为);
        } else {
            SystemFixture::choose(s.f.named().菜单项_下载);
        }
        s.server->release();
        s.f.waitForWorkers();

        EXPECT_EQ(s.logged("”    上传成功"), 1);
        EXPECT_TRUE(contains(s.f.user().statusHistory(app::kCountsPart), "上传数：1  失败数：0"));
        EXPECT_EQ(s.f.ui().上传钮.caption(), "上传");
        const fs::path target = saveAs ? chosen : s.local;
        auto served = remoteFiles({"r1.txt", "r2.txt"}, 5000);
        for (const char* name : {"r1.txt", "r2.txt"}) {
            EXPECT_EQ(readFile(target / name), served[name]) << name;
        }
        EXPECT_TRUE(
            contains(s.f.user().statusHistory(app::kCountsPart), "下载个数：2   失败个数：0"));
        EXPECT_EQ(s.f.ui().下载钮.caption(), "下载");
    }
}

// An upload started while a selection download works on its first entry ends the download
// after that entry; the upload goes on to its end.
TEST(TransferCrossing, UploadStartedDuringADownloadEndsTheDownload) {
    const Texts names = {"d1.txt", "d2.txt", "d3.txt"};
    Scene s(holding("RETR", 1, remoteFiles(names, 4000)));
    makeFile(s.mine("u1.txt"), 100);
    makeFile(s.mine("u2.txt"), 200);
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, names));
    s.f.ui().下载钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));

    ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"u1.txt", "u2.txt"}));
    s.f.ui().上传钮.userClick();
    s.server->release();
    s.f.waitForWorkers();

    const std::string first = s.f.remoteNames()[0];
    EXPECT_EQ(readFile(s.mine(first)), remoteFiles(names, 4000)[first]);
    EXPECT_EQ(s.logged("    下载成功"), 1);
    EXPECT_TRUE(contains(s.f.user().statusHistory(app::kCountsPart), "下载个数：1   失败个数：0"));
    EXPECT_EQ(s.f.ui().下载钮.caption(), "下载");
    EXPECT_EQ(s.server->stored("u1.txt"), readFile(s.mine("u1.txt")));
    EXPECT_EQ(s.server->stored("u2.txt"), readFile(s.mine("u2.txt")));
    EXPECT_TRUE(contains(s.f.user().statusHistory(app::kCountsPart), "上传数：2  失败数：0"));
    EXPECT_EQ(s.f.ui().上传钮.caption(), "上传");
}

// The transfer runs on the worker's own connection: a listing on the user-interface thread
// completes while the upload is held, and the upload then still succeeds.
TEST(TransferBrowsing, ListingCompletesWhileAnUploadIsUnderWay) {
    Scene s(holding("STOR", 1, remoteFiles({"listed.txt", "also.txt"}, 10)));
    makeFile(s.mine("up.bin"), 200000);
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"up.bin"}));
    s.f.ui().上传钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));
    s.f.ui().远程文件框.clear();

    SystemFixture::choose(s.f.named().菜单项_刷新远程);  // on this (user-interface) thread

    EXPECT_EQ(sorted(s.f.remoteNames()), sorted({"also.txt", "listed.txt"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "文件数:2");
    EXPECT_EQ(s.f.trackedWorkers().runningCount(), 1);  // the upload is still held
    EXPECT_EQ(s.server->stored("up.bin"), "");
    s.server->release();
    s.f.waitForWorkers();
    EXPECT_EQ(s.server->stored("up.bin"), readFile(s.mine("up.bin")));
    EXPECT_EQ(s.f.status(app::kOperationPart), "上传完毕!");
}

// The bar follows the bytes of a running download (which goes to a temporary file until it
// is whole) and is reset at its end.
TEST(TransferProgress, BarFollowsARunningDownloadAndIsResetAtItsEnd) {
    ScriptedServerConfig config = holding("RETR", 1, remoteFiles({"big.bin"}, 1 << 20));
    config.holdMidTransfer = true;
    Scene s(config);
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"big.bin"}));
    s.f.ui().下载钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));

    // Half the file is on its way; tick until the bar shows it (bounded for a broken build).
    auto& bar = s.f.ui().进度条1;
    for (int i = 0; i < 3000 && bar.position() == 0; ++i) {
        s.f.ui().时钟1.elapse();
        if (bar.position() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_GE(bar.position(), 1);
    EXPECT_LE(bar.position(), 50);
    EXPECT_EQ(s.f.ui().时钟1.period(), 500);
    EXPECT_FALSE(fs::exists(s.mine("big.bin")));  // still under its temporary name
    EXPECT_EQ(s.f.process().progress.downloadTargetPath(), s.gb(s.mine("big.bin")));
    EXPECT_EQ(s.f.process().progress.downloadExpectedBytes(), 1 << 20);

    s.server->release();
    s.f.waitForWorkers();
    EXPECT_EQ(readFile(s.mine("big.bin")), remoteFiles({"big.bin"}, 1 << 20)["big.bin"]);
    EXPECT_EQ(bar.position(), 0);
    EXPECT_EQ(s.f.ui().时钟1.period(), 0);
}

TEST(TransferFaults, RefusedStoreIsLoggedForEachFile) {
    ScriptedServerConfig config;
    config.replies["STOR"] = "552 Exceeded storage allocation.";
    Scene s(config);
    makeFile(s.mine("a.txt"), 10);
    makeFile(s.mine("b.txt"), 10);
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"a.txt", "b.txt"}));
    s.f.ui().上传钮.userClick();
    s.f.waitForWorkers();
    EXPECT_EQ(sorted(s.f.user().logLines()), sorted({"a.txt    上传失败", "b.txt    上传失败"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "上传失败");
    EXPECT_EQ(s.f.status(app::kCountsPart), "");
    EXPECT_EQ(s.f.remoteNames(), Texts{});
}

// The partial files of a download cut short, kept for the next download to continue.
Texts partialFilesBelow(const fs::path& folder) {
    Texts partial;
    for (const std::string& name : temporaryFilesBelow(folder)) {
        if (name.find(".lumaro-part-r") != std::string::npos) {
            partial.push_back(name.substr(0, name.find(".lumaro-part-r")));
        }
    }
    return sorted(partial);
}

TEST(TransferFaults, DroppedMidFileLeavesTheLocalFileOfThatNameAndOnlyItsPartialFile) {
    ScriptedServerConfig config;
    config.faults = {HostileFault::DropMidTransfer};
    config.mdtmAndRest = true;  // modification times tell versions: partial files are kept
    config.files = remoteFiles({"data.bin", "more.bin"}, 100000);
    Scene s(config);
    writeFile(s.mine("data.bin"), "precious");
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"data.bin", "more.bin"}));
    s.f.ui().下载钮.userClick();
    s.f.waitForWorkers();

    EXPECT_EQ(s.logged("    下载失败"), 3);  // each file, and the summary's line
    EXPECT_EQ(readFile(s.mine("data.bin")), "precious");
    EXPECT_FALSE(fs::exists(s.mine("more.bin")));
    // Nothing temporary but the bytes that came, kept to be continued.
    EXPECT_EQ(temporaryFilesBelow(s.local).size(), 2u);
    EXPECT_EQ(partialFilesBelow(s.local), (Texts{"data.bin", "more.bin"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "下载失败 ");
    EXPECT_EQ(s.f.status(app::kCountsPart), "下载个数：0   失败个数：2");
    EXPECT_EQ(s.f.ui().下载钮.caption(), "下载");
}

// "断开(&D)" while a download is halfway: the transfer ends at once, and neither the local
// file of that name nor a temporary file is touched or left behind.
TEST(TransferFaults, DisconnectDuringADownloadLeavesNoTrace) {
    ScriptedServerConfig config = holding("RETR", 1, remoteFiles({"data.bin"}, 300000));
    config.holdMidTransfer = true;
    Scene s(config);
    writeFile(s.mine("data.bin"), "precious");
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"data.bin"}));
    s.f.ui().下载钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));

    s.f.user().choose(s.f.named().菜单项_断开);  // ends without the hold being released

    EXPECT_EQ(readFile(s.mine("data.bin")), "precious");
    // At most the bytes that had come (none, if the disconnect was first), kept to be
    // continued; nothing else.
    const Texts temporary = temporaryFilesBelow(s.local);
    EXPECT_LE(temporary.size(), 1u);
    EXPECT_EQ(partialFilesBelow(s.local).size(), temporary.size());
    for (const std::string& name : temporary) {
        const std::string bytes = readFile(s.local / name);
        EXPECT_EQ(remoteFiles({"data.bin"}, 300000)["data.bin"].compare(0, bytes.size(), bytes), 0);
    }
    EXPECT_EQ(s.f.user().logLines(), (Texts{"data.bin    下载失败", "data.bin    下载失败"}));
    EXPECT_EQ(s.f.ui().下载钮.caption(), "下载");
}

// A download the server dropped halfway is continued after the bytes it had, within the run
// once it has logged in again, or by the next download of the file when the server stayed
// away; the log tells from which byte. The file ends byte for byte, and the partial file is
// gone.
// data.bin, 100 000 bytes, whose first `cut` downloads the server drops halfway.
ScriptedServerConfig droppingDownloads(int cut) {
    ScriptedServerConfig config;
    config.faults = {HostileFault::DropMidTransfer};
    config.faultyTransfers = cut;
    config.mdtmAndRest = true;
    config.files = remoteFiles({"data.bin"}, 100000);
    return config;
}

void downloadDataBin(Scene& s) {
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"data.bin"}));
    s.f.ui().下载钮.userClick();
    s.f.waitForWorkers();
}

TEST(TransferFaults, ADroppedDownloadContinuesInTheSameRun) {
    ScriptedServerConfig config = droppingDownloads(1);
    Scene s(config);
    s.open();
    downloadDataBin(s);
    EXPECT_EQ(s.f.user().logLines(),
              (Texts{"与服务器的连接已断开，已重新连接", "data.bin 从第50000字节继续下载",
                     "data.bin    下载成功"}));
    EXPECT_TRUE(readFile(s.mine("data.bin")) == config.files["data.bin"]) << "not byte for byte";
    EXPECT_EQ(temporaryFilesBelow(s.local), Texts{});
    EXPECT_EQ(s.f.status(app::kOperationPart), "下载完毕");
    EXPECT_EQ(s.f.dialogs().messageTexts(), Texts{});
}

TEST(TransferFaults, ADroppedDownloadContinuesInTheNextRun) {
    ScriptedServerConfig config = droppingDownloads(2);  // the try after the new login too
    Scene s(config);
    s.open();
    downloadDataBin(s);
    EXPECT_EQ(s.f.user().logLines(),
              (Texts{"与服务器的连接已断开，已重新连接", "data.bin 从第50000字节继续下载",
                     "data.bin    下载失败", "data.bin    下载失败"}));
    EXPECT_EQ(partialFilesBelow(s.local), Texts{"data.bin"});

    s.f.ui().消息框.setText("");
    downloadDataBin(s);
    EXPECT_EQ(s.f.user().logLines(),
              (Texts{"data.bin 从第75000字节继续下载", "data.bin    下载成功"}));
    EXPECT_TRUE(readFile(s.mine("data.bin")) == config.files["data.bin"]) << "not byte for byte";
    EXPECT_EQ(temporaryFilesBelow(s.local), Texts{});
}

// The server closed the idle session: the next listing logs in again, says so in the log,
// and shows the folder, with no message box.
TEST(TransferFaults, AnIdleSessionClosedByTheServerIsLoggedInAgain) {
    ScriptedServerConfig config;
    config.files = remoteFiles({"data.bin"}, 1000);
    Scene s(config);
    s.open();
    s.server->closeIdleSessions();
    ASSERT_TRUE(s.server->waitForEndedSessions(1, kHoldWait));

    s.f.choose(s.f.named().菜单项_刷新远程);
    s.f.waitForWorkers();
    EXPECT_EQ(s.f.user().logLines(), Texts{"与服务器的连接已断开，已重新连接"});
    EXPECT_EQ(s.f.remoteNames(), Texts{"data.bin"});
    EXPECT_EQ(s.f.status(app::kConnectionPart), "连接服务器成功");
    EXPECT_EQ(s.f.dialogs().messageTexts(), Texts{});

    s.server->closeIdleSessions();
    ASSERT_TRUE(s.server->waitForEndedSessions(2, kHoldWait));
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"data.bin"}));
    s.f.ui().下载钮.userClick();
    s.f.waitForWorkers();
    EXPECT_TRUE(readFile(s.mine("data.bin")) == config.files["data.bin"]);
    EXPECT_EQ(s.logged("下载成功"), 1);
}

// The server goes away while the first of three files is under way (the run's waits for it
// cut down to two short ones): the run gives up on it, says so, every file fails with its own
// line, and the summary and the caption come back.
TEST(TransferFaults, ServerGoneMidUpload) {
    Scene s(holding("STOR", 1));
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        makeFile(s.mine(name), 3000);
    }
    s.open();
    s.f.process().ftp.setReconnectWaits(kShortWaits);
    ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"a.txt", "b.txt", "c.txt"}));
    s.f.ui().上传钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));
    s.server->stopServing();
    s.f.waitForWorkers();

    const Texts lines = s.f.user().logLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Texts(lines.begin(), lines.begin() + 2),
              (Texts{"与服务器的连接已断开，1 秒后重新连接", std::string(ftp::kServerGoneLine)}));
    EXPECT_EQ(sorted(Texts(lines.begin() + 2, lines.end())),
              sorted({"a.txt    上传失败", "b.txt    上传失败", "c.txt    上传失败"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "上传失败");
    EXPECT_EQ(s.f.ui().上传钮.caption(), "上传");
}

TEST(TransferFaults, ServerGoneMidDownload) {
    const Texts names = {"a.bin", "b.bin", "c.bin"};
    ScriptedServerConfig config = holding("RETR", 1, remoteFiles(names, 200000));
    config.holdMidTransfer = true;
    Scene s(config);
    s.open();
    s.f.process().ftp.setReconnectWaits(kShortWaits);
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, names));
    s.f.ui().下载钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));
    s.server->stopServing();
    s.f.waitForWorkers();

    EXPECT_EQ(s.logged(std::string(ftp::kServerGoneLine)), 1);
    EXPECT_EQ(s.logged("    下载失败"), 4);
    EXPECT_EQ(s.f.status(app::kOperationPart), "下载失败 ");
    EXPECT_EQ(s.f.status(app::kCountsPart), "下载个数：0   失败个数：3");
    EXPECT_EQ(s.f.ui().下载钮.caption(), "下载");
    // No file under a final name; at most the bytes of the first that had come, kept to be
    // continued.
    EXPECT_LE(treeOf(s.local).size(), 1u);
    EXPECT_EQ(partialFilesBelow(s.local).size(), treeOf(s.local).size());
    EXPECT_EQ(s.f.user().logLines().size(), 6u);  // with the wait and the giving up
}

// Names a server sends (or a list holds) that would lead out of the target folder are never
// joined into a local path: each such download fails with its line and writes nothing.
TEST(TransferFaults, ServerNamesAreNeverTrustedAsPaths) {
    ScriptedServerConfig config;
    // Asked for x/../../evil.txt, the server sends evil.txt.
    config.files = remoteFiles({"ok.txt", "dir\\evil.txt", "evil.txt"}, 100);
    Scene s(config);
    fs::create_directories(s.local / "x");  // so that the climbing path would resolve
    s.open();
    ASSERT_EQ(sorted(s.f.remoteNames()), sorted({"ok.txt", "dir\\evil.txt", "evil.txt"}));
    // Rows that no listing shows (it drops them), as a hostile or stale list might hold.
    for (const char* name : {"x/../../evil.txt", "..", "."}) {
        s.f.ui().远程文件框.addRow(name, 0);
    }

    s.f.user().choose(s.f.named().菜单项_全部下载);

    EXPECT_EQ(sorted(s.f.user().logLines()),
              sorted({"ok.txt    下载成功", "evil.txt    下载成功", "x/../../evil.txt    下载失败",
                      "dir\\evil.txt    下载失败", "..    下载失败", ".    下载失败"}));
    // Nothing above the target folder, nothing under a name with a backslash.
    EXPECT_EQ(treeOf(s.f.localFolder()),
              (Texts{"here/", "here/evil.txt", "here/ok.txt", "here/x/"}));
    EXPECT_EQ(s.f.status(app::kCountsPart), "下载个数:2失败个数:4");
}

}  // namespace
}  // namespace lumaro::test
