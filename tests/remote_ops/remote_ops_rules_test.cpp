// The pure rules of the remote operations: which names a path may be joined from, how paths
// are joined and compared, the collected paths kept as a tree of names, the log lines, and
// which failures mean the session is gone.
#include <gtest/gtest.h>

#include "app/activity_log.h"
#include "remote_ops/batched_log.h"
#include "remote_ops/delete_session.h"
#include "remote_ops/remote_ops_texts.h"
#include "remote_ops/remote_path_tree.h"
#include "remote_ops/remote_paths.h"
#include "ui/headless/window_system.h"

namespace lumaro::remote_ops {
namespace {

// Each case pairs a name with whether isJoinableRemoteName accepts it. Wildcards, backslashes,
// leading dots and non-ASCII names pass; the empty name, "." and "..", and any name holding a
// slash are refused.
TEST(RemotePaths, OnlyPlainNamesAreJoined) {
    const struct {
        const char* name;
        bool joinable;
    } cases[] = {
        {"a.txt", true},  {"中文 名.txt", true}, {"...", true}, {".hidden", true},
        {"a*?[b]", true}, {"back\\slash", true}, {"", false},   {".", false},
        {"..", false},    {"a/b", false},        {"/", false},  {"../x", false},
        {"x/..", false},
    };
    // The streamed name labels a failing expectation with the case that failed.
    for (const auto& c : cases) {
        EXPECT_EQ(isJoinableRemoteName(c.name), c.joinable) << c.name;
    }
}

TEST(RemotePaths, JoinSplitCollapseAndRenameTarget) {
    EXPECT_EQ(joinRemotePath("/pub", "a"), "/pub/a");
    // A trailing slash on the directory is not doubled.
    EXPECT_EQ(joinRemotePath("/pub/", "a"), "/pub/a");
    EXPECT_EQ(joinRemotePath("/", "a"), "/a");
    // An empty directory is joined as if it were "/", so "" and "a" give "/a".
    EXPECT_EQ(joinRemotePath("", "a"), "/a");
    // An empty name still adds the slash, giving "/pub/".
    EXPECT_EQ(joinRemotePath("/pub", ""), "/pub/");

    // The split is at the last slash. "/a" keeps "/" as its directory, a path with no slash has an
    // empty directory, and a trailing slash gives an empty name with that slash dropped from the
    // directory.
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } splits[] = {{"/pub/a.txt", "/pub", "a.txt"},
                  {"/a", "/", "a"},
                  {"a", "", "a"},
                  {"/pub/", "/pub", ""},
                  {"x/y", "x", "y"}};
    for (const auto& c : splits) {
        const RemoteParentAndName split = splitRemotePath(c.path);
        EXPECT_EQ(split.directory, c.directory) << c.path;
        EXPECT_EQ(split.name, c.name) << c.path;
    }

    // Runs of slashes become one and a trailing slash is dropped, but the root alone, written "/"
    // or "//", stays "/".
    EXPECT_EQ(collapseSlashes("//pub///a//"), "/pub/a");
    EXPECT_EQ(collapseSlashes("/"), "/");
    EXPECT_EQ(collapseSlashes("//"), "/");
    EXPECT_EQ(collapseSlashes("a"), "a");

