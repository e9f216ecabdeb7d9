// Connecting and browsing the server through the whole system: the headless window, tracked
// workers and a real server (pyftpdlib, vsftpd, pure-ftpd and ProFTPD) on loopback.
#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "app/status_parts.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {
namespace {

using app::settings_keys::kConnectionString;

// Runs each test against every server kind given to INSTANTIATE_TEST_SUITE_P. SetUp starts the
// server, stores its connection string and points the saved directory at the writable root. It
// skips, rather than fails, when that server kind cannot run on this machine.
class ConnectBrowse : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        // A non-empty reason means the server is unavailable; the reason is reported with the
        // skip.
        if (const std::string why = serverKindUnavailable(GetParam()); !why.empty()) {
            GTEST_SKIP() << why;
        }
        std::string error;
        // An ASSERT in SetUp ends the test, so no test body runs without a server.
        ASSERT_TRUE(f.startServer(GetParam(), error)) << error;
        f.storeConnectionString();
        // The writable area is where the tests put files: the saved box leads there, since it
        // holds the login directory "/".
        f.writeSetting(app::settings_keys::kServerDirectory, f.remoteRoot());
    }

    // Chooses "连接(&L)" and waits for its worker.
    void connect() {
        f.choose(f.named().菜单项_连接);
        // The connect finishes on a worker; without this wait, the status bar, caption and list
        // would be read before the result arrives.
        f.waitForWorkers();
    }
    std::string box() { return f.ui().FTP目录框.text(); }
    // The count "文件数:N" is shown in the operation part of the status bar, not in part 0.
    std::string fileCount() { return f.status(app::kOperationPart); }

    // One fixture per test, so the server, window and settings file are not shared between tests.
    SystemFixture f;
};

// The hidden directory and ".profile" must not appear, and must not be counted. readme.txt is 1536
// bytes, so it shows "1.5". The directory row pub has an empty size and icon 0, and the count is
// 2.
TEST_P(ConnectBrowse, ConnectShowsTheServerDirectory) {
    std::filesystem::create_directories(f.serverFolder() / "pub");
    std::filesystem::create_directories(f.serverFolder() / ".hidden");
    makeFile(f.serverFolder() / "readme.txt", 1536);
    makeFile(f.serverFolder() / ".profile", 10);
    f.openWindow();
    connect();

    EXPECT_EQ(f.status(0), "连接服务器成功");
    EXPECT_EQ(f.ui().window.caption(), std::string("Lumaro——") + kServerName);
    EXPECT_TRUE(f.process().connection.isConnected());
    EXPECT_EQ(box(), f.remoteRoot());
    EXPECT_EQ(f.remoteNames(), (std::vector<std::string>{"pub", "readme.txt"}));
    EXPECT_EQ(f.remoteSizes(), (std::vector<std::string>{"", "1.5"}));
    EXPECT_EQ(f.ui().远程文件框.iconIndex(0), 0);
    EXPECT_EQ(fileCount(), "文件数:2");
}

