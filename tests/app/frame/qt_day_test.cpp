// A user's day in the real (offscreen) Qt window, against a real server on loopback, through the
// window's own events: start with a settings file, connect with F5, enter a directory with a
// double-click and go back, keep a server in the server manager (Ctrl+G) and connect from it,
// close the window. Checks the files on both sides, the log, the status texts and the saved
// settings.
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "app/frame/qt_program.h"
#include "app/settings_file.h"
#include "app/startup_shutdown.h"
#include "ftp/connection_string.h"
#include "profiles/profile_fields.h"
#include "profiles/profile_store.h"
#include "support/system/system_fixture.h"
#include "ui/qt/qt_fixture.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;
using QtDay = QtProgram;

constexpr const char* kServer = "测试服务器";

class Day : public QtProgram {
protected:
    void SetUp() override {
        QtProgram::SetUp();
        // The server: a folder with a file, a file at the top.
        std::filesystem::create_directories(served() / native("资料"));
        makeFile(served() / native("资料") / native("说明.txt"), 3000);
        makeFile(served() / native("欢迎.txt"), 1536);
        // This computer: two files and a folder with a sub-folder.
        makeFile(local() / native("甲.txt"), 2048);
        makeFile(local() / native("乙.doc"), 5000);
        std::filesystem::create_directories(local() / native("相册") / "2019");
        makeFile(local() / native("相册") / "a.jpg", 700);
        makeFile(local() / native("相册") / "2019" / "b.jpg", 900);
        // The settings file the day starts with.
        settings().write(kLocalDirectories, gb(local()));
        settings().write(kConnectionString, connectionString(kServer));
    }

    app::SettingsFile settings() const { return app::SettingsFile(gb(program())); }
    std::string connectionString(const std::string& name) const {
        return ftp::formatConnectionString(
            {name, "127.0.0.1", server->port(), server->user(), server->password()});
    }
    std::string status(int part) { return mw().状态条1.partText(part); }
    bool connectedTo(const std::string& name) {
        return status(0) == "连接服务器成功" && mw().window.caption() == "Lumaro——" + name;
    }
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(Day, FromStartToClose) {
    start();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(sorted(localNames()), sorted({"相册", "甲.txt", "乙.doc"}));
    EXPECT_EQ(mw().消息框.text(), std::string(app::kStartupLine) + "\r\n");
    EXPECT_EQ(status(0), "");  // auto-connect is off
    QMainWindow* frame = windows->mainFrame();

    // F5: a worker connects and lists the login directory.
    QTest::keyClick(frame, Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return connectedTo(kServer); }));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), "/");
    EXPECT_EQ(remoteNames(), (std::vector<std::string>{"资料", "欢迎.txt"}));
    EXPECT_EQ(column(mw().远程文件框, 1), (std::vector<std::string>{"", "1.5"}));
    EXPECT_EQ(status(1), "文件数:2");

    // Into 资料 with a double-click, and back.
    doubleClickRow(mw().远程文件框, "资料");
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), "/资料");
    EXPECT_EQ(remoteNames(), std::vector<std::string>{"说明.txt"});
    EXPECT_EQ(status(1), "文件数:1");
    EXPECT_TRUE(mw().远程文件框.isEnabled());
    press(qt().反退钮.widget());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), "/");
    EXPECT_EQ(remoteNames(), (std::vector<std::string>{"资料", "欢迎.txt"}));
    EXPECT_TRUE(mw().反退钮.isEnabled());

    // Ctrl+G: keep this server as a profile under another name, and connect from it.
    QTest::keyClick(frame, Qt::Key_G, Qt::ControlModifier);
    ui::qt::pump();
    ui::ServerManagerWindow& sw = windows->serverManagerWindow();
    ASSERT_TRUE(sw.window.isOpen());
    EXPECT_EQ(sw.编辑框_端口.text(), "21");
    sw.组合框_服务器名称.setText("本机");
    sw.编辑框_服务器地址.setText("127.0.0.1");
    sw.编辑框_端口.setText(std::to_string(server->port()));
    sw.编辑框_用户名.setText(server->user());
    sw.编辑框_密码.setText(server->password());
    user->clearSeen();
    press(windows->server.按钮4.widget());  // "保存"
    ASSERT_EQ(user->seen().size(), 1u);
    EXPECT_EQ(user->seen()[0].text, "已保存");
    EXPECT_EQ(user->seen()[0].title, "信息：");
    EXPECT_EQ(user->seen()[0].icon, QMessageBox::Information);
    EXPECT_EQ(sw.组合框_服务器名称.itemCount(), 1);
    press(windows->server.按钮3.widget());  // "连接"
    ASSERT_TRUE(waitUntil([&] { return connectedTo("本机"); }));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_FALSE(sw.window.isOpen());
    EXPECT_EQ(remoteNames(), (std::vector<std::string>{"资料", "欢迎.txt"}));

    // Close the window: the connection goes, the remote directory is kept.
    mw().FTP目录框.setText("/资料");
    frame->close();
    ui::qt::pump();
    EXPECT_FALSE(mw().window.isOpen());
    EXPECT_EQ(settings().read(kServerDirectory), "/资料");
    EXPECT_EQ(settings().read(kConnectionString), connectionString("本机"));
    EXPECT_EQ(settings().read(kLocalDirectories), gb(local()));
    EXPECT_EQ(settings().read(kAutoConnect), "");

    // The profile is in the record file beside the program.
    profiles::ProfileStore store;
    ASSERT_TRUE(store.open(gb(program() / "ipsjk.edb")));
    store.goFirst();
    ASSERT_TRUE(store.find({profiles::kFieldName, "本机"}));
    EXPECT_EQ(store.readField(profiles::kFieldAddress), "127.0.0.1");
    EXPECT_EQ(store.readField(profiles::kFieldPort), std::to_string(server->port()));
    EXPECT_EQ(store.readField(profiles::kFieldUser), server->user());
    EXPECT_EQ(store.readField(profiles::kFieldPassword), server->password());
}

}  // namespace
}  // namespace lumaro::test
