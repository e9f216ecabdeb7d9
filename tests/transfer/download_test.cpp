// The download engine through the whole system: the headless window, tracked workers and a
// real server (pyftpdlib, vsftpd, pure-ftpd and ProFTPD) on loopback, with real local
// folders. Every file that arrives is compared byte for byte with the server's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/status_parts.h"
#include "platform/filesystem/native_path.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;

class Download : public ServerTransferTest {
protected:
    void open() {
        ServerTransferTest::open();
        f.ui().消息框.setText("");  // the start-up line; downloads never empty the log
    }
    void select(const Texts& rows) {
        ASSERT_TRUE(selectOnly(f.ui().远程文件框, rows)) << "rows missing in the remote pane";
    }
    // Puts a file on the server with content of its own, under the name the server sends:
    // UTF-8 for the servers that announce UTF8 (pyftpdlib, pure-ftpd, ProFTPD), the GBK bytes
    // themselves for vsftpd without UTF-8.
    void serve(const std::string& name, std::uint64_t size) {
        makeFile(
            f.serverFolder() / (GetParam() == ServerKind::Vsftpd ? fs::path(name) : native(name)),
            size);
    }
    fs::path served(const std::string& relative) { return onServer(f, relative); }
    fs::path mine(const std::string& relative) { return local / native(relative); }
    void expectArrived(const std::string& name, const fs::path& folder) {
        EXPECT_TRUE(sameBytes(served(name), folder / native(name))) << name;
    }
};

TEST_P(Download, SelectionGoesIntoTheLocalFolder) {
    const Texts files = {"a.txt", "中文 名.txt", "it's \"q\".txt", "zero.txt"};
    for (const std::string& name : files) {
        serve(name, name == "zero.txt" ? 0 : 5000);
    }
    fs::create_directories(served("sub"));  // a dot-less directory
    open();
    Texts rows = files;
    rows.push_back("sub");
    select(rows);

    f.ui().下载钮.userClick();
    EXPECT_EQ(f.ui().下载钮.caption(), "停止");
    f.waitForWorkers();

    for (const std::string& name : files) {
        expectArrived(name, local);
    }
    EXPECT_FALSE(fs::exists(mine("sub")));
    EXPECT_EQ(sorted(f.user().logLines()),
              sorted({"a.txt    下载成功", "中文 名.txt    下载成功", "it's \"q\".txt    下载成功",
                      "zero.txt    下载成功"}));
    EXPECT_EQ(sorted(f.localNames()), sorted(files));
    EXPECT_EQ(f.status(app::kOperationPart), "下载完毕");
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数：4   失败个数：1");
    EXPECT_TRUE(contains(f.user().statusHistory(app::kCountsPart), "已下载：4个"));
    EXPECT_TRUE(
        contains(f.user().statusHistory(app::kOperationPart), "正在下载：a.txt  大小：4.883KB"));
    EXPECT_EQ(f.ui().下载钮.caption(), "下载");
    // Each success stops the poll and empties the bar.
    EXPECT_EQ(f.ui().时钟1.period(), 0);
    EXPECT_EQ(f.ui().进度条1.position(), 0);
    EXPECT_EQ(temporaryFilesBelow(local), Texts{});
}

TEST_P(Download, ExistingLocalFileIsReplacedAndListedOnce) {
    serve("a.txt", 3000);
    writeFile(mine("a.txt"), "old");
    open();
    ASSERT_EQ(f.localNames(), Texts{"a.txt"});
    select({"a.txt"});

    SystemFixture::choose(f.named().菜单项_下载);  // "下载(&X)"
    f.waitForWorkers();

    expectArrived("a.txt", local);
    EXPECT_EQ(f.localNames(), Texts{"a.txt"});
    EXPECT_EQ(f.user().logLines(), Texts{"a.txt    下载成功"});
}