TEST_P(ConnectBrowse, WalksDirectoriesByDoubleClickBackEnterAndRefresh) {
    std::filesystem::create_directories(f.serverFolder() / "pub" / "x");
    makeFile(f.serverFolder() / "pub" / "a.txt", 3);
    makeFile(f.serverFolder() / "pub" / "x" / "b.txt", 4);
    f.openWindow();
    connect();
    auto& list = f.ui().远程文件框;

    // Selecting the row first matters: the double-click acts on the selected row.
    list.setSelected(list.findRow("pub", false, 0), true);  // double-click pub
    list.userDoubleClick();
    // The double-click lists on a worker, so the box and rows are only final after this wait.
    f.waitForWorkers();
    EXPECT_EQ(box(), f.remotePath("pub"));
    EXPECT_EQ(f.remoteNames(), (std::vector<std::string>{"x", "a.txt"}));
    EXPECT_TRUE(list.isEnabled());

    f.ui().FTP目录框.setText(f.remotePath("pub/x"));  // typed path and Enter
    f.ui().FTP目录框.userPressEnter();
    // Nothing is waited for after Enter, so the rows read here must already be in place when
    // userPressEnter returns.
    EXPECT_EQ(f.remoteNames(), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(fileCount(), "文件数:1");

    f.ui().反退钮.userClick();  // back
    // Back, like the double-click, needs the wait before its result can be checked.
    f.waitForWorkers();
    EXPECT_EQ(box(), f.remotePath("pub"));
    EXPECT_EQ(f.remoteNames(), (std::vector<std::string>{"x", "a.txt"}));
    EXPECT_TRUE(f.ui().反退钮.isEnabled());

    makeFile(f.serverFolder() / "pub" / "new.txt", 1);  // refresh sees the new file
    f.choose(f.named().菜单项_刷新远程);
    // Directories come first, so "x" leads; the files' order comes from the server, so the full
    // set is compared sorted.
    EXPECT_EQ(f.remoteNames().front(), "x");
    EXPECT_EQ(sorted(f.remoteNames()), (std::vector<std::string>{"a.txt", "new.txt", "x"}));
}

TEST_P(ConnectBrowse, TypedPathOutsideTheServerDirectoryReturnsToIt) {
    std::filesystem::create_directories(f.serverFolder() / "pub");
    std::filesystem::create_directories(f.serverFolder() / "other");
    f.openWindow();
    connect();
    f.ui().FTP目录框.setText(f.remotePath("pub"));
    f.ui().FTP目录框.userPressEnter();
    ASSERT_EQ(box(), f.remotePath("pub"));

    // A typed path that does not contain the server directory is refused, and the box goes back to
    // the last accepted path, "pub".
    f.ui().FTP目录框.setText("/elsewhere");  // does not contain the server's directory
    f.ui().FTP目录框.userPressEnter();
    EXPECT_EQ(box(), f.remotePath("pub"));
}

TEST_P(ConnectBrowse, RefusedDirectoryListsTheServersDirectoryInstead) {
    f.openWindow();
    connect();
    // The missing path is built under the root either way; when the root is "/", remotePath is
    // avoided and "/missing" is written directly.
    const std::string missing = f.remoteRoot() == "/" ? "/missing" : f.remotePath("missing");
    f.ui().FTP目录框.setText(missing);
    f.ui().FTP目录框.userPressEnter();
    // A directory the server refuses sends the box back to the root, and no message box is shown.
    EXPECT_EQ(box(), f.remoteRoot());
    EXPECT_EQ(f.dialogs().messageTexts(), std::vector<std::string>{});
}

TEST_P(ConnectBrowse, DisconnectEmptiesTheListAndRefreshConnectsAgain) {
    std::filesystem::create_directories(f.serverFolder() / "pub");
    f.openWindow();
    connect();
    f.choose(f.named().菜单项_断开);  // "断开(&D)"
    EXPECT_EQ(f.status(0), "已断开服务器");
    EXPECT_EQ(f.ui().window.caption(), "Lumaro");
    EXPECT_EQ(f.ui().远程文件框.rowCount(), 0);
    EXPECT_FALSE(f.process().connection.isConnected());
    // Disconnecting clears the rows and the caption but leaves the box text, which the refresh
    // below depends on.
    EXPECT_EQ(box(), f.remoteRoot());  // the box keeps its text

    f.choose(f.named().菜单项_断开);  // a second disconnect does nothing
    // Part 0 still reads the earlier text, so the second disconnect wrote nothing.
    EXPECT_EQ(f.status(0), "已断开服务器");

    // "刷新(&A)" first empties the box (no server to agree with), then the connect puts the
    // login directory into it.
    f.choose(f.named().菜单项_刷新远程);
    EXPECT_EQ(f.status(0), "连接服务器成功");
    // The box is the login directory "/" rather than the remote root set in SetUp.
    EXPECT_EQ(box(), "/");
    EXPECT_EQ(f.remoteNames(), std::vector<std::string>{"pub"});
}

TEST_P(ConnectBrowse, SavedBoxIsKeptWhenItHoldsTheLoginDirectory) {
    std::filesystem::create_directories(f.serverFolder() / "pub" / "incoming");
    makeFile(f.serverFolder() / "pub" / "incoming" / "in.txt", 1);
    f.writeSetting(app::settings_keys::kServerDirectory, f.remotePath("pub/incoming"));
    f.openWindow();
    // The saved directory is loaded into the box when the window opens, before any connect.
    EXPECT_EQ(box(), f.remotePath("pub/incoming"));  // shown before any connection
    connect();
    // The connect keeps the saved box because it contains the login directory "/", and lists it.
    EXPECT_EQ(box(), f.remotePath("pub/incoming"));
    EXPECT_EQ(f.remoteNames(), std::vector<std::string>{"in.txt"});
}

TEST_P(ConnectBrowse, FailedConnectWhileConnectedKeepsCaptionAndRows) {
    std::filesystem::create_directories(f.serverFolder() / "pub");
    f.openWindow();
    connect();
    f.writeSetting(kConnectionString, "other|127.0.0.1|1|u|p");  // nothing listens on port 1
    connect();
    // The failed connect must leave the earlier caption and rows untouched, while both the
    // connection object and the FTP session report not connected.
    EXPECT_EQ(f.status(0), "连接服务器失败！");
    EXPECT_EQ(f.ui().window.caption(), std::string("Lumaro——") + kServerName);
    EXPECT_EQ(f.remoteNames(), std::vector<std::string>{"pub"});
    EXPECT_FALSE(f.process().connection.isConnected());
    EXPECT_FALSE(f.process().ftp.isConnected());
}

TEST_P(ConnectBrowse, TwoConnectsAtOnceEndConsistent) {
    f.openWindow();
    for (int round = 0; round < 5; ++round) {
        // The menu item and toolbar button 0 both start a connect before either is waited for, so
        // two connects overlap. Each of five rounds must end connected, with the session's current
        // directory equal to the box.
        f.choose(f.named().菜单项_连接);
        f.ui().工具条1.userClick(0);
        f.waitForWorkers();
        ASSERT_EQ(f.status(0), "连接服务器成功") << round;
        ASSERT_TRUE(f.process().connection.isConnected()) << round;
        ASSERT_EQ(f.process().ftp.getCurrentDirectory(), box()) << round;
    }
}

TEST_P(ConnectBrowse, OverlappingListingsNeverMixRows) {
    for (const char* dir : {"a", "b"}) {
        std::filesystem::create_directories(f.serverFolder() / dir);
    }
    for (int i = 0; i < 3; ++i) {
        makeFile(f.serverFolder() / "a" / ("a" + std::to_string(i) + ".txt"), 1);
    }
    for (int i = 0; i < 5; ++i) {
        makeFile(f.serverFolder() / "b" / ("b" + std::to_string(i) + ".txt"), 1);
    }
    f.openWindow();
    connect();
    // Reading the names from disk gives the exact set a listing of "a" (3 files) or "b" (5 files)
    // must show.
    const std::vector<std::string> inA = namesOnDisk(f.serverFolder() / "a");
    const std::vector<std::string> inB = namesOnDisk(f.serverFolder() / "b");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            // The box is set to b, a, b, a, and a listing is started after each change, so four
            // listings run at once against a moving box.
            f.ui().FTP目录框.setText(f.remotePath(i % 2 ? "a" : "b"));
            f.process().workers.start([&] { f.process().remote.listRemoteDirectory(); });
        }
        f.waitForWorkers();
        const std::vector<std::string> shown = sorted(f.remoteNames());
        // The shown rows must be exactly one directory's names, never a mix of both, and the file
        // count must match the rows shown.
        EXPECT_TRUE(shown == inA || shown == inB) << round;
        EXPECT_EQ(fileCount(), "文件数:" + std::to_string(shown.size())) << round;
    }
}

