// An upload over folders that cannot be read: each such folder is a failure in the log and in
// the counts, never skipped in silence while the run reports that all went well. The run's
// worker reads files as an ordinary user, so the folders stay unreadable even for root.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/status_parts.h"
#include "transfer/transfer_scene.h"

namespace lumaro::test {
namespace {

using Texts = std::vector<std::string>;

class UnreadableFolderUpload : public ServerTransferTest {
protected:
    fs::path mine(const std::string& relative) { return local / native(relative); }
};

TEST_P(UnreadableFolderUpload, IsLoggedAndCountedAsAFailure) {
    fs::create_directories(mine("site/locked/deeper"));
    fs::create_directories(mine("site/open"));
    fs::create_directories(mine("closed"));
    makeFile(mine("site/a.txt"), 10);
    makeFile(mine("site/locked/in.txt"), 11);
    makeFile(mine("site/locked/deeper/far.txt"), 12);
    makeFile(mine("site/open/b.txt"), 13);
    makeFile(mine("closed/c.txt"), 14);
    ASSERT_EQ(::chmod(mine("site/locked").c_str(), 0), 0);
    ASSERT_EQ(::chmod(mine("closed").c_str(), 0), 0);
    open();
    ASSERT_TRUE(f.user().select(f.ui().上传文件框, {"site", "closed"}));
    {
        UnprivilegedFiles asUser;  // the run's worker reads the disk as an ordinary user
        f.ui().上传钮.userClick();
    }
    f.waitForWorkers();
    ::chmod(mine("site/locked").c_str(), 0755);
    ::chmod(mine("closed").c_str(), 0755);

    EXPECT_EQ(sorted(f.user().logLines()), sorted({"a.txt”    上传成功", "b.txt”    上传成功",
                                                   "locked    上传失败", "closed    上传失败"}));
    EXPECT_TRUE(sameBytes(mine("site/a.txt"), onServer(f, "site/a.txt")));
    EXPECT_TRUE(sameBytes(mine("site/open/b.txt"), onServer(f, "site/open/b.txt")));
    EXPECT_FALSE(fs::exists(onServer(f, "site/locked/in.txt")));
    EXPECT_EQ(f.status(app::kOperationPart), "上传完毕!");
    EXPECT_EQ(f.status(app::kCountsPart), "上传数：2  失败数：2");
}

// Nothing readable at all: the run ends as a failed one.
TEST_P(UnreadableFolderUpload, OnlyUnreadableFoldersEndAsAFailedRun) {
    fs::create_directories(mine("closed"));
    makeFile(mine("closed/c.txt"), 14);
    ASSERT_EQ(::chmod(mine("closed").c_str(), 0), 0);
    open();
    ASSERT_TRUE(f.user().select(f.ui().上传文件框, {"closed"}));
    {
        UnprivilegedFiles asUser;
        f.ui().上传钮.userClick();
    }
    f.waitForWorkers();
    ::chmod(mine("closed").c_str(), 0755);

    EXPECT_EQ(f.user().logLines(), Texts{"closed    上传失败"});
    EXPECT_EQ(f.status(app::kOperationPart), "上传失败");
}

INSTANTIATE_TEST_SUITE_P(Servers, UnreadableFolderUpload,
                         ::testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd),
                         [](const auto& info) { return serverKindName(info.param); });

}  // namespace
}  // namespace lumaro::test
