// "删除文件或目录(&S)" through the whole system against real servers (pyftpdlib, vsftpd,
// pure-ftpd and ProFTPD): files and whole trees, the order of the deletions and their log
// lines, the busy marker, names that look like wildcards, refusals by the server, and links on
// the server.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/status_parts.h"
#include "remote_ops/remote_ops_scene.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;

class RemoteDelete : public ::testing::TestWithParam<ServerKind> {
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

    // Hands the tree to the server, connects and shows work/.
    void showWork() {
        s.f.handToServer(work);
        s.connectAndShow(s.f.remotePath("work"));
    }
    void deleteSelected(const std::vector<std::string>& captions) {
        s.f.user().select(s.f.ui().远程文件框, captions);
        s.f.user().choose(s.f.named().菜单项_删除文件或目录);
    }
    std::string remote(const std::string& relative) { return s.f.remotePath("work/" + relative); }

    RemoteOpsScene s;
    fs::path work;
};

TEST_P(RemoteDelete, ASelectedFileFromAFreshLog) {
    makeFile(work / "x.txt", 1);
    makeFile(work / "y.txt", 1);
    showWork();
    s.f.ui().消息框.setText("earlier text\r\n");
    s.f.ui().状态条1.setPartText(app::kCountsPart, "counts");

    deleteSelected({"x.txt"});
    EXPECT_EQ(s.f.user().logLines(), std::vector<std::string>{"删除“x.txt”成功"});
    EXPECT_EQ(s.f.remoteNames(), std::vector<std::string>{"y.txt"});
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：1个");
    EXPECT_EQ(s.f.status(app::kCountsPart), "");
    EXPECT_FALSE(fs::exists(work / "x.txt"));
    EXPECT_TRUE(fs::exists(work / "y.txt"));
}