TEST_P(Download, SaveAsIntoAChosenFolderEvenOneEndingInASeparator) {
    serve("a.txt", 1500);
    serve("b.txt", 2500);
    const fs::path chosen = f.localFolder() / "chosen";
    fs::create_directories(chosen);
    open();
    select({"a.txt", "b.txt"});

    // A root-like choice that already ends with its separator gets one more: the path still
    // names a file in that folder.
    const std::string target = filesystem::fromNativeName(chosen.string()) + "/";
    f.dialogs().queueFolder(target);
    f.user().choose(f.named().菜单项_另存为);

    expectArrived("a.txt", chosen);
    expectArrived("b.txt", chosen);
    const auto& list = f.ui().远程文件框;
    EXPECT_EQ(f.process().progress.downloadTargetPath(),
              target + "/" + list.cellText(list.selectedRows().back(), 0));
    EXPECT_EQ(f.dialogs().shown().back().caption, "选择文件保存目录");
    EXPECT_EQ(treeOf(local), Texts{});  // nothing in the current local folder
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数：2   失败个数：0");

    f.dialogs().queueFolder(std::nullopt);  // cancelled: nothing happens
    f.ui().消息框.setText("");
    f.user().choose(f.named().菜单项_另存为);
    EXPECT_EQ(f.ui().消息框.text(), "");
    EXPECT_EQ(f.ui().下载钮.caption(), "下载");
}

TEST_P(Download, NothingSelectedShowsItsMessage) {
    serve("a.txt", 10);
    open();
    f.ui().远程文件框.clearSelection();
    for (const auto& start :
         std::vector<std::function<void()>>{[&] { f.ui().下载钮.userClick(); },
                                            [&] { SystemFixture::choose(f.named().菜单项_下载); },
                                            [&] { SystemFixture::choose(f.named().菜单项_另存为); },
                                            [&] { f.ui().工具条1.userClick(4); }}) {
        f.dialogs().clearShown();
        start();
        f.waitForWorkers();
        EXPECT_EQ(f.dialogs().messageTexts(), Texts{"请选择要下载的文件"});
        EXPECT_EQ(f.ui().下载钮.caption(), "下载");
    }
    EXPECT_EQ(treeOf(local), Texts{});
}

TEST_P(Download, ToolbarButtonDownloadsTheSelection) {
    serve("t.txt", 700);
    open();
    select({"t.txt"});
    f.ui().工具条1.userClick(4);
    f.waitForWorkers();
    expectArrived("t.txt", local);
    EXPECT_EQ(f.ui().下载钮.caption(), "下载");
}

TEST_P(Download, DownloadAllTakesTheFilesAndCountsTheDirectoriesAsFailed) {
    for (const char* name : {"one.txt", "two.bin", "three.dat"}) {
        serve(name, 1234);
    }
    fs::create_directories(served("docs"));
    fs::create_directories(served("more"));
    open();
    f.ui().远程文件框.clearSelection();

    f.user().choose(f.named().菜单项_全部下载);

    for (const char* name : {"one.txt", "two.bin", "three.dat"}) {
        expectArrived(name, local);
    }
    EXPECT_EQ(f.user().logLines().size(), 3u);  // nothing logged for the directories
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数:3失败个数:2");
    EXPECT_TRUE(contains(f.user().statusHistory(app::kCountsPart), "已下个数：3"));
    EXPECT_EQ(f.status(app::kOperationPart), "下载完毕");
    EXPECT_EQ(f.ui().下载钮.caption(), "下载");  // untouched
}

TEST_P(Download, NameWithoutADotIsTakenForAFolder) {
    serve("README", 50);
    open();
    ASSERT_EQ(f.remoteNames(), Texts{"README"});
    EXPECT_EQ(f.remoteSizes(), Texts{""});
    select({"README"});
    f.ui().下载钮.userClick();
    f.waitForWorkers();
    EXPECT_FALSE(fs::exists(mine("README")));
    // Not downloaded and not logged by the download; the summary names it once.
    EXPECT_EQ(f.user().logLines(), Texts{"README    下载失败"});
    EXPECT_EQ(f.status(app::kOperationPart), "下载失败 ");
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数：0   失败个数：1");
}

