// The program's start in the real (offscreen) Qt window: a settings file naming a real server
// on loopback with auto-connect on; the window connects by itself and both panes fill. And the
// server window's connect button connecting the main window.
#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "support/qt/qt_program.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;

using QtStartup = QtProgram;

TEST_F(QtStartup, AutoConnectFillsBothPanes) {
    makeFile(served() / native("报告.txt"), 2048);
    std::filesystem::create_directories(served() / native("资料"));
    makeFile(local() / native("本地.txt"), 1024);
    app::SettingsFile settings(gb(program()));
    test::storeServer(gb(program()), "演示", server->port(), server->user(), server->password());
    settings.write(kAutoConnect, "真");
    settings.write(kLocalDirectories, gb(local()));

    start();
    ASSERT_TRUE(waitUntil([&] { return mw().远程文件框.rowCount() == 2; }, 30));
    waitForWorkers();

    EXPECT_EQ(mw().window.caption(), "Lumaro——演示");
    EXPECT_EQ(mw().状态条1.partText(0), "连接服务器成功");
    EXPECT_EQ(mw().状态条1.partText(1), "文件数:2");
    EXPECT_EQ(mw().远程文件框.cellText(0, 0), "资料");
    EXPECT_EQ(mw().远程文件框.cellText(1, 0), "报告.txt");
    EXPECT_EQ(mw().远程文件框.cellText(1, 1), "2");
    EXPECT_EQ(mw().本地目录框.text(), gb(local()));
    ASSERT_EQ(mw().上传文件框.rowCount(), 1);
    EXPECT_EQ(mw().上传文件框.cellText(0, 0), "本地.txt");
    EXPECT_TRUE(mw().菜单项_启动窗口自动连接.isChecked());
    EXPECT_NE(mw().消息框.text(), "");  // the start-up line

    mw().FTP目录框.setText("/资料");
    mw().window.close();  // shutdown saves the remote directory
    EXPECT_EQ(settings.read(kServerDirectory), "/资料");
}

TEST_F(QtStartup, ServerWindowConnectsTheMainWindow) {
    makeFile(served() / native("共享.txt"), 1024);
    start();  // no settings file: nothing connects by itself
    ui::ServerManagerWindow& sw = windows->serverManagerWindow();

    choose(mw().菜单项_FTP服务器管理);
    ASSERT_TRUE(sw.window.isOpen());
    sw.组合框_服务器名称.setText("本机");
    sw.编辑框_服务器地址.setText("127.0.0.1");
    sw.编辑框_端口.setText(std::to_string(server->port()));
    sw.编辑框_用户名.setText(server->user());
    sw.编辑框_密码.setText(server->password());
    windows->server.按钮3.widget()->click();  // "连接"

    ASSERT_TRUE(waitUntil([&] { return mw().远程文件框.rowCount() == 1; }, 30));
    waitForWorkers();
    EXPECT_FALSE(sw.window.isOpen());
    EXPECT_EQ(mw().window.caption(), "Lumaro——本机");
    EXPECT_EQ(mw().状态条1.partText(0), "连接服务器成功");
    EXPECT_EQ(mw().远程文件框.cellText(0, 0), "共享.txt");
}

}  // namespace
}  // namespace lumaro::test
