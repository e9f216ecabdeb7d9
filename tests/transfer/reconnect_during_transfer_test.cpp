// Connecting again while a transfer runs. A transfer has a connection of its own: "连接(&L)"
// (F5) to the server the session is on renews only the primary connection, and the download
// or upload held halfway by the scripted server, or sent slowly by pyftpdlib, goes on and
// ends whole. Connecting to another
// server while a transfer runs asks first; No leaves everything as it was, Yes ends the run,
// whose failed verdict then stays in the status bar (the new listing's "文件数:" does not
// replace it) with the progress bar back at 0. Runs keep the local folder they started with
// while the user shows another one.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/settings_file.h"
#include "ftp/connection_manager.h"
#include "remote_ops/remote_ops_texts.h"
#include "support/system/stored_server.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;
constexpr std::chrono::seconds kHoldWait{30};  // generous: only a broken build waits that long
const std::string kContent(300000, 'z');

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
    // Waits until only `count` workers are left running (bounded, for a broken build).
    void waitUntilRunning(int count) {
        for (int i = 0; i < 3000 && f.trackedWorkers().runningCount() > count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(f.trackedWorkers().runningCount(), count);
    }
    int logins() const {
        const Texts verbs = server->verbs();
        return static_cast<int>(std::count(verbs.begin(), verbs.end(), "USER"));
    }

    SystemFixture f;
    fs::path local = f.localFolder() / "here";
    std::unique_ptr<ScriptedFtpServer> server;  // after the fixture: it goes first
};

// The download of big.bin, or the upload of up.bin, held halfway by the server.
struct HeldTransfer {
    const char* name;
    bool download;
};
constexpr HeldTransfer kHeldTransfers[] = {{"download", true}, {"upload", false}};

ScriptedServerConfig holdingThe(const HeldTransfer& transfer) {
    ScriptedServerConfig config;
    config.files = {{"big.bin", kContent}};
    config.holdVerb = transfer.download ? "RETR" : "STOR";
    config.holdMidTransfer = transfer.download;
    return config;
}

// The F5 connect's own line: it tells how the connection is secured, and neither the
// scripted server nor pyftpdlib here offers TLS.
const std::string kClearConnect(ftp::kServerRefusedTlsLog);

void startHeld(Scene& s, const HeldTransfer& transfer) {
    if (transfer.download) {
        ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"big.bin"}));
        s.f.ui().下载钮.userClick();
    } else {
        ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"up.bin"}));
        s.f.ui().上传钮.userClick();
    }
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));
}

TEST(ReconnectDuringTransfer, F5ToTheSameServerLeavesTheTransferRunning) {
    for (const HeldTransfer& transfer : kHeldTransfers) {
        SCOPED_TRACE(transfer.name);
        Scene s(holdingThe(transfer));
        writeFile(s.local / "up.bin", kContent);
        s.open();
        startHeld(s, transfer);
        const int loginsBefore = s.logins();

        SystemFixture::choose(s.f.named().菜单项_连接);  // F5
        s.waitUntilRunning(1);                           // the connect is done; the transfer not
        EXPECT_EQ(s.f.status(app::kConnectionPart), "连接服务器成功");
        EXPECT_EQ(s.logins(), loginsBefore + 1);  // the primary connection alone, again
        s.server->release();
        s.f.waitForWorkers();

        if (transfer.download) {
            EXPECT_EQ(readFile(s.local / "big.bin"), kContent);
            EXPECT_EQ(s.f.user().logLines(), (Texts{kClearConnect, "big.bin    下载成功"}));
            EXPECT_EQ(s.f.status(app::kOperationPart), "下载完毕");
        } else {
            EXPECT_EQ(s.server->stored("up.bin"), kContent);
            EXPECT_EQ(s.f.user().logLines(), (Texts{kClearConnect, "up.bin”    上传成功"}));
            EXPECT_EQ(s.f.status(app::kOperationPart), "上传完毕!");
        }
        EXPECT_EQ(s.f.ui().进度条1.position(), 0);
    }
}

// F5 to the same server while a run's own command waits on the primary connection (an upload
// creating its folder, a delete deleting a file): the renewed connection aborts that command
// while the session goes on, so the run treats it as a lost connection, logs in again and
// sends the command once more. A delete and a transfer run do the same.
TEST(ReconnectDuringTransfer, F5AbortingARunsCommandHasItSentAgain) {
    const struct {
        const char* name;
        const char* heldVerb;
    } runs[] = {{"upload", "MKD"}, {"delete", "DELE"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        const bool upload = std::string(run.name) == "upload";
        ScriptedServerConfig config;
        config.files = {{"old.txt", "old"}};
        config.holdVerb = run.heldVerb;
        Scene s(config);
        fs::create_directories(s.local / "dir");
        writeFile(s.local / "dir" / "a.txt", "abc");
        s.open();
        if (upload) {
            ASSERT_TRUE(selectOnly(s.f.ui().上传文件框, {"dir"}));
            s.f.ui().上传钮.userClick();
        } else {
            ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"old.txt"}));
            SystemFixture::choose(s.f.named().菜单项_删除文件或目录);
        }
        ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));

        SystemFixture::choose(s.f.named().菜单项_连接);  // F5
        s.f.waitForWorkers();
        s.server->release();

        if (upload) {
            EXPECT_EQ(s.server->stored("dir/a.txt"), "abc");
            const Texts lines = s.f.user().logLines();
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "a.txt”    上传成功"), 1);
        } else {
            EXPECT_FALSE(s.server->tree().isFile("/old.txt"));
            const Texts lines = s.f.user().logLines();
            EXPECT_EQ(std::count(lines.begin(), lines.end(),
                                 remote_ops::selectedFileLine("old.txt", true)),
                      1);
        }
    }
}

