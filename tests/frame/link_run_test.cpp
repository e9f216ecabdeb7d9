// A run started with an ftp:// link: the window connects to the link's server at start, enters
// the link's directory and lists it, and the run leaves the settings and the profile file as
// they were, the password written nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/settings_file.h"
#include "app/status_parts.h"
#include "ftp/ftp_url.h"
#include "support/system/system_fixture.h"
#include "support/temp_dir.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;
namespace fs = std::filesystem;

// Every file below `folder` that holds `needle`.
std::vector<std::string> filesHolding(const fs::path& folder, const std::string& needle) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && readFile(entry.path()).find(needle) != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

struct Case {
    const char* name;
    const char* path;          // the link's path, escaped as a desktop writes it
    const char* box;           // FTP目录框 after the connect
    const char* listedFolder;  // the served folder the pane must show, relative
    bool storedServer;         // settings hold another server, auto-connect on
    const char* selected;      // the row selected and current after the connect ("": none)
    const char* logged;        // the line the log gets about the link's path ("": none)
};

const Case kCases[] = {
    {"ChineseDirectoryWithStoredServer", "/%E8%B5%84%E6%96%99/%E5%AD%90%E7%9B%AE%E5%BD%95",
     "/资料/子目录", "资料/子目录", true, "", ""},
    {"ChineseDirectoryOnFirstRun", "/%E8%B5%84%E6%96%99/%E5%AD%90%E7%9B%AE%E5%BD%95",
     "/资料/子目录", "资料/子目录", false, "", ""},
    {"NoPathStaysInTheLoginDirectory", "", "/", "", true, "", ""},
    {"AMissingDirectoryShowsTheNearestParent", "/%E6%B2%A1%E6%9C%89", "/", "", false, "",
     "服务器上没有目录 /没有，已打开 /"},
    {"AFileOpensItsFolderWithItsRowSelected",
     "/%E8%B5%84%E6%96%99/%E5%AD%90%E7%9B%AE%E5%BD%95/%E6%96%87%E4%BB%B6.txt", "/资料/子目录",
     "资料/子目录", false, "文件.txt", ""},
    {"AMissingFolderDeepDownShowsTheNearestParent",
     "/%E8%B5%84%E6%96%99/%E6%B2%A1%E6%9C%89/%E6%9B%B4%E6%B7%B1", "/资料", "资料", false, "",
     "服务器上没有目录 /资料/没有/更深，已打开 /资料"},
    {"AMissingFileShowsItsFolder", "/%E8%B5%84%E6%96%99/report.txt", "/资料", "资料", false, "",
     "服务器上没有文件 /资料/report.txt，已打开 /资料"},
};

