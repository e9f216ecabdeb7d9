// Both lists as a person reads and uses them, through the whole system on the headless
// window against a real server: a click on a column header sorts a list and every command
// acts on the rows as shown; the check item "显示隐藏文件" shows names starting with "." in
// both lists, and every command then works on them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/settings_file.h"
#include "support/files.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using app::settings_keys::kShowHidden;

class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error)) << error;
        f.storeConnectionString();
    }
    void connect() {
        f.openWindow();
        f.user().showLocalFolder(f.localFolder());
        f.user().choose(f.named().菜单项_连接);
        ASSERT_EQ(f.status(0), "连接服务器成功");
        f.user().showRemoteDirectory(f.remoteRoot());
    }
    ui::headless::ListView& local() { return f.ui().上传文件框; }
    ui::headless::ListView& remote() { return f.ui().远程文件框; }

    SystemFixture f;
};

TEST_F(Lists, AHeaderClickSortsAndCommandsActOnTheRowsAsShown) {
    makeFile(f.localFolder() / "b.txt", 5000);
    makeFile(f.localFolder() / "a.txt", 1);
    makeFile(f.localFolder() / "c.txt", 2048);
    makeFile(f.serverFolder() / "file2.dat", 3000);
    makeFile(f.serverFolder() / "file10.dat", 1000);
    makeFile(f.serverFolder() / "File1.dat", 2000);
    connect();
    EXPECT_EQ(f.localNames(), (Names{"a.txt", "b.txt", "c.txt"}));

    // Sizes: by value, then reversed by a second click.
    local().userClickHeader(1);
    EXPECT_EQ(f.localNames(), (Names{"a.txt", "c.txt", "b.txt"}));
    local().userClickHeader(1);
    EXPECT_EQ(f.localNames(), (Names{"b.txt", "c.txt", "a.txt"}));
    // The first row as shown is the one deleted.
    local().userClickRow(0);
    f.user().willAnswer(ui::Answer::Yes);
    f.user().choose(f.named().菜单项_删除);
    EXPECT_FALSE(fs::exists(f.localFolder() / "b.txt"));
    EXPECT_TRUE(fs::exists(f.localFolder() / "a.txt"));
    EXPECT_TRUE(fs::exists(f.localFolder() / "c.txt"));
    EXPECT_EQ(f.localNames(), (Names{"c.txt", "a.txt"}));

    // Remote names descending; the first row as shown is the one downloaded.
    remote().userClickHeader(0);
    remote().userClickHeader(0);
    EXPECT_EQ(f.remoteNames(), (Names{"file10.dat", "file2.dat", "File1.dat"}));
    remote().userClickRow(0);
    f.user().choose(f.named().菜单项_下载);
    EXPECT_TRUE(sameBytes(f.localFolder() / "file10.dat", f.serverFolder() / "file10.dat"));
    EXPECT_FALSE(fs::exists(f.localFolder() / "file2.dat"));

    // The next listing comes in its own order again, and the next click sorts ascending.
    f.user().choose(f.named().菜单项_刷新远程);
    EXPECT_EQ(remote().sortColumn(), -1);
    remote().userClickHeader(0);
    EXPECT_FALSE(remote().sortDescending());
}

TEST_F(Lists, HiddenNamesOnRequestInBothListsAndEveryCommandWorksOnThem) {
    makeFile(f.localFolder() / ".profile", 10);
    makeFile(f.localFolder() / "a.txt", 10);
    makeFile(f.serverFolder() / ".htaccess", 1500);
    makeFile(f.serverFolder() / "index.html", 30);
    fs::create_directories(f.serverFolder() / ".git");
    makeFile(f.serverFolder() / ".git" / "config.txt", 5);
    connect();  // a settings file without the key: hidden names stay out
    ASSERT_EQ(f.readSetting(kShowHidden), "");
    EXPECT_FALSE(f.named().菜单项_显示隐藏文件.isChecked());
    EXPECT_EQ(f.localNames(), (Names{"a.txt"}));
    EXPECT_EQ(f.remoteNames(), (Names{"index.html"}));

    f.user().choose(f.named().菜单项_显示隐藏文件);
    EXPECT_TRUE(f.named().菜单项_显示隐藏文件.isChecked());
    EXPECT_EQ(f.readSetting(kShowHidden), "真");
    EXPECT_EQ(f.localNames(), (Names{".profile", "a.txt"}));
    // ".git" a directory (first, no size), ".htaccess" a file, as the server listed them.
    const Names names = f.remoteNames();
    const Names sizes = f.remoteSizes();
    ASSERT_EQ(sorted(names), (Names{".git", ".htaccess", "index.html"}));
    EXPECT_EQ(names[0], ".git");
    EXPECT_EQ(sizes[0], "");
    EXPECT_EQ(sizes[static_cast<std::size_t>(rowOf(remote(), ".htaccess"))], "1.465");

    f.user().choose(f.named().菜单项_全部下载);
    EXPECT_TRUE(sameBytes(f.localFolder() / ".htaccess", f.serverFolder() / ".htaccess"));
    EXPECT_TRUE(sameBytes(f.localFolder() / "index.html", f.serverFolder() / "index.html"));

    ASSERT_TRUE(f.user().select(remote(), {".htaccess"}));
    f.user().willType(std::string(".htaccess.old"));
    f.user().choose(f.named().菜单项_重命名);
    EXPECT_TRUE(fs::exists(f.serverFolder() / ".htaccess.old"));
    ASSERT_TRUE(f.user().select(remote(), {".htaccess.old", ".git"}));
    f.user().choose(f.named().菜单项_删除文件或目录);
    EXPECT_FALSE(fs::exists(f.serverFolder() / ".htaccess.old"));
    EXPECT_FALSE(fs::exists(f.serverFolder() / ".git"));

    EXPECT_EQ(f.remoteNames(), (Names{"index.html"}));

    // Off again: stored, and both lists without them.
    f.user().choose(f.named().菜单项_显示隐藏文件);
    EXPECT_FALSE(f.named().菜单项_显示隐藏文件.isChecked());
    EXPECT_EQ(f.readSetting(kShowHidden), "假");
    EXPECT_EQ(f.localNames(), (Names{"a.txt", "index.html"}));
    EXPECT_EQ(f.remoteNames(), (Names{"index.html"}));
}

TEST_F(Lists, TheStoredChoiceComesBackAtStart) {
    makeFile(f.localFolder() / ".profile", 10);
    f.writeSetting(app::settings_keys::kLocalDirectories, gbText(f.localFolder()));
    f.writeSetting(kShowHidden, "真");
    f.openWindow();
    EXPECT_TRUE(f.named().菜单项_显示隐藏文件.isChecked());
    EXPECT_EQ(f.localNames(), (Names{".profile"}));
}

}  // namespace
}  // namespace lumaro::test