    // A relative target is joined to the current directory; an absolute one is used as it stands.
    EXPECT_EQ(renameTargetPath("/pub", "b.txt"), "/pub/b.txt");
    EXPECT_EQ(renameTargetPath("/", "b.txt"), "/b.txt");
    EXPECT_EQ(renameTargetPath("/pub", "/other/b.txt"), "/other/b.txt");
    EXPECT_EQ(renameTargetPath("", "b.txt"), "");  // unknown current directory
    // An absolute target needs no current directory, so it is kept where the relative one above
    // yields "".
    EXPECT_EQ(renameTargetPath("", "/b.txt"), "/b.txt");
}

// Roots hold a whole path and children add one name under a parent; path() spells a node by
// joining names up to its root.
TEST(RemotePathTree, PathsAreSpeltFromTheirNames) {
    RemotePathTree tree;
    const auto d = tree.addRoot("/pub/d");
    const auto s = tree.addChild(d, "s", false);
    const auto g = tree.addChild(s, "g.txt", false);
    const auto link = tree.addChild(d, "中文 link", true);
    const auto top = tree.addRoot("/");
    const auto underTop = tree.addChild(top, "x", false);
    const auto empty = tree.addRoot("");
    const auto underEmpty = tree.addChild(empty, "y", false);

    EXPECT_EQ(tree.path(d), "/pub/d");
    EXPECT_EQ(tree.path(s), "/pub/d/s");
    EXPECT_EQ(tree.path(g), "/pub/d/s/g.txt");
    EXPECT_EQ(tree.path(link), "/pub/d/中文 link");
    // A child of root "/" or of root "" gets a single leading slash, not "//x".
    EXPECT_EQ(tree.path(underTop), "/x");
    EXPECT_EQ(tree.path(underEmpty), "/y");
    for (const auto id : {d, s, g, link, top, underTop, empty, underEmpty}) {
        // pathSize must equal the byte length of the spelt path for every node, roots and
        // multi-byte names included.
        EXPECT_EQ(tree.pathSize(id), tree.path(id).size()) << tree.path(id);
    }
    EXPECT_TRUE(tree.isLink(link));
    EXPECT_FALSE(tree.isLink(g));
    // Eight nodes: three roots (d, top, empty) and five children.
    EXPECT_EQ(tree.size(), 8u);
}

TEST(RemoteOpsTexts, LinesAndCount) {
    // Selected-file lines quote the bare name; tree-entry lines quote the full path and add the
    // kind.
    EXPECT_EQ(selectedFileLine("x.txt", true), "删除“x.txt”成功");
    EXPECT_EQ(selectedFileLine("old.bak", false), "删除“old.bak”失败");
    EXPECT_EQ(treeEntryLine("/pub/d/a.txt", TreeEntryKind::File, true),
              "删除“/pub/d/a.txt”文件成功");
    EXPECT_EQ(treeEntryLine("/pub/d/a.txt", TreeEntryKind::File, false),
              "删除“/pub/d/a.txt”文件失败");
    EXPECT_EQ(treeEntryLine("/pub/d", TreeEntryKind::Directory, true), "删除“/pub/d”目录成功");
    EXPECT_EQ(treeEntryLine("/pub/d", TreeEntryKind::Directory, false), "删除“/pub/d”目录失败");
    // The count prints the number in full, 0 and 10000 alike.
    EXPECT_EQ(deletedCountText(0), "删除文件：0个");
    EXPECT_EQ(deletedCountText(10000), "删除文件：10000个");
}

// Batches read as their lines would have, one by one: every line whole, in order, after
// what the box already holds. A full batch goes at once; the rest goes at flush.
TEST(BatchedLog, TheLogReadsAsLineByLine) {
    ui::headless::WindowSystem windows;
    windows.main.window.open();
    // The box already holds user text, so the test shows that batches go after it, not over it.
    ui::EditBox& box = windows.mainWindow().消息框;
    box.setText("typed by the user");
    app::ActivityLog log(box);
    std::string expected = "typed by the user";
    {
        BatchedLog batched(log);
        // Exactly kMaxLines lines fill one batch, which must reach the box before any flush.
        for (int i = 0; i < BatchedLog::kMaxLines; ++i) {
            const std::string line = "删除“/pub/f" + std::to_string(i) + ".txt”文件成功";
            batched.appendLine(line);
            // Each line reaches the box followed by "\r\n".
            expected += line + "\r\n";
        }
        EXPECT_EQ(box.text(), expected);  // a full batch goes at once
        batched.appendLine("last");
        // An empty line still adds its own "\r\n", so "last" and "" give "last\r\n\r\n".
        batched.appendLine("");
        expected += "last\r\n\r\n";
        // flush sends the partial batch of two lines.
        batched.flush();
        EXPECT_EQ(box.text(), expected);
        // A line after a flush waits until the scope ends.
        batched.appendLine("after the flush");
        expected += "after the flush\r\n";
    }
    EXPECT_EQ(box.text(), expected);  // the destructor flushes
}

}  // namespace
}  // namespace lumaro::remote_ops