TEST_P(Download, EveryEntryFailsAndTheLocalFilesOfThoseNamesStay) {
    serve("a.txt", 100);
    serve("b.txt", 100);
    writeFile(mine("b.txt"), "precious");
    open();
    select({"a.txt", "b.txt"});
    fs::remove(served("a.txt"));  // gone after the listing: RETR 550
    fs::remove(served("b.txt"));

    f.ui().下载钮.userClick();
    f.waitForWorkers();

    // One line per entry in list order, and the summary's line naming the last one again.
    const Texts rows = f.remoteNames();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(f.user().logLines(), (Texts{rows[0] + "    下载失败", rows[1] + "    下载失败",
                                          rows[1] + "    下载失败"}));
    EXPECT_EQ(f.status(app::kOperationPart), "下载失败 ");
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数：0   失败个数：2");
    EXPECT_EQ(readFile(mine("b.txt")), "precious");
    EXPECT_FALSE(fs::exists(mine("a.txt")));
    EXPECT_EQ(temporaryFilesBelow(local), Texts{});
    // A failed run leaves the poll stopped and the bar at 0, not standing on its last file.
    EXPECT_EQ(f.ui().时钟1.period(), 0);
    EXPECT_EQ(f.ui().进度条1.position(), 0);
}

TEST_P(Download, DoubleClickDownloadsAFileAndOpensIt) {
    serve("doc.txt", 4096);
    fs::create_directories(served("dir"));
    open();

    select({"doc.txt"});
    f.ui().远程文件框.userDoubleClick();
    f.waitForWorkers();
    expectArrived("doc.txt", local);
    EXPECT_EQ(f.openedPaths(), Texts{filesystem::fromNativeName(mine("doc.txt").string())});
    EXPECT_EQ(f.status(app::kOperationPart), "下载完毕 ");
    EXPECT_EQ(f.localNames(), Texts{"doc.txt"});

    // A file that is gone: two lines, nothing opened.
    fs::remove(served("doc.txt"));
    fs::remove(mine("doc.txt"));
    f.ui().远程文件框.userDoubleClick();
    f.waitForWorkers();
    EXPECT_EQ(f.user().logLines(),
              (Texts{"doc.txt    下载成功", "doc.txt    下载失败", "doc.txt   下载失败！"}));
    EXPECT_EQ(f.status(app::kOperationPart), "下载失败");
    EXPECT_EQ(f.openedPaths().size(), 1u);
    EXPECT_FALSE(fs::exists(mine("doc.txt")));

    // A directory is the remote browser's: entered, nothing downloaded.
    select({"dir"});
    f.ui().远程文件框.userDoubleClick();
    f.waitForWorkers();
    EXPECT_EQ(f.ui().FTP目录框.text(), f.remotePath("dir"));
    EXPECT_EQ(f.user().logLines().size(), 3u);
}

TEST_P(Download, UnreadableFileOnTheServerIsRefused) {
    if (GetParam() == ServerKind::Pyftpdlib && ::geteuid() == 0) {
        GTEST_SKIP() << "pyftpdlib started by root reads every file";
    }
    serve("locked.txt", 100);
    serve("open.txt", 100);
    ::chmod(served("locked.txt").c_str(), 0);
    open();
    select({"locked.txt", "open.txt"});
    f.ui().下载钮.userClick();
    f.waitForWorkers();
    EXPECT_EQ(f.user().logLines(), (Texts{"locked.txt    下载失败", "open.txt    下载成功"}));
    EXPECT_FALSE(fs::exists(mine("locked.txt")));
    EXPECT_EQ(f.status(app::kCountsPart), "下载个数：1   失败个数：1");
    expectArrived("open.txt", local);
    EXPECT_EQ(temporaryFilesBelow(local), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Servers, Download,
                         ::testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return serverKindName(info.param); });

}  // namespace
}  // namespace lumaro::test