TEST_P(RemoteDelete, RowsGoFromTheHighestIndexDown) {
    for (int i = 0; i < 8; ++i) {
        makeFile(work / ("f" + std::to_string(i) + ".txt"), 1);
    }
    showWork();
    const std::vector<std::string> shown = s.f.remoteNames();
    ASSERT_EQ(shown.size(), 8u);
    deleteSelected({shown[1], shown[4], shown[6]});
    EXPECT_EQ(s.f.user().logLines(),
              (std::vector<std::string>{"删除“" + shown[6] + "”成功", "删除“" + shown[4] + "”成功",
                                        "删除“" + shown[1] + "”成功"}));
    EXPECT_EQ(s.f.remoteNames(),
              (std::vector<std::string>{shown[0], shown[2], shown[3], shown[5], shown[7]}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：3个");
}

// d holds f.txt and s, s holds g.txt: collected d, d/s, d/f.txt, d/s/g.txt; deleted backwards.
TEST_P(RemoteDelete, ATreeGoesInTheReverseOfItsCollectionOrder) {
    fs::create_directories(work / "d" / "s");
    makeFile(work / "d" / "f.txt", 1);
    makeFile(work / "d" / "s" / "g.txt", 1);
    fs::create_directories(work / "e");  // empty
    showWork();
    const bool eFirst = rowOf(s.f.ui().远程文件框, "e") >
                        rowOf(s.f.ui().远程文件框, "d");  // the higher row goes first
    deleteSelected({"d", "e"});
    std::vector<std::string> expected = {
        "删除“" + remote("d/s/g.txt") + "”文件成功", "删除“" + remote("d/f.txt") + "”文件成功",
        "删除“" + remote("d/s") + "”目录成功", "删除“" + remote("d") + "”目录成功"};
    const std::string eLine = "删除“" + remote("e") + "”目录成功";
    expected.insert(eFirst ? expected.begin() : expected.end(), eLine);
    EXPECT_EQ(s.f.user().logLines(), expected);
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：5个");
    EXPECT_EQ(s.f.remoteNames(), std::vector<std::string>{});
    EXPECT_EQ(namesOnDisk(work), std::vector<std::string>{});
}

// old.bak is a file by the name rule: its deletion as a file fails and its contents stay.
// Below a dotted parent, a path such as a.b/c counts as a file too.
TEST_P(RemoteDelete, DottedDirectoriesCountAsFiles) {
    fs::create_directories(work / "old.bak");
    makeFile(work / "old.bak" / "in.txt", 1);
    fs::create_directories(work / "a.b" / "c");
    makeFile(work / "a.b" / "c" / "in.txt", 1);
    showWork();
    deleteSelected({"old.bak"});
    EXPECT_EQ(s.f.user().logLines(), std::vector<std::string>{"删除“old.bak”失败"});
    EXPECT_GE(rowOf(s.f.ui().远程文件框, "old.bak"), 0);
    EXPECT_TRUE(fs::exists(work / "old.bak" / "in.txt"));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：0个");

    s.show(remote("a.b"));
    deleteSelected({"c"});
    EXPECT_EQ(s.f.user().logLines(), std::vector<std::string>{"删除“c”失败"});
    EXPECT_TRUE(fs::exists(work / "a.b" / "c" / "in.txt"));
}

TEST_P(RemoteDelete, RefusedWithoutACurrentRowAndWhileTheMarkerStands) {
    makeFile(work / "x.txt", 1);
    showWork();
    s.f.ui().远程文件框.setCurrentRow(-1);
    s.f.user().choose(s.f.named().菜单项_删除文件或目录);
    EXPECT_EQ(s.f.dialogs().messageTexts(), std::vector<std::string>{"请选择欲删除的文件!"});

    const int started = s.f.trackedWorkers().startedCount();
    s.f.ui().状态条1.setPartText(app::kOperationPart, "正在删除文件...");
    s.f.ui().消息框.setText("kept\r\n");
    deleteSelected({"x.txt"});
    EXPECT_EQ(s.f.trackedWorkers().startedCount(), started);
    EXPECT_TRUE(fs::exists(work / "x.txt"));
    EXPECT_EQ(s.f.user().logLines(), std::vector<std::string>{"kept"});

    // Once another operation has written part 1, the marker is gone and a delete may start.
    s.f.ui().状态条1.setPartText(app::kOperationPart, "文件数:1");
    deleteSelected({"x.txt"});
    EXPECT_FALSE(fs::exists(work / "x.txt"));
}

// The selected directories' names hold "*", "?" and "[": each is listed as itself, and the
// directories whose names such a pattern would match keep everything.
TEST_P(RemoteDelete, WildcardCharactersInNamesNeverWidenAListing) {
    for (const char* name : {"a*", "a?", "[a]", "ab", "ax", "a", "b"}) {
        fs::create_directories(work / name / "sub");
        makeFile(work / name / "in.txt", 1);
        makeFile(work / name / "sub" / "deep.txt", 1);
    }
    showWork();
    deleteSelected({"a*", "a?", "[a]"});
    EXPECT_EQ(namesOnDisk(work), (std::vector<std::string>{"a", "ab", "ax", "b"}));
    for (const char* kept : {"a", "ab", "ax", "b"}) {
        EXPECT_TRUE(fs::exists(work / kept / "sub" / "deep.txt")) << kept;
    }
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：12个");
}

TEST_P(RemoteDelete, SpacesChineseAndQuotesInATree) {
    const std::string top = "中文 目录 \"引号\"";
    fs::create_directories(work / native(top) / native("子 目录"));
    makeFile(work / native(top) / native("文件 一.txt"), 1);
    makeFile(work / native(top) / native("子 目录") / native("'单' \"双\".txt"), 1);
    showWork();
    deleteSelected({top});
    EXPECT_EQ(namesOnDisk(work), std::vector<std::string>{});
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：4个");
    EXPECT_EQ(s.f.user().logLines().back(), "删除“" + remote(top) + "”目录成功");
}

// A link inside the tree is removed as a link; the folder it points at keeps its files.
TEST_P(RemoteDelete, LinksOnTheServerAreRemovedNotFollowed) {
    fs::create_directories(work / "outside");
    makeFile(work / "outside" / "keep1.txt", 1);
    makeFile(work / "outside" / "keep2.txt", 1);
    fs::create_directories(work / "d");
    fs::create_directory_symlink("../outside", work / "d" / "link");
    fs::create_symlink("../outside/keep1.txt", work / "d" / "filelink");
    makeFile(work / "d" / "own.txt", 1);
    showWork();
    deleteSelected({"d"});
    EXPECT_FALSE(fs::exists(fs::symlink_status(work / "d")));
    EXPECT_TRUE(fs::exists(work / "outside" / "keep1.txt"));
    EXPECT_TRUE(fs::exists(work / "outside" / "keep2.txt"));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：4个");
    EXPECT_EQ(s.f.remoteNames(), std::vector<std::string>{"outside"});
}

// vsftpd, pure-ftpd and ProFTPD work as user "ftp": a folder of root's inside the tree
// refuses the deletion of its files. Everything else goes; the failures are logged and the
// row stays.
TEST_P(RemoteDelete, DeletionsTheServerRefusesAreLoggedAndTheRestGoes) {
    if (GetParam() == ServerKind::Pyftpdlib || ::geteuid() != 0) {
        GTEST_SKIP() << "needs a server started by root that works as another user";
    }
    fs::create_directories(work / "d" / "locked");
    makeFile(work / "d" / "ok.txt", 1);
    makeFile(work / "d" / "locked" / "in.txt", 1);
    s.f.handToServer(work);
    ASSERT_EQ(::chown((work / "d" / "locked").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((work / "d" / "locked" / "in.txt").c_str(), 0, 0), 0);
    s.connectAndShow(s.f.remotePath("work"));
    deleteSelected({"d"});
    const std::vector<std::string> lines = s.f.user().logLines();
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("删除“" + remote("d/ok.txt") + "”文件成功"));
    EXPECT_TRUE(has("删除“" + remote("d/locked/in.txt") + "”文件失败"));
    EXPECT_TRUE(has("删除“" + remote("d/locked") + "”目录失败"));
    EXPECT_EQ(lines.back(), "删除“" + remote("d") + "”目录失败");
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：1个");
    EXPECT_GE(rowOf(s.f.ui().远程文件框, "d"), 0);
    EXPECT_TRUE(fs::exists(work / "d" / "locked" / "in.txt"));
    EXPECT_FALSE(fs::exists(work / "d" / "ok.txt"));
}

INSTANTIATE_TEST_SUITE_P(Servers, RemoteDelete,
                         ::testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return serverKindName(info.param); });

}  // namespace
}  // namespace lumaro::test
