// Deleting web folders that hold files whose names start with "." (".htaccess"): vsftpd leaves
// such files out of a plain LIST, so the folder seemed empty and its removal failed. Through
// the whole system against real servers.
#include <gtest/gtest.h>

#include "app/status_parts.h"
#include "remote_ops/remote_ops_scene.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;

// Each instance runs against one server kind and skips when that server is unavailable; each test
// fills an empty work/ itself.
class RemoteDeleteDotFiles : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        if (const std::string why = serverKindUnavailable(GetParam()); !why.empty()) {
            GTEST_SKIP() << why;
        }
        std::string error;
        ASSERT_TRUE(s.startServer(GetParam(), error)) << error;
        work = s.f.serverFolder() / "work";
        fs::create_directories(work);
    }

    RemoteOpsScene s;
    fs::path work;
};

TEST_P(RemoteDeleteDotFiles, FoldersHoldingHiddenFilesGoWhole) {
    // "site" mixes dot files with an ordinary file, and css holds only the empty ".keep"; a
    // listing that left out dot names would show css as empty.
    fs::create_directories(work / "site" / "css");
    makeFile(work / "site" / ".htaccess", 20);
    makeFile(work / "site" / "index.html", 30);
    makeFile(work / "site" / "css" / ".keep", 0);
    // "only-dot" holds nothing but dot-named entries, so it would seem empty altogether.
    fs::create_directories(work / "only-dot" / ".well-known");
    makeFile(work / "only-dot" / ".htaccess", 20);
    makeFile(work / "only-dot" / ".well-known" / "security.txt", 5);
    makeFile(work / "stays.txt", 1);
    s.f.handToServer(work);
    s.connectAndShow(s.f.remotePath("work"));

    // Both folders are selected and go in one delete.
    ASSERT_TRUE(s.f.user().select(s.f.named().远程文件框, {"site", "only-dot"}));
    s.f.user().choose(s.f.named().菜单项_删除文件或目录);

    EXPECT_FALSE(fs::exists(work / "site"));
    EXPECT_FALSE(fs::exists(work / "only-dot"));
    EXPECT_TRUE(fs::exists(work / "stays.txt"));
    const std::vector<std::string> lines = s.f.user().logLines();
    // No log line may report a failure ("失败"), so every file and directory in both trees was
    // removed.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("失败"), std::string::npos) << line;
    }
    // After the delete only stays.txt remains in the list.
    EXPECT_EQ(s.f.remoteNames(), std::vector<std::string>{"stays.txt"});
}

INSTANTIATE_TEST_SUITE_P(Servers, RemoteDeleteDotFiles,
                         ::testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return serverKindName(info.param); });

}  // namespace
}  // namespace lumaro::test
