// Uploading and downloading in the real (offscreen) Qt window against pyftpdlib: two files
// and a folder go up through 上传钮 (which connects first), the two files come back into
// another local folder through "下载(&X)", and every file is compared byte for byte. And a
// run waiting for a server that went away, stopped with the mouse. And rows whose names read
// alike, each clicked and acting on its own file.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>

#include "app/settings_file.h"
#include "ftp/connection_string.h"
#include "platform/text/encoding.h"
#include "support/qt/qt_program.h"
#include "support/system/system_fixture.h"
#include "transfer/transfer_scene.h"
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
        settings.write(kConnectionString, ftp::formatConnectionString(
                                              {"本机", "127.0.0.1", std::to_string(server->port()),
                                               server->user(), server->password()}));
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
    settings.write(
        kConnectionString,
        ftp::formatConnectionString({"本机", "127.0.0.1", std::to_string(gone.port()), "u", "p"}));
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
    settings.write(kConnectionString,
                   ftp::formatConnectionString(
                       {"本机", "127.0.0.1", std::to_string(served.port()), "u", "p"}));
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
