// A remote folder holding a UTF-8 and a GBK name side by side, through the whole system: the
// remote pane shows both names as their text, each downloads by its row, and the local pane
// and the log show the very same texts. vsftpd with its default settings announces no UTF8;
// pyftpdlib announces it and is started so that it serves GBK names as their bytes.
// Names held twice, in both encodings, show apart and each row acts on its own entry.
#include <gtest/gtest.h>

#include "platform/text/encoding.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;

class MixedNamesPanes : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        if (const std::string why = serverKindUnavailable(GetParam()); !why.empty()) {
            GTEST_SKIP() << why;
        }
        std::string error;
        ServerOptions options;
        options.rawNames = true;
        ASSERT_TRUE(f.startServer(GetParam(), error, options)) << error;
        f.storeConnectionString();
        fs::create_directories(local);
    }

    SystemFixture f;
    fs::path local = f.localFolder() / "here";
};

TEST_P(MixedNamesPanes, BothKindsShowAsTheirTextAndDownloadByTheirRows) {
    const fs::path m = f.serverFolder() / "m";
    fs::create_directories(m / text::toUtf8("子目录"));
    test::writeFile(m / text::toUtf8("数据.bin"), "utf-8 data");
    test::writeFile(m / "报告.txt", "gbk report");  // a GB18030 literal: the GBK bytes
    f.handToServer(m);
    f.openWindow();
    f.user().showLocalFolder(local);
    connectToServer(f);
    f.ui().FTP目录框.setText(f.remotePath("m"));
    f.ui().FTP目录框.userPressEnter();
    f.waitForWorkers();
    EXPECT_EQ(sorted(f.remoteNames()), sorted({"子目录", "数据.bin", "报告.txt"}));

    f.ui().消息框.setText("");
    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"数据.bin", "报告.txt"}));
    f.ui().下载钮.userClick();
    f.waitForWorkers();
    EXPECT_EQ(test::readFile(local / text::toUtf8("数据.bin")), "utf-8 data");
    EXPECT_EQ(test::readFile(local / text::toUtf8("报告.txt")), "gbk report");
    EXPECT_EQ(sorted(f.user().logLines()),
              sorted({"数据.bin    下载成功", "报告.txt    下载成功"}));
    f.choose(f.named().菜单项_刷新本地);
    EXPECT_EQ(sorted(f.localNames()), sorted({"数据.bin", "报告.txt"}));
}

// One file name and one directory name each held twice, in GBK and in UTF-8 bytes, as two
// clients of different encodings leave them: the rows read apart (the UTF-8 ones with their
// bytes written out), and every command on a row acts on its own entry: 下载, 全部下载,
// entering the directory, deleting the file, deleting the tree.
TEST_P(MixedNamesPanes, NamesThatReadAlikeShowApartAndEachRowActsOnItsOwnEntry) {
    const std::string gbkContent = "GBK bytes, 18 long";
    const std::string utf8Content = "UTF-8 bytes: thirty-nine bytes of text.";
    const std::string utf8File = "中文 [%E4%B8%AD%E6%96%87].txt";
    const std::string utf8Dir = "子目录 [%E5%AD%90%E7%9B%AE%E5%BD%95]";
    const fs::path m = f.serverFolder() / "m";
    fs::create_directories(m / "子目录");
    fs::create_directories(m / text::toUtf8("子目录"));
    test::writeFile(m / "中文.txt", gbkContent);  // a GB18030 literal: the GBK bytes
    test::writeFile(m / text::toUtf8("中文.txt"), utf8Content);
    test::writeFile(m / "子目录" / "a.txt", "in the GBK directory");
    test::writeFile(m / text::toUtf8("子目录") / "b.txt", "in the UTF-8 directory");
    test::writeFile(m / text::toUtf8("子目录.log"), "log");  // most names here are UTF-8
    test::writeFile(m / text::toUtf8("子目录.bak"), "bak");
    f.handToServer(m);
    f.openWindow();
    f.user().showLocalFolder(local);
    connectToServer(f);
    f.user().showRemoteDirectory(f.remotePath("m"));
    EXPECT_EQ(sorted(f.remoteNames()),
              sorted({"子目录", utf8Dir, "中文.txt", utf8File, "子目录.log", "子目录.bak"}));

    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"中文.txt", utf8File}));
    f.ui().下载钮.userClick();
    f.waitForWorkers();
    EXPECT_EQ(test::readFile(local / text::toUtf8("中文.txt")), gbkContent);
    EXPECT_EQ(test::readFile(local / text::toUtf8(utf8File)), utf8Content);

    const fs::path all = f.localFolder() / "all";
    fs::create_directories(all);
    f.user().showLocalFolder(all);
    f.user().choose(f.named().菜单项_全部下载);
    EXPECT_EQ(test::readFile(all / text::toUtf8("中文.txt")), gbkContent);
    EXPECT_EQ(test::readFile(all / text::toUtf8(utf8File)), utf8Content);

    f.ui().消息框.setText("");
    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {"中文.txt"}));
    f.user().choose(f.named().菜单项_删除文件或目录);
    EXPECT_EQ(f.user().logLines(), Texts{"删除“中文.txt”成功"});
    EXPECT_FALSE(fs::exists(m / "中文.txt"));
    EXPECT_EQ(test::readFile(m / text::toUtf8("中文.txt")), utf8Content);

    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {utf8Dir}));
    f.user().choose(f.named().菜单项_删除文件或目录);
    EXPECT_FALSE(fs::exists(m / text::toUtf8("子目录")));
    EXPECT_EQ(test::readFile(m / "子目录" / "a.txt"), "in the GBK directory");
    EXPECT_EQ(sorted(f.remoteNames()), sorted({"子目录", utf8File, "子目录.log", "子目录.bak"}));
}

// A double-click on a directory whose name reads like another's enters that very directory.
TEST_P(MixedNamesPanes, ADoubleClickEntersTheDirectoryOfItsRow) {
    const std::string utf8Dir = "子目录 [%E5%AD%90%E7%9B%AE%E5%BD%95]";
    const fs::path m = f.serverFolder() / "m";
    fs::create_directories(m / "子目录");
    fs::create_directories(m / text::toUtf8("子目录"));
    test::writeFile(m / "子目录" / "a.txt", "in the GBK directory");
    test::writeFile(m / text::toUtf8("子目录") / "b.txt", "in the UTF-8 directory");
    test::writeFile(m / text::toUtf8("子目录.log"), "log");
    f.handToServer(m);
    f.openWindow();
    connectToServer(f);
    f.user().showRemoteDirectory(f.remotePath("m"));
    ASSERT_TRUE(selectOnly(f.ui().远程文件框, {utf8Dir}));
    f.ui().远程文件框.userDoubleClick();
    f.waitForWorkers();
    EXPECT_EQ(f.ui().FTP目录框.text(), f.remotePath("m/" + utf8Dir));
    EXPECT_EQ(f.remoteNames(), Texts{"b.txt"});
}

INSTANTIATE_TEST_SUITE_P(Servers, MixedNamesPanes,
                         ::testing::Values(ServerKind::Vsftpd, ServerKind::Pyftpdlib,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return std::string(serverKindName(info.param)); });

}  // namespace
}  // namespace lumaro::test
