// Uploading and downloading in the real (offscreen) Qt window against pyftpdlib: two files
// and a folder go up through 上传钮 (which connects first), the two files come back into
// another local folder through "下载(&X)", and every file is compared byte for byte. And a
// run waiting for a server that went away, stopped with the mouse; "全部下载(&Q)" met by
// the mouse and the keyboard while it runs; and rows whose names read alike, each clicked and
// acting on its own file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <algorithm>

#include "app/settings_file.h"
#include "ftp/run_reconnect.h"
#include "platform/text/encoding.h"
#include "support/qt/qt_program.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"
#include "transfer/download_engine.h"
#include "transfer/transfer_scene.h"
#include "transfer/transfer_texts.h"
#include "ui/qt/qt_fixture.h"
#include "ui/qt/real_input.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;

// The program with a settings file naming the server and the local folder; nothing connects
// until the upload does.
class QtTransfer : public QtProgram {
protected:
    void startWithSettings() {
        app::SettingsFile settings(gb(program()));
        test::storeServer(gb(program()), "本机", server->port(), server->user(),
                          server->password());
        settings.write(kLocalDirectories, gb(local()));
        start();
    }
    bool idle() { return workers.runningCount() == 0; }
};

TEST_F(QtTransfer, UploadTwoFilesAndAFolderThenDownloadTheFilesBack) {
    const fs::path local = QtProgram::local();
    const fs::path served = QtProgram::served();
    const fs::path back = root.path() / "back";
    fs::create_directories(back);
    makeFile(local / "a.txt", 3000);
    makeFile(local / native("中文.bin"), 70000);
    fs::create_directories(local / native("相册") / "sub");
    makeFile(local / native("相册") / "x.jpg", 1234);
    makeFile(local / native("相册") / "sub" / "y.jpg", 4321);
    startWithSettings();
    ui::MainWindow& mw = windows->mainWindow();
    ASSERT_TRUE(ui::qt::pumpUntil([&] { return mw.上传文件框.rowCount() == 3; }, 30));

    ASSERT_TRUE(selectOnly(mw.上传文件框, {"a.txt", "中文.bin", "相册"}));
    windows->main.上传钮.widget()->click();  // connects first, then the run starts
    ASSERT_TRUE(ui::qt::pumpUntil([&] { return idle() && mw.上传钮.caption() == "上传"; }, 60));

    EXPECT_EQ(mw.状态条1.partText(0), "连接服务器成功");
    EXPECT_EQ(mw.状态条1.partText(1), "上传完毕!");
    EXPECT_EQ(mw.状态条1.partText(2), "上传数：4  失败数：0");
    EXPECT_TRUE(sameBytes(local / "a.txt", served / "a.txt"));
    EXPECT_TRUE(sameBytes(local / native("中文.bin"), served / native("中文.bin")));
    EXPECT_TRUE(sameBytes(local / native("相册") / "x.jpg", served / native("相册") / "x.jpg"));
    EXPECT_TRUE(sameBytes(local / native("相册") / "sub" / "y.jpg",
                          served / native("相册") / "sub" / "y.jpg"));
    EXPECT_EQ(sorted({mw.远程文件框.cellText(0, 0), mw.远程文件框.cellText(1, 0),
                      mw.远程文件框.cellText(2, 0)}),
              sorted({"a.txt", "中文.bin", "相册"}));

    mw.本地目录框.setText(gb(back));
    ASSERT_TRUE(selectOnly(mw.远程文件框, {"a.txt", "中文.bin"}));
    dynamic_cast<ui::qt::MenuItem&>(mw.菜单项_下载).action()->trigger();  // "下载(&X)"
    ASSERT_TRUE(ui::qt::pumpUntil([&] { return idle() && mw.下载钮.caption() == "下载"; }, 60));

    EXPECT_EQ(mw.状态条1.partText(1), "下载完毕");
    EXPECT_EQ(mw.状态条1.partText(2), "下载个数：2   失败个数：0");
    EXPECT_TRUE(sameBytes(local / "a.txt", back / "a.txt"));
    EXPECT_TRUE(sameBytes(local / native("中文.bin"), back / native("中文.bin")));
    EXPECT_EQ(mw.进度条1.position(), 0);
}

