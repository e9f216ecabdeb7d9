// The program's start in the real (offscreen) Qt window: a settings file naming a real server
// on loopback with auto-connect on; the window connects by itself and both panes fill.
#include <gtest/gtest.h>

#include "app/frame/main_window_wiring.h"
#include "app/frame/process_state.h"
#include "app/settings_file.h"
#include "ftp/connection_string.h"
#include "platform/filesystem/native_path.h"
#include "support/ftp_server_process.h"
#include "support/system/system_fixture.h"
#include "support/temp_dir.h"
#include "ui/qt/qt_fixture.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;

// Shared setup for both tests: a temporary root holding program, local, served and work folders,
// and a pyftpdlib server serving the served folder. It also holds the workers, the window system
// and the process state that start() builds. Members are destroyed in reverse order, so state goes
// before windows, and the server and root outlive them all.
class QtStartup : public ::testing::Test {
protected:
    // The Qt application is made once for the whole suite, before any test builds a window.
    static void SetUpTestSuite() { ui::qt::ensureApplication(); }

    void SetUp() override {
        for (const char* folder : {"program", "local", "served", "work"}) {
            std::filesystem::create_directories(root.path() / folder);
        }
        std::string error;
        // Each test gets a fresh server on loopback; if it cannot start, the test stops and prints
        // the server's own error text.
        server = FtpServerProcess::startPyftpdlib((root.path() / "served").string(),
                                                  (root.path() / "work").string(), {}, error);
        ASSERT_TRUE(server) << error;
    }

    // Runs the window's loop until every worker has ended, then tears the state down.
    void TearDown() override {
        // Closing an open window runs its shutdown handling before the workers are waited for; the
        // isOpen check avoids a second close when the test already closed it.
        if (windows && windows->mainWindow().window.isOpen()) {
            windows->mainWindow().window.close();
        }
        // The event loop is pumped, up to the limit of 60, so that workers posting results back to
        // the window can finish; waitAll then waits for any that remain.
        ui::qt::pumpUntil([this] { return workers.runningCount() == 0; }, 60);
        workers.waitAll();
        // State is dropped before windows because it was built holding a reference to *windows;
        // the last pump handles events queued during teardown.
        state.reset();
        windows.reset();
        ui::qt::pump();
    }

    // Builds the process the way the program starts: settings from the program folder, temporary
    // files in work, and a shell opener that does nothing, so no outside program is launched.
    void start() {
        frame::ProcessOptions options;
        options.settingsDirectory = filesystem::fromNativeName((root.path() / "program").string());
        options.temporaryDirectory = filesystem::fromNativeName((root.path() / "work").string());
        options.openWithShell = [](const std::string&) {};
        windows = std::make_unique<ui::qt::WindowSystem>();
        state = std::make_unique<frame::ProcessState>(*windows, workers, std::move(options));
        frame::wireMainWindow(*state);
        ui::MainWindow& mw = windows->mainWindow();
        mw.window.open();
        // The upload list takes the remote list's images and becomes a drop area before created is
        // fired, so handlers of that event see fully set-up panes.
        mw.上传文件框.copyImagesFrom(mw.远程文件框);
        mw.拖放对象1.registerArea(mw.上传文件框);
        mw.window.created.fire();
    }

    TempDir root{"lumaro-qt-startup"};
    std::unique_ptr<FtpServerProcess> server;
    platform::TrackedWorkers workers;
    std::unique_ptr<ui::qt::WindowSystem> windows;
    std::unique_ptr<frame::ProcessState> state;
};

TEST_F(QtStartup, AutoConnectFillsBothPanes) {
    makeFile(root.path() / "served" / native("报告.txt"), 2048);
    std::filesystem::create_directories(root.path() / "served" / native("资料"));
    makeFile(root.path() / "local" / native("本地.txt"), 1024);
    const std::string local = filesystem::fromNativeName((root.path() / "local").string());
    app::SettingsFile settings(filesystem::fromNativeName((root.path() / "program").string()));
    // The settings are written before start(), so the process reads them as its own settings while
    // it starts.
    settings.write(kConnectionString,
                   ftp::formatConnectionString({"演示", "127.0.0.1", server->port(),
                                                server->user(), server->password()}));
    settings.write(kAutoConnect, "真");
    settings.write(kLocalDirectories, local);

    start();
    ui::MainWindow& mw = windows->mainWindow();
    // Two rows are expected, the folder 资料 and the file 报告.txt. The asserts below show the folder
    // in row 0 and the 2048-byte file's size column as "2", that is, 2048 / 1024.
    ASSERT_TRUE(ui::qt::pumpUntil([&] { return mw.远程文件框.rowCount() == 2; }, 30));
    ui::qt::pumpUntil([&] { return workers.runningCount() == 0; }, 30);

    EXPECT_EQ(mw.window.caption(), "Lumaro——演示");
    EXPECT_EQ(mw.状态条1.partText(0), "连接服务器成功");
    EXPECT_EQ(mw.状态条1.partText(1), "文件数:2");
    EXPECT_EQ(mw.远程文件框.cellText(0, 0), "资料");
    EXPECT_EQ(mw.远程文件框.cellText(1, 0), "报告.txt");
    EXPECT_EQ(mw.远程文件框.cellText(1, 1), "2");
    EXPECT_EQ(mw.本地目录框.text(), local);
    ASSERT_EQ(mw.上传文件框.rowCount(), 1);
    EXPECT_EQ(mw.上传文件框.cellText(0, 0), "本地.txt");
    EXPECT_TRUE(mw.菜单项_启动窗口自动连接.isChecked());
    EXPECT_NE(mw.消息框.text(), "");  // the start-up line

    mw.FTP目录框.setText("/资料");
    mw.window.close();  // shutdown saves the remote directory
    // The settings are read back only after the close, so this checks what shutdown wrote from
    // FTP目录框.
    EXPECT_EQ(settings.read(kServerDirectory), "/资料");
}

TEST_F(QtStartup, ServerWindowConnectsTheMainWindow) {
    makeFile(root.path() / "served" / native("共享.txt"), 1024);
    start();  // no settings file: nothing connects by itself
    ui::MainWindow& mw = windows->mainWindow();
    ui::ServerManagerWindow& sw = windows->serverManagerWindow();

    // The pump lets the server manager window open before its fields are filled in.
    windows->main.item(3).action()->trigger();  // "FTP服务器管理(&F)"
    ui::qt::pump();
    ASSERT_TRUE(sw.window.isOpen());
    sw.组合框_服务器名称.setText("本机");
    sw.编辑框_服务器地址.setText("127.0.0.1");
    sw.编辑框_端口.setText(std::to_string(server->port()));
    sw.编辑框_用户名.setText(server->user());
    sw.编辑框_密码.setText(server->password());
    windows->server.按钮3.widget()->click();  // "连接"

    // One row, since the served folder holds only 共享.txt; the manager window is expected to have
    // closed once the connection is made.
    ASSERT_TRUE(ui::qt::pumpUntil([&] { return mw.远程文件框.rowCount() == 1; }, 30));
    ui::qt::pumpUntil([&] { return workers.runningCount() == 0; }, 30);
    EXPECT_FALSE(sw.window.isOpen());
    EXPECT_EQ(mw.window.caption(), "Lumaro——本机");
    EXPECT_EQ(mw.状态条1.partText(0), "连接服务器成功");
    EXPECT_EQ(mw.远程文件框.cellText(0, 0), "共享.txt");
}

}  // namespace
}  // namespace lumaro::test
