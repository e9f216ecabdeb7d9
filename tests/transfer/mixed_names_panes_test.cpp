// A remote folder holding a UTF-8 and a GBK name side by side, through the whole system: the
// remote pane shows both names as their text, each downloads by its row, and the local pane
// and the log show the very same texts. vsftpd with its default settings announces no UTF8;
// pyftpdlib announces it and is started so that it serves GBK names as their bytes.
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

INSTANTIATE_TEST_SUITE_P(Servers, MixedNamesPanes,
                         ::testing::Values(ServerKind::Vsftpd, ServerKind::Pyftpdlib,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return std::string(serverKindName(info.param)); });

}  // namespace
}  // namespace lumaro::test
