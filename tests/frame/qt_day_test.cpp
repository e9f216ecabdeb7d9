// A user's day in the real (offscreen) Qt window, against a real server on loopback, through the
// window's own events: start with a settings file, connect with F5, enter a directory with a
// double-click and go back, upload two files and a folder, download with "下载(&X)" and into a
// chosen folder with "另存为(&L)", create a directory and fill it, rename it, delete it and the
// uploaded folder with everything below them, delete a local file after a confirmation in
// Chinese, keep a server in the server manager (Ctrl+G) and connect from it, close the window.
// Checks the files on both sides, the log, the status texts and the saved settings. The same day
// is played against pyftpdlib over FTP and against OpenSSH's sshd over SFTP: over SFTP the remote
// paths are the server's own absolute paths, starting at the served folder.
#include <pwd.h>
#include <unistd.h>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include <fstream>

#include "app/settings_file.h"
#include "frame/startup_shutdown.h"
#include "ftp/connection_string.h"
#include "profiles/profile_fields.h"
#include "profiles/profile_store.h"
#include "support/qt/qt_program.h"
#include "support/ssh_test_setup.h"
#include "support/sshd_process.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"
#include "ui/qt/qt_fixture.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;
using ftp_session::Protocol;
using QtDay = QtProgram;

constexpr const char* kServer = "测试服务器";

// The server the day is played against, as the program meets it.
struct DayServer {
    std::string root;  // the login directory, as the directory box shows it
    std::uint16_t port = 0;
    std::string user;
    std::string password;
    Protocol protocol = Protocol::Ftp;

    // A path below the login directory, as the server names it.
    std::string at(const std::string& below) const {
        return root == "/" ? "/" + below : root + "/" + below;
    }
    std::string connectionString(const std::string& name) const {
        return ftp::formatConnectionString(
            {name, "127.0.0.1", std::to_string(port), user, password, protocol});
    }
};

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
        test::storeServer(gb(program()), kServer, server->port(), server->user(),
                          server->password());
    }

    DayServer ftpServer() const {
        return {"/", server->port(), server->user(), server->password(), Protocol::Ftp};
    }
    void playTheDay(const DayServer& remote);

    app::SettingsFile settings() const { return app::SettingsFile(gb(program())); }
    std::string status(int part) { return mw().状态条1.partText(part); }
    bool connectedTo(const std::string& name) {
        return status(0) == "连接服务器成功" && mw().window.caption() == "Lumaro——" + name;
    }
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    bool idle() { return workers.runningCount() == 0; }
    // A key typed in the main window; the window is active again first, as the window manager
    // makes it once a box closes.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMainWindow* frame = windows->mainFrame();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, k, modifiers);
    }
    std::vector<std::string> logLines() { return linesOf(mw().消息框); }
};

// The same folders served by sshd over SFTP, logged in with a key the server knows; the host
// key is known beforehand, so the connect asks nothing.
class DayOverSftp : public Day {
protected:
    void SetUp() override {
        Day::SetUp();
        std::string error;
        const std::string key = m_home.sshFolder() + "/id_ed25519";
        ASSERT_TRUE(makeSshKey(key, error)) << error;
        m_sshd =
            SshdProcess::start(root.makeSubdir("sshd"), {.servedFolder = served().string()}, error);
        ASSERT_TRUE(m_sshd) << error;
        ASSERT_TRUE(m_sshd->authorize(publicKeyOf(key + ".pub")));
        ASSERT_TRUE(m_home.addKnownHost(m_sshd->knownHostsLine()));
        const passwd* entry = getpwuid(getuid());
        m_remote = {gb(std::filesystem::canonical(served())), m_sshd->port(),
                    entry != nullptr ? entry->pw_name : "root", "", Protocol::Sftp};
        settings().write(kConnectionString, m_remote.connectionString(kServer));
    }

    SshTestHome m_home;
    ScopedSshEnvironment m_environment{m_home.path(), ""};
    std::unique_ptr<SshdProcess> m_sshd;
    DayServer m_remote;
};

