// Uploading and downloading in the real (offscreen) Qt window against pyftpdlib: two files
// and a folder go up through 上传钮 (which connects first), the two files come back into
// another local folder through "下载(&X)", and every file is compared byte for byte.
#include <gtest/gtest.h>

#include "app/frame/main_window_wiring.h"
#include "app/frame/process_state.h"
#include "app/settings_file.h"
#include "ftp/connection_string.h"
#include "platform/filesystem/native_path.h"
#include "support/ftp_server_process.h"
#include "support/system/system_fixture.h"
#include "support/temp_dir.h"
#include "transfer/transfer_scene.h"
#include "ui/qt/qt_fixture.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;

class QtTransfer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::qt::ensureApplication(); }

    void SetUp() override {
        for (const char* folder : {"program", "local", "back", "served", "work"}) {
            fs::create_directories(root.path() / folder);
        }
        std::string error;
        server = FtpServerProcess::startPyftpdlib((root.path() / "served").string(),
                                                  (root.path() / "work").string(), {}, error);
        ASSERT_TRUE(server) << error;
    }

    void TearDown() override {
        if (windows && windows->mainWindow().window.isOpen()) {
            windows->mainWindow().window.close();
        }
        ui::qt::pumpUntil([this] { return workers.runningCount() == 0; }, 60);
        workers.waitAll();
        state.reset();
        windows.reset();
        ui::qt::pump();
    }

    std::string gb(const fs::path& path) { return filesystem::fromNativeName(path.string()); }

    void start() {
        app::SettingsFile settings(gb(root.path() / "program"));
        settings.write(kConnectionString,
                       ftp::formatConnectionString({"本机", "127.0.0.1", server->port(),
                                                    server->user(), server->password()}));
        settings.write(kLocalDirectories, gb(root.path() / "local"));
        frame::ProcessOptions options;
        options.settingsDirectory = gb(root.path() / "program");
        options.temporaryDirectory = gb(root.path() / "work");
        options.openWithShell = [](const std::string&) {};
        windows = std::make_unique<ui::qt::WindowSystem>();
        state = std::make_unique<frame::ProcessState>(*windows, workers, std::move(options));
        frame::wireMainWindow(*state);
        ui::MainWindow& mw = windows->mainWindow();
        mw.window.open();
        mw.上传文件框.copyImagesFrom(mw.远程文件框);
        mw.拖放对象1.registerArea(mw.上传文件框);
        mw.window.created.fire();
    }

    bool idle() { return workers.runningCount() == 0; }

    TempDir root{"lumaro-qt-transfer"};
    std::unique_ptr<FtpServerProcess> server;
    platform::TrackedWorkers workers;
    std::unique_ptr<ui::qt::WindowSystem> windows;
    std::unique_ptr<frame::ProcessState> state;
};

TEST_F(QtTransfer, UploadTwoFilesAndAFolderThenDownloadTheFilesBack) {
    const fs::path local = root.path() / "local";
    const fs::path served = root.path() / "served";
    const fs::path back = root.path() / "back";
    makeFile(local / "a.txt", 3000);
    makeFile(local / native("中文.bin"), 70000);
    fs::create_directories(local / native("相册") / "sub");
    makeFile(local / native("相册") / "x.jpg", 1234);
    makeFile(local / native("相册") / "sub" / "y.jpg", 4321);
    start();
    ui::MainWindow& mw = windows->mainWindow();
    ASSERT_TRUE(ui::qt::pumpUntil([&] { return mw.上传文件框.rowCount() == 3; }, 30));

    ASSERT_TRUE(selectRows(mw.上传文件框, {"a.txt", "中文.bin", "相册"}));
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
    ASSERT_TRUE(selectRows(mw.远程文件框, {"a.txt", "中文.bin"}));
    dynamic_cast<ui::qt::MenuItem&>(mw.菜单项_下载).action()->trigger();  // "下载(&X)"
    ASSERT_TRUE(ui::qt::pumpUntil([&] { return idle() && mw.下载钮.caption() == "下载"; }, 60));

    EXPECT_EQ(mw.状态条1.partText(1), "下载完毕");
    EXPECT_EQ(mw.状态条1.partText(2), "下载个数：2   失败个数：0");
    EXPECT_TRUE(sameBytes(local / "a.txt", back / "a.txt"));
    EXPECT_TRUE(sameBytes(local / native("中文.bin"), back / native("中文.bin")));
    EXPECT_EQ(mw.进度条1.position(), 0);
}

}  // namespace
}  // namespace lumaro::test