// pyftpdlib sends the file at 64 KB a second: F5 once its first bytes have arrived.
TEST(ReconnectDuringTransfer, F5DuringADownloadFromARealServer) {
    SystemFixture f;
    ServerOptions options;
    options.maxBytesPerSecond = 64 * 1024;
    std::string error;
    ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error, options)) << error;
    f.storeConnectionString();
    makeFile(f.serverFolder() / "big.bin", 512 * 1024);
    const fs::path local = f.localFolder() / "here";
    fs::create_directories(local);
    f.openWindow();
    f.user().showLocalFolder(local);
    connectToServer(f);
    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"big.bin"}));
    f.ui().下载钮.userClick();
    auto& bar = f.ui().进度条1;
    for (int i = 0; i < 3000 && bar.position() == 0; ++i) {  // bounded, for a broken build
        f.ui().时钟1.elapse();
        if (bar.position() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_GE(bar.position(), 1);
    f.ui().消息框.setText("");

    SystemFixture::choose(f.named().菜单项_连接);  // F5
    f.waitForWorkers();

    EXPECT_TRUE(sameBytes(local / "big.bin", f.serverFolder() / "big.bin"));
    EXPECT_EQ(f.user().logLines(), (Texts{kClearConnect, "big.bin    下载成功"}));
    EXPECT_EQ(f.status(app::kConnectionPart), "连接服务器成功");
    EXPECT_EQ(f.status(app::kOperationPart), "下载完毕");
    EXPECT_EQ(bar.position(), 0);
}

TEST(ReconnectDuringTransfer, ConnectingToAnotherServerWhileADownloadRunsAsksFirst) {
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        const bool go = answer == ui::Answer::Yes;
        SCOPED_TRACE(go ? "Yes" : "No");
        Scene s(holdingThe(kHeldTransfers[0]));
        ScriptedServerConfig otherConfig;
        otherConfig.files = {{"one.txt", "1"}, {"two.txt", "2"}};
        ScriptedFtpServer other(otherConfig);
        s.open();
        startHeld(s, kHeldTransfers[0]);
        test::storeServer(s.f.programFolder().string(), "另一台", other.port());
        s.f.user().willAnswer(answer);

        SystemFixture::choose(s.f.named().菜单项_连接);  // F5
        if (go) {
            s.f.waitForWorkers();  // the run ends: its transfer was cut
        } else {
            s.waitUntilRunning(1);
        }
        s.server->release();
        s.f.waitForWorkers();

        const auto shown = s.f.dialogs().shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, ui::headless::DialogKind::Confirm);
        EXPECT_EQ(shown[0].text, "文件正在传输，连接其他服务器将中断传输。要继续连接吗？");
        EXPECT_EQ(other.verbs().empty(), !go);
        if (go) {
            EXPECT_FALSE(fs::exists(s.local / "big.bin"));
            EXPECT_EQ(sorted(s.f.remoteNames()), (Texts{"one.txt", "two.txt"}));
            EXPECT_EQ(s.f.ui().window.caption(), "Lumaro——另一台");
            EXPECT_EQ(s.f.status(app::kOperationPart), "下载失败 ");  // not "文件数:2"
        } else {
            EXPECT_EQ(readFile(s.local / "big.bin"), kContent);
            EXPECT_EQ(s.f.status(app::kOperationPart), "下载完毕");
        }
        EXPECT_EQ(s.f.ui().进度条1.position(), 0);
        EXPECT_EQ(s.f.ui().时钟1.period(), 0);
    }
}

// A selection download held at its first file while the user shows another local folder:
// every file goes into the folder the run started with, and the pane now showing the other
// folder gets no row of them.
TEST(ReconnectDuringTransfer, ADownloadRunKeepsItsLocalFolder) {
    ScriptedServerConfig config;
    config.files = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}};
    config.holdVerb = "RETR";
    Scene s(config);
    const fs::path elsewhere = s.f.localFolder() / "elsewhere";
    fs::create_directories(elsewhere);
    s.open();
    ASSERT_TRUE(selectOnly(s.f.ui().远程文件框, {"a.txt", "b.txt", "c.txt"}));
    s.f.ui().下载钮.userClick();
    ASSERT_TRUE(s.server->waitUntilHeld(kHoldWait));
    s.f.ui().本地目录框.setText(gbText(elsewhere));
    s.f.ui().本地目录框.userPressEnter();
    s.server->release();
    s.f.waitForWorkers();

    EXPECT_EQ(namesOnDisk(s.local), (Texts{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(namesOnDisk(elsewhere), Texts{});
    EXPECT_TRUE(paneShowsFolder(s.f.ui().上传文件框, elsewhere));
}

}  // namespace
}  // namespace lumaro::test