TEST_F(Day, FromStartToClose) {
    playTheDay(ftpServer());
}

TEST_F(DayOverSftp, FromStartToClose) {
    playTheDay(m_remote);
}

void Day::playTheDay(const DayServer& remote) {
    start();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(sorted(localNames()), sorted({"相册", "甲.txt", "乙.doc"}));
    EXPECT_EQ(mw().消息框.text(), std::string(frame::kStartupLine) + "\r\n");
    EXPECT_EQ(status(0), "");  // auto-connect is off
    QMainWindow* frame = windows->mainFrame();

    // F5: a worker connects and lists the login directory.
    key(Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return connectedTo(kServer); }));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), remote.root);
    EXPECT_EQ(remoteNames(), (std::vector<std::string>{"资料", "欢迎.txt"}));
    EXPECT_EQ(columnTexts(mw().远程文件框, 1), (std::vector<std::string>{"", "1.5"}));
    EXPECT_EQ(status(1), "文件数:2");

    // Into 资料 with a double-click, and back.
    doubleClickRow(mw().远程文件框, "资料");
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), remote.at("资料"));
    EXPECT_EQ(remoteNames(), std::vector<std::string>{"说明.txt"});
    EXPECT_EQ(status(1), "文件数:1");
    EXPECT_TRUE(mw().远程文件框.isEnabled());
    press(qt().反退钮.widget());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), remote.root);
    EXPECT_EQ(remoteNames(), (std::vector<std::string>{"资料", "欢迎.txt"}));
    EXPECT_TRUE(mw().反退钮.isEnabled());

    // Upload two files and a folder: select them on the left and press 上传.
    clickRows(mw().上传文件框, {"甲.txt", "乙.doc", "相册"});
    EXPECT_EQ(mw().上传文件框.selectedRows().size(), 3u);
    press(qt().上传钮.widget());
    ASSERT_TRUE(waitUntil([&] { return idle() && mw().上传钮.caption() == "上传"; }));
    EXPECT_EQ(status(1), "上传完毕!");
    EXPECT_EQ(status(2), "上传数：4  失败数：0");
    EXPECT_TRUE(sameBytes(local() / native("甲.txt"), served() / native("甲.txt")));
    EXPECT_TRUE(sameBytes(local() / native("乙.doc"), served() / native("乙.doc")));
    EXPECT_TRUE(sameBytes(local() / native("相册") / "a.jpg", served() / native("相册") / "a.jpg"));
    EXPECT_TRUE(sameBytes(local() / native("相册") / "2019" / "b.jpg",
                          served() / native("相册") / "2019" / "b.jpg"));
    EXPECT_EQ(sorted(logLines()), sorted({"甲.txt”    上传成功", "乙.doc”    上传成功",
                                          "a.jpg”    上传成功", "b.jpg”    上传成功"}));
    EXPECT_EQ(sorted(remoteNames()), sorted({"资料", "欢迎.txt", "甲.txt", "乙.doc", "相册"}));

    // Download 欢迎.txt with "下载(&X)" into the current local folder.
    clickRows(mw().远程文件框, {"欢迎.txt"});
    choose(mw().菜单项_下载);
    ASSERT_TRUE(waitUntil([&] { return idle() && mw().下载钮.caption() == "下载"; }));
    EXPECT_EQ(status(1), "下载完毕");
    EXPECT_EQ(status(2), "下载个数：1   失败个数：0");
    EXPECT_TRUE(sameBytes(served() / native("欢迎.txt"), local() / native("欢迎.txt")));
    EXPECT_EQ(logLines().back(), "欢迎.txt    下载成功");
    EXPECT_GE(mw().上传文件框.findRow("欢迎.txt", false), 0);

    // "另存为(&L)": two files into a folder the user chooses.
    const std::filesystem::path chosen = root.path() / native("另存");
    std::filesystem::create_directories(chosen);
    clickRows(mw().远程文件框, {"欢迎.txt", "甲.txt"});
    user->clearSeen();
    user->queue(UserAtTheBoxes::chooseFolder(chosen.string()));
    choose(mw().菜单项_另存为);
    ASSERT_TRUE(waitUntil([&] { return idle() && mw().下载钮.caption() == "下载"; }));
    ASSERT_EQ(user->seen().size(), 1u);
    EXPECT_EQ(user->seen()[0].className, "QFileDialog");
    EXPECT_EQ(user->seen()[0].title, "选择文件保存目录");
    EXPECT_EQ(status(2), "下载个数：2   失败个数：0");
    EXPECT_TRUE(sameBytes(served() / native("欢迎.txt"), chosen / native("欢迎.txt")));
    EXPECT_TRUE(sameBytes(local() / native("甲.txt"), chosen / native("甲.txt")));

    // A new directory on the server, a file uploaded into it, back up, then rename it.
    clickRows(mw().远程文件框, {"欢迎.txt"});
    user->clearSeen();
    user->queue(UserAtTheBoxes::type("新目录"));
    choose(mw().菜单项_创建目录);
    ASSERT_EQ(user->seen().size(), 1u);
    EXPECT_EQ(user->seen()[0].className, "QInputDialog");
    EXPECT_EQ(user->seen()[0].text, "请输入目录名");
    EXPECT_TRUE(std::filesystem::is_directory(served() / native("新目录")));
    // The new row stands just before the current one.
    EXPECT_EQ(mw().远程文件框.findRow("新目录", false) + 1,
              mw().远程文件框.findRow("欢迎.txt", false));
    doubleClickRow(mw().远程文件框, "新目录");
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), remote.at("新目录"));
    EXPECT_TRUE(remoteNames().empty());
    clickRows(mw().上传文件框, {"甲.txt"});
    press(qt().上传钮.widget());
    ASSERT_TRUE(waitUntil([&] { return idle() && mw().上传钮.caption() == "上传"; }));
    EXPECT_TRUE(
        sameBytes(local() / native("甲.txt"), served() / native("新目录") / native("甲.txt")));
    press(qt().反退钮.widget());
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(mw().FTP目录框.text(), remote.root);

    clickRows(mw().远程文件框, {"新目录"});
    user->clearSeen();
    user->queue(UserAtTheBoxes::type("旧目录"));
    choose(mw().菜单项_重命名);
    ASSERT_EQ(user->seen().size(), 2u);
    EXPECT_EQ(user->seen()[0].text, "请输入新文件名");
    EXPECT_EQ(user->seen()[1].text, "修改成功");
    EXPECT_EQ(user->seen()[1].title, "信息：");
    EXPECT_EQ(user->seen()[1].icon, QMessageBox::NoIcon);
    EXPECT_FALSE(std::filesystem::exists(served() / native("新目录")));
    EXPECT_EQ(sorted(remoteNames()),
              sorted({"资料", "相册", "旧目录", "欢迎.txt", "甲.txt", "乙.doc"}));

    // Delete 旧目录 and 相册 with everything below them.
    clickRows(mw().远程文件框, {"旧目录", "相册"});
    user->clearSeen();
    choose(mw().菜单项_删除文件或目录);
    ASSERT_TRUE(waitUntil([&] { return idle() && status(1) != "正在删除文件..."; }));
    EXPECT_TRUE(user->seen().empty());
    EXPECT_EQ(status(1), "删除文件：6个");
    EXPECT_EQ(sorted(logLines()), sorted({"删除“" + remote.at("旧目录/甲.txt") + "”文件成功",
                                          "删除“" + remote.at("旧目录") + "”目录成功",
                                          "删除“" + remote.at("相册/a.jpg") + "”文件成功",
                                          "删除“" + remote.at("相册/2019/b.jpg") + "”文件成功",
                                          "删除“" + remote.at("相册/2019") + "”目录成功",
                                          "删除“" + remote.at("相册") + "”目录成功"}));
    EXPECT_FALSE(std::filesystem::exists(served() / native("旧目录")));
    EXPECT_FALSE(std::filesystem::exists(served() / native("相册")));
    EXPECT_EQ(sorted(remoteNames()), sorted({"资料", "欢迎.txt", "甲.txt", "乙.doc"}));

    // Delete the downloaded copy on this computer: Qt's own buttons read Chinese.
    clickRows(mw().上传文件框, {"欢迎.txt"});
    user->clearSeen();
    user->queue(UserAtTheBoxes::clickYes());
    choose(mw().菜单项_删除);
    ASSERT_EQ(user->seen().size(), 1u);
    EXPECT_EQ(user->seen()[0].title, "询问：");
    EXPECT_EQ(user->seen()[0].text, "确定删除选中文件吗？");
    EXPECT_EQ(user->seen()[0].icon, QMessageBox::Question);
    EXPECT_EQ(user->seen()[0].buttons, (std::vector<std::string>{"否(&N)", "是(&Y)"}));
    EXPECT_FALSE(std::filesystem::exists(local() / native("欢迎.txt")));
    EXPECT_LT(mw().上传文件框.findRow("欢迎.txt", false), 0);

    // Ctrl+G: keep this server as a profile under another name, and connect from it.
    key(Qt::Key_G, Qt::ControlModifier);
    ui::qt::pump();
    ui::ServerManagerWindow& sw = windows->serverManagerWindow();
    ASSERT_TRUE(sw.window.isOpen());
    EXPECT_EQ(sw.编辑框_端口.text(), "21");
    sw.组合框_服务器名称.setText("本机");
    sw.编辑框_服务器地址.setText("127.0.0.1");
    sw.组合框_协议.setSelectedIndex(remote.protocol == Protocol::Sftp ? 1 : 0);
    sw.编辑框_端口.setText(std::to_string(remote.port));
    sw.编辑框_用户名.setText(remote.user);
    sw.编辑框_密码.setText(remote.password);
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
    EXPECT_EQ(sorted(remoteNames()), sorted({"资料", "欢迎.txt", "甲.txt", "乙.doc"}));

    // Close the window: the connection goes, the remote directory is kept.
    mw().FTP目录框.setText(remote.at("资料"));
    frame->close();
    ui::qt::pump();
    EXPECT_FALSE(mw().window.isOpen());
    EXPECT_EQ(settings().read(kServerDirectory), remote.at("资料"));
    EXPECT_EQ(settings().read(kConnectionString), remote.connectionString("本机"));
    EXPECT_EQ(settings().read(kLocalDirectories), gb(local()));
    EXPECT_EQ(settings().read(kAutoConnect), "");

    // What the day left on both sides.
    EXPECT_EQ(namesOnDisk(local()), sorted({"相册", "甲.txt", "乙.doc"}));
    EXPECT_EQ(namesOnDisk(served()), sorted({"资料", "欢迎.txt", "甲.txt", "乙.doc"}));
    EXPECT_EQ(namesOnDisk(served() / native("资料")), std::vector<std::string>{"说明.txt"});
    EXPECT_EQ(namesOnDisk(chosen), sorted({"欢迎.txt", "甲.txt"}));

    // The profile is in the record file beside the program.
    profiles::ProfileStore store;
    ASSERT_TRUE(store.open(gb(program() / "ipsjk.edb")));
    store.goFirst();
    ASSERT_TRUE(store.find({profiles::kFieldName, "本机"}));
    EXPECT_EQ(store.readField(profiles::kFieldAddress), "127.0.0.1");
    EXPECT_EQ(store.readField(profiles::kFieldPort), std::to_string(remote.port));
    EXPECT_EQ(store.readField(profiles::kFieldUser), remote.user);
    EXPECT_EQ(store.readField(profiles::kFieldPassword), remote.password);
    EXPECT_EQ(store.readField(profiles::kFieldProtocol),
              remote.protocol == Protocol::Sftp ? "SFTP" : "FTP");
}

}  // namespace
}  // namespace lumaro::test