// An upload whose server went away in the middle of the third of five files waits for it;
// a mouse click on the button, which reads "停止" meanwhile, ends the waiting at once: no
// further try is made, the two files before are done and the interrupted one failed.
TEST_F(QtTransfer, AClickOnStopEndsTheWaitForALostServer) {
    ScriptedServerConfig config;
    config.dropVerb = "STOR";
    config.dropOccurrence = 3;
    config.dropMidTransfer = true;
    config.dropEndsEverySession = true;
    config.refusedAfterDrop = -1;
    ScriptedFtpServer gone(config);
    const std::vector<std::string> names = {"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt"};
    for (const std::string& name : names) {
        makeFile(QtProgram::local() / name, 1000);
    }
    app::SettingsFile settings(gb(program()));
    test::storeServer(gb(program()), "本机", gone.port());
    settings.write(kLocalDirectories, gb(QtProgram::local()));
    start();
    ASSERT_TRUE(waitUntil([&] { return mw().上传文件框.rowCount() == 5; }, 30));
    clickRows(mw().上传文件框, names);
    ui::qt::clickOn(qt().上传钮.widget());  // connects first, then the run starts
    const auto waiting = [&] {
        return mw().消息框.text().find("秒后重新连接") != std::string::npos;
    };
    ASSERT_TRUE(waitUntil(waiting, 30));
    ASSERT_EQ(mw().上传钮.caption(), "停止");
    const int refused = gone.refusedConnections();

    ui::qt::clickOn(qt().上传钮.widget());
    ASSERT_TRUE(waitForWorkers());

    EXPECT_EQ(gone.refusedConnections(), refused);
    EXPECT_EQ(mw().上传钮.caption(), "上传");
    EXPECT_EQ(mw().状态条1.partText(2), "上传数：2  失败数：1");
}

// "全部下载(&Q)", chosen with the mouse in the remote list's pop-up menu, is held on its first
// file. Chosen again, it asks whether to stop the run (No) and starts no second one. A click
// on 下载钮 with another row selected fetches that row, and status part 1 goes back to the
// run's file rather than "下载完毕". F6 ends the run: the log says the rest was not done, and
// the files not tried count as failed in status part 2.
TEST_F(QtTransfer, DownloadAllMetByHandWhileItRuns) {
    ScriptedServerConfig config;
    config.holdVerb = "RETR";
    config.holdMidTransfer = true;
    const std::vector<std::string> names = {"f1.txt", "f2.txt", "f3.txt", "f4.txt"};
    for (const std::string& name : names) {
        config.files[name] = std::string(100000, name[1]);
    }
    ScriptedFtpServer held(config);
    app::SettingsFile settings(gb(program()));
    test::storeServer(gb(program()), "本机", held.port());
    settings.write(kLocalDirectories, gb(QtProgram::local()));
    start();
    QMainWindow* frame = windows->mainFrame();
    ui::qt::activate(frame);
    ui::qt::pressKey(frame, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return mw().远程文件框.rowCount() == 4; }, 30));
    ASSERT_TRUE(waitForWorkers());
    const auto chooseDownloadAll = [&] {
        QTreeView* view = qt().远程文件框.widget();
        ui::qt::rightClickOn(view->viewport(), {40, 60});
        ASSERT_TRUE(waitUntil(
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 10));
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* all = dynamic_cast<ui::qt::MenuItem&>(mw().菜单项_全部下载).action();
        ui::qt::clickOn(menu, menu->actionGeometry(all).center());
    };
    chooseDownloadAll();
    ASSERT_TRUE(waitUntil([&] { return held.waitUntilHeld(std::chrono::milliseconds(0)); }, 30));

    user->clearSeen();
    user->queue(UserAtTheBoxes::clickNo());
    chooseDownloadAll();
    ASSERT_TRUE(waitUntil([&] { return !user->seen().empty(); }, 10));
    EXPECT_EQ(user->seen().front().title, "询问：");
    EXPECT_EQ(user->seen().front().text, transfer::kStopDownloadAllQuestion);

    clickRows(mw().远程文件框, {"f4.txt"});
    ui::qt::clickOn(qt().下载钮.widget());
    const std::string f4Done = transfer::downloadSucceededLine("f4.txt");
    ASSERT_TRUE(waitUntil(
        [&] {
            return mw().下载钮.caption() == "下载" &&
                   mw().消息框.text().find(f4Done) != std::string::npos;
        },
        30));
    EXPECT_EQ(mw().状态条1.partText(1), transfer::downloadingText("f1.txt", "97.656"));

    ui::qt::activate(frame);
    ui::qt::pressKey(frame, Qt::Key_F6);
    ASSERT_EQ(mw().状态条1.partText(0), "已断开服务器");
    held.release();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_NE(mw().消息框.text().find(ftp::kSessionEndedLine), std::string::npos);
    EXPECT_EQ(mw().状态条1.partText(1), transfer::kDownloadFailed);
    EXPECT_EQ(mw().状态条1.partText(2), transfer::downloadAllSummaryText(0, 4));
    const std::vector<std::string> verbs = held.verbs();
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "RETR"), 2);  // f1 held, f4 by the click
}