TEST_P(ConnectBrowse, SizesOfManyGigabytesShowTheirTrueValue) {
    makeFile(f.serverFolder() / "big.iso", 5368709120ULL, true);
    makeFile(f.serverFolder() / "edge.bin", 2147483648ULL, true);
    f.openWindow();
    connect();
    EXPECT_EQ(f.remoteNames(), (std::vector<std::string>{"big.iso", "edge.bin"}));
    // Kilobytes of sizes above 2^32 bytes: 5368709120/1024 = 5242880 and 2147483648/1024 =
    // 2097152.
    EXPECT_EQ(f.remoteSizes(), (std::vector<std::string>{"5242880", "2097152"}));
}

// A remote name is judged by the local entry of that name in the process's current directory,
// when there is one: a local directory "notes.txt" makes the remote file of that name a
// directory row, as the rule has always done.
TEST_P(ConnectBrowse, LocalEntriesOfTheCurrentDirectoryDecideAsTheRuleSays) {
    makeFile(f.serverFolder() / "notes.txt", 10);
    makeFile(f.serverFolder() / "plain.txt", 10);
    std::filesystem::create_directories(f.localFolder() / "notes.txt");
    const auto before = std::filesystem::current_path();
    // The working directory is switched before connecting, because the listing made during the
    // connect is what consults the local entries.
    std::filesystem::current_path(f.localFolder());
    f.openWindow();
    connect();
    // The working directory is restored right after the connect, so the change does not outlive
    // this test's listing.
    std::filesystem::current_path(before);
    EXPECT_EQ(f.remoteNames(), (std::vector<std::string>{"notes.txt", "plain.txt"}));
    // notes.txt becomes a directory row, with an empty size and icon 0. plain.txt, at 10/1024 =
    // 0.00977, shows as "0.01".
    EXPECT_EQ(f.remoteSizes(), (std::vector<std::string>{"", "0.01"}));
    EXPECT_EQ(f.ui().远程文件框.iconIndex(0), 0);
    EXPECT_EQ(f.ui().远程文件框.iconIndex(1), 7);
}

// The test names come from serverKindName, so each instance is named after its server kind.
INSTANTIATE_TEST_SUITE_P(Servers, ConnectBrowse,
                         ::testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return serverKindName(info.param); });