// The lines of the log that tell of a link's path that could not be entered.
std::vector<std::string> notEnteredLines(SystemFixture& f) {
    std::vector<std::string> found;
    for (const std::string& line : f.user().logLines()) {
        if (line.rfind("服务器上没有", 0) == 0 || line.rfind("无法进入目录", 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

class LinkRun : public ::testing::TestWithParam<Case> {};

TEST_P(LinkRun, ConnectsIntoTheLinksDirectoryAndStoresNothing) {
    const Case& c = GetParam();
    SystemFixture f;
    std::string error;
    ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error)) << error;
    const fs::path served = f.serverFolder();
    fs::create_directories(served / native("资料/子目录"));
    makeFile(served / native("资料/子目录/文件.txt"), 1234);
    makeFile(served / native("资料/子目录/b.bin"), 10);
    makeFile(served / "root.txt", 1);
    if (c.storedServer) {
        // A stored server that cannot be reached: connecting to it instead would fail.
        f.writeSetting(kConnectionString, "别的服务器|127.0.0.1|1|u|stored-password");
        f.writeSetting(kServerDirectory, "/别处");
        f.writeSetting(kAutoConnect, "真");
    }
    const fs::path ini = f.programFolder() / "wangluo.ini";
    const std::string before = readFile(ini);

    const std::string link =
        "ftp://lumaro:secret@127.0.0.1:" + std::to_string(f.serverProcess().port()) + c.path;
    const ftp::FtpUrlParse parsed = ftp::parseFtpUrl(link);
    ASSERT_TRUE(parsed.url) << link;
    f.openWindow(parsed.url);
    f.waitForWorkers();

    EXPECT_EQ(f.status(0), app::kConnectedText);
    EXPECT_EQ(f.ui().window.caption(), "Lumaro——127.0.0.1");
    EXPECT_EQ(f.ui().FTP目录框.text(), c.box);
    EXPECT_EQ(sorted(f.remoteNames()), namesOnDisk(served / native(c.listedFolder)));
    EXPECT_EQ(f.named().菜单项_启动窗口自动连接.isChecked(), c.storedServer);
    const ui::ListView& list = f.ui().远程文件框;
    const int row = *c.selected == '\0' ? -1 : list.findRow(c.selected, false);
    EXPECT_EQ(list.selectedRows(), row < 0 ? std::vector<int>{} : std::vector<int>{row});
    EXPECT_EQ(list.currentRow(), row);
    EXPECT_EQ(notEnteredLines(f),
              *c.logged == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.logged});

    // Connecting again (F5) goes back to the link's server, in the directory shown.
    f.user().choose(f.named().菜单项_连接);
    EXPECT_EQ(f.status(0), app::kConnectedText);
    EXPECT_EQ(f.ui().FTP目录框.text(), c.box);
    EXPECT_EQ(sorted(f.remoteNames()), namesOnDisk(served / native(c.listedFolder)));

    f.closeWindow();
    EXPECT_EQ(readFile(ini), before) << "the settings file is left as it was";
    EXPECT_FALSE(fs::exists(f.programFolder() / "ipsjk.edb"));
    EXPECT_EQ(filesHolding(f.programFolder(), "secret"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Links, LinkRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A link whose password the server refuses: the status bar says the connect failed, the log
// says why in the server's words, and the password is written nowhere.
TEST(LinkRunRefused, AWrongPasswordIsLoggedInTheServersWords) {
    SystemFixture f;
    std::string error;
    ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error)) << error;
    f.openWindow(ftp::parseFtpUrl("ftp://lumaro:wrong-secret@127.0.0.1:" +
                                  std::to_string(f.serverProcess().port()) + "/pub")
                     .url);
    f.waitForWorkers();
    EXPECT_EQ(f.status(0), "连接服务器失败！");
    int refusals = 0;
    for (const std::string& line : f.user().logLines()) {
        refusals += line.rfind("连接服务器失败：530 ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(refusals, 1);
    f.closeWindow();
    EXPECT_EQ(filesHolding(f.programFolder(), "wrong-secret"), std::vector<std::string>{});
}

TEST(LinkRunServerManager, ConnectingToAPickedServerLeavesTheLinkBehind) {
    SystemFixture f;
    std::string error;
    ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error)) << error;
    fs::create_directories(f.serverFolder() / "pub");
    const std::string port = std::to_string(f.serverProcess().port());
    f.openWindow(ftp::parseFtpUrl("ftp://127.0.0.1:" + port + "/pub").url);
    f.waitForWorkers();
    ASSERT_EQ(f.ui().FTP目录框.text(), "/pub");

    // The user picks a server in the server manager and connects: from then on that server is
    // the one stored and used, and the directory is saved at exit as usual.
    f.user().choose(f.named().菜单项_FTP服务器管理);
    auto& manager = f.windows.server;
    manager.组合框_服务器名称.setText("本机");
    manager.编辑框_服务器地址.setText("127.0.0.1");
    manager.编辑框_端口.setText(port);
    manager.编辑框_用户名.setText("lumaro");
    manager.编辑框_密码.setText("secret");
    manager.按钮3.userClick();
    f.waitForWorkers();
    EXPECT_EQ(f.status(0), app::kConnectedText);
    EXPECT_EQ(f.ui().window.caption(), "Lumaro——本机");
    EXPECT_FALSE(f.process().connection.serverForThisRun());
    EXPECT_EQ(f.ui().FTP目录框.text(), "/pub");
    f.closeWindow();
    EXPECT_EQ(f.readSetting(kConnectionString), "本机|127.0.0.1|" + port + "|lumaro|secret");
    EXPECT_EQ(f.readSetting(kServerDirectory), "/pub");
}

}  // namespace
}  // namespace lumaro::test