// A folder holding "中文.txt" in GBK and in UTF-8 bytes: the rows read apart, and rows
// clicked with the mouse download and delete their own files.
TEST_F(QtTransfer, ClickedRowsOfNamesThatReadAlikeActOnTheirOwnFiles) {
    const std::string gbkContent = "GBK bytes, 18 long";
    const std::string utf8Content = "UTF-8 bytes: thirty-nine bytes of text.";
    const std::string utf8File = "中文 [%E4%B8%AD%E6%96%87].txt";
    ScriptedServerConfig config;
    config.files = {{"/中文.txt", gbkContent},  // a GB18030 literal: the GBK bytes
                    {"/" + text::toUtf8("中文.txt"), utf8Content},
                    {"/" + text::toUtf8("子目录.log"), "log"},  // most names here are UTF-8
                    {"/" + text::toUtf8("子目录.bak"), "bak"}};
    ScriptedFtpServer served(config);
    app::SettingsFile settings(gb(program()));
    test::storeServer(gb(program()), "本机", served.port());
    settings.write(kLocalDirectories, gb(local()));
    start();
    ASSERT_TRUE(waitForWorkers());
    windows->mainFrame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(windows->mainFrame()));
    QTest::keyClick(windows->mainFrame(), Qt::Key_F5);  // connects and lists "/"
    ASSERT_TRUE(waitUntil([&] { return mw().远程文件框.rowCount() == 4; }, 30));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(sorted(remoteNames()), sorted({"中文.txt", utf8File, "子目录.log", "子目录.bak"}));

    clickRows(mw().远程文件框, {utf8File});
    ui::qt::clickOn(qt().下载钮.widget());
    ASSERT_TRUE(waitUntil([&] { return idle() && mw().下载钮.caption() == "下载"; }, 30));
    EXPECT_EQ(test::readFile(local() / text::toUtf8(utf8File)), utf8Content);
    EXPECT_FALSE(fs::exists(local() / text::toUtf8("中文.txt")));

    clickRows(mw().远程文件框, {"中文.txt"});
    choose(mw().菜单项_删除文件或目录);
    ASSERT_TRUE(waitForWorkers());
    EXPECT_FALSE(served.tree().isFile("/中文.txt"));
    EXPECT_EQ(served.tree().content("/" + text::toUtf8("中文.txt")), utf8Content);
    EXPECT_EQ(sorted(remoteNames()), sorted({utf8File, "子目录.log", "子目录.bak"}));
}

}  // namespace
}  // namespace lumaro::test