// Connects that never reach a server.
class ConnectFailures : public ::testing::Test {
protected:
    // No server is started, so every connect attempt here fails or never starts.
    SystemFixture f;
};

// Each connect that fails logs one line saying why; one that never starts logs nothing.
TEST_F(ConnectFailures, StoredValuesThatNameNoServer) {
    // messages are the dialog texts expected, status0 is status part 0 afterwards, and logged is
    // the set of log lines expected.
    struct Case {
        const char* stored;
        std::vector<std::string> messages;
        std::string status0;
        std::vector<std::string> logged;
    };
    // The rows cover an empty value, which shows a dialog but logs nothing, and a four-piece
    // value, which does nothing at all. An out-of-range port logs the invalid-port line. A closed
    // port and an unresolvable host each log their own reason.
    const Case cases[] = {
        {"", {"请设定要连接的FTP服务器"}, "", {}},
        {"a|b|21|c", {}, "", {}},  // four pieces: nothing at all
        {"x|127.0.0.1|99999|u|p",  // no wrap-around to port 34463
         {},
         "连接服务器失败！",
         {"连接服务器失败：端口无效"}},
        {"x|127.0.0.1|1|u|p", {}, "连接服务器失败！", {"连接服务器失败：连接被拒绝"}},
        {"x|no-such-host.invalid|21|u|p", {}, "连接服务器失败！", {"连接服务器失败：找不到主机"}},
    };
    f.openWindow();
    for (const Case& c : cases) {
        f.writeSetting(kConnectionString, c.stored);
        // Each row starts from no dialogs, an empty part 0 and an empty log, so every expectation
        // sees only what its own connect did.
        f.dialogs().clearShown();
        f.ui().状态条1.setPartText(0, "");
        f.process().log.clear();
        f.choose(f.named().菜单项_连接);
        f.waitForWorkers();
        EXPECT_EQ(f.dialogs().messageTexts(), c.messages) << c.stored;
        EXPECT_EQ(f.status(0), c.status0) << c.stored;
        EXPECT_EQ(f.user().logLines(), c.logged) << c.stored;
        EXPECT_EQ(f.ui().window.caption(), "Lumaro") << c.stored;
        EXPECT_FALSE(f.process().connection.isConnected()) << c.stored;
    }
}

// A wrong password: the status bar says the connect failed, the log says why in the server's
// own words (its 530 reply), once.
TEST_F(ConnectFailures, AWrongPasswordIsLoggedInTheServersWords) {
    std::string error;
    ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error)) << error;  // vsftpd takes any
    // The user is the server's real one and only the password is wrong, so the reply is the login
    // refusal with code 530.
    test::storeServer(f.programFolder().string(), kServerName, f.serverProcess().port(),
                      f.serverProcess().user(), "wrong-password");
    f.openWindow();
    f.process().log.clear();
    f.choose(f.named().菜单项_连接);
    f.waitForWorkers();
    EXPECT_EQ(f.status(0), "连接服务器失败！");
    const std::vector<std::string> lines = f.user().logLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "连接服务器失败：530 ";
    // Only the prefix is fixed; the text after the 530 varies from server to server, so the test
    // only requires that some text follows it.
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << lines[0];
    EXPECT_GT(lines[0].size(), prefix.size()) << "the server's text follows its code";
}

TEST_F(ConnectFailures, DoubleClickWithNoServerShowsBothMessagesAndStaysDisabled) {
    f.openWindow();
    f.ui().远程文件框.addRow("pub", 0);
    f.ui().远程文件框.setSelected(0, true);
    // No connection string is stored, so the double-click's connect cannot start.
    f.ui().远程文件框.userDoubleClick();
    f.waitForWorkers();
    EXPECT_EQ(f.dialogs().messageTexts(),
              (std::vector<std::string>{"请设定要连接的FTP服务器", "连接服务器失败!"}));
    // The list stays disabled after the failure, and the row added beforehand is not cleared.
    EXPECT_FALSE(f.ui().远程文件框.isEnabled());
    EXPECT_EQ(f.ui().远程文件框.rowCount(), 1);
}

TEST_F(ConnectFailures, DisconnectDoesNothingUnlessConnected) {
    f.openWindow();
    // The status text and caption are preset to values that a disconnect would overwrite, so any
    // write would show.
    f.ui().状态条1.setPartText(0, "连接服务器失败！");
    f.ui().window.setCaption("Lumaro——x");
    f.choose(f.named().菜单项_断开);
    // Toolbar button 1 is the disconnect item, so both ways of disconnecting are tried while not
    // connected.
    f.ui().工具条1.userClick(1);
    EXPECT_EQ(f.status(0), "连接服务器失败！");
    EXPECT_EQ(f.ui().window.caption(), "Lumaro——x");
}

}  // namespace
}  // namespace lumaro::test
