// deleteLocalTree and deleteLocalEntry on real folders: what is refused, what stays (names
// with a leading dot, read-only files, folders that forbid deleting), and links, which go as
// links and are never followed. Permissions are checked in a child process working as an
// unprivileged user, since root ignores them.
#include "local/local_tree_delete.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "platform/filesystem/native_path.h"
#include "platform/filesystem/tree_removal.h"
#include "profiles/child_process.h"
#include "support/system/system_fixture.h"
#include "support/temp_dir.h"

namespace lumaro::local {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using profiles::test::ChildProcess;
constexpr uid_t kNobody = 65534;

// Every path below `root`, relative, sorted; links are not followed.
Strings everythingBelow(const fs::path& root) {
    Strings out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        out.push_back(fs::relative(entry.path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string gb(const fs::path& path) {
    return filesystem::fromNativeName(path.string());
}

class LocalTreeDelete : public ::testing::Test {
protected:
    test::TempDir top{"lumaro-tree"};
    fs::path root = top.path();
};

TEST_F(LocalTreeDelete, ATreeGoesWithEverythingInIt) {
    fs::create_directories(root / "t" / "a" / "b" / "c");
    test::makeFile(root / "t" / "one.txt", 1);
    test::makeFile(root / "t" / "a" / "b" / "c" / "deep.txt", 1);
    test::makeFile(root / "t" / "a" / test::native("中文 名 \"q\""), 1);
    ASSERT_EQ(::mkfifo((root / "t" / "a" / "pipe").c_str(), 0644), 0);
    fs::create_directories(root / "sibling");
    EXPECT_TRUE(deleteLocalTree(gb(root / "t")));
    EXPECT_EQ(everythingBelow(root), Strings{"sibling"});
}

TEST_F(LocalTreeDelete, NamesWithALeadingDotStayAndSoDoTheirFolders) {
    fs::create_directories(root / "t" / "sub");
    test::makeFile(root / "t" / ".keep", 0);
    test::makeFile(root / "t" / "gone.txt", 1);
    fs::create_directories(root / "t" / ".git" / "objects");
    test::makeFile(root / "t" / "sub" / "gone.txt", 1);
    EXPECT_FALSE(deleteLocalTree(gb(root / "t")));
    EXPECT_EQ(everythingBelow(root), (Strings{"t", "t/.git", "t/.git/objects", "t/.keep"}));
}

// "/" is refused as a drive root is, however it is spelt; so are empty texts and paths that
// end in "." or "..", which name another folder than their last name says.
TEST_F(LocalTreeDelete, RefusedPathsTouchNothing) {
    fs::create_directories(root / "x" / "sub");
    test::makeFile(root / "x" / "sub" / "f.txt", 1);
    test::makeFile(root / "x" / "f.txt", 1);
    const Strings before = everythingBelow(root);
    const std::string x = gb(root / "x");
    for (const std::string& refused : {std::string(), std::string("   "), std::string("/"),
                                       std::string("//"), std::string("  /"), std::string("/../"),
                                       x + "/sub/..", x + "/sub/../", x + "/.", x + "/sub/./"}) {
        EXPECT_FALSE(deleteLocalTree(refused)) << "[" << refused << "]";
    }
    EXPECT_TRUE(filesystem::isRootDirectory("/"));
    EXPECT_TRUE(filesystem::isRootDirectory("/tmp/.."));
    EXPECT_FALSE(filesystem::isRootDirectory(x));
    EXPECT_EQ(everythingBelow(root), before);
}

// README is a folder by the directory rule: the folder removal fails and the file stays.
TEST_F(LocalTreeDelete, AFileTakenForAFolderStays) {
    test::makeFile(root / "README", 3);
    EXPECT_FALSE(deleteLocalEntry(gb(root / "README")));
    EXPECT_FALSE(deleteLocalTree(gb(root / "README")));
    EXPECT_EQ(fs::file_size(root / "README"), 3u);
    test::makeFile(root / "a.txt", 3);
    EXPECT_TRUE(deleteLocalEntry(gb(root / "a.txt")));
    EXPECT_FALSE(fs::exists(root / "a.txt"));
}

TEST_F(LocalTreeDelete, LinksGoAsLinks) {
    const fs::path target = root / "target";
    fs::create_directories(target / "inner");
    for (int i = 0; i < 10; ++i) {
        test::makeFile(target / ("f" + std::to_string(i) + ".txt"), 1);
    }
    test::makeFile(target / "inner" / "g.txt", 1);
    const Strings targetBefore = everythingBelow(target);
    fs::create_directories(root / "t" / "sub");
    fs::create_directory_symlink(target, root / "t" / "sub" / "link");
    fs::create_symlink(target / "f0.txt", root / "t" / "filelink");
    fs::create_symlink(root / "nowhere", root / "t" / "dangling");
    fs::create_directory_symlink(target, root / "chosen");
    fs::create_directory_symlink(target, root / "chosen.d");

    EXPECT_TRUE(deleteLocalTree(gb(root / "t")));
    EXPECT_TRUE(deleteLocalEntry(gb(root / "chosen")));
    EXPECT_TRUE(deleteLocalTree(gb(root / "chosen.d") + "/"));  // a trailing "/" too
    EXPECT_EQ(everythingBelow(root),
              (Strings{"target", "target/f0.txt", "target/f1.txt", "target/f2.txt", "target/f3.txt",
                       "target/f4.txt", "target/f5.txt", "target/f6.txt", "target/f7.txt",
                       "target/f8.txt", "target/f9.txt", "target/inner", "target/inner/g.txt"}));
}

// As an unprivileged user: a read-only file stays (in a tree, and chosen itself), a writable
// one goes, and a folder that forbids deleting keeps what is in it.
TEST_F(LocalTreeDelete, ReadOnlyFilesAndFoldersStay) {
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path pane = root / "pane";
    fs::create_directories(pane / "tree" / "sub");
    fs::create_directories(pane / "locked");
    test::makeFile(pane / "ro.txt", 1);
    test::makeFile(pane / "rw.txt", 1);
    test::makeFile(pane / "tree" / "ro_in.txt", 1);
    test::makeFile(pane / "tree" / "sub" / "rw_in.txt", 1);
    test::makeFile(pane / "locked" / "in.txt", 1);
    if (profiles::test::permissionsAreBypassed()) {
        for (const auto& entry : fs::recursive_directory_iterator(pane)) {
            ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chown(pane.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((pane / "locked").c_str(), 0, 0), 0);  // the user may not write it
    } else {
        fs::permissions(pane / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    fs::permissions(pane / "ro.txt", fs::perms::owner_read);
    fs::permissions(pane / "tree" / "ro_in.txt", fs::perms::owner_read);

    const std::string dir = gb(pane);
    ChildProcess child(
        [dir] {
            std::ostringstream out;
            for (const char* name : {"ro.txt", "rw.txt", "tree", "locked"}) {
                out << name << (deleteLocalEntry(dir + "/" + name) ? " gone; " : " stays; ");
            }
            return out.str();
        },
        ChildProcess::User::Unprivileged);
    EXPECT_EQ(child.wait(), "ro.txt stays; rw.txt gone; tree stays; locked stays; ");
    fs::permissions(pane / "locked", fs::perms::owner_all);
    EXPECT_EQ(everythingBelow(pane),
              (Strings{"locked", "locked/in.txt", "ro.txt", "tree", "tree/ro_in.txt"}));
}

// The same through the window: the rows of what stayed stay.
TEST_F(LocalTreeDelete, ThroughTheWindowAsAnUnprivilegedUser) {
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path pane = root / "pane";
    fs::create_directories(pane / "locked");
    test::makeFile(pane / "ro.txt", 1);
    test::makeFile(pane / "rw.txt", 1);
    test::makeFile(pane / "locked" / "in.txt", 1);
    if (profiles::test::permissionsAreBypassed()) {
        for (const auto& entry : fs::recursive_directory_iterator(pane)) {
            ASSERT_EQ(::chown(entry.path().c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chown(pane.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown((pane / "locked").c_str(), 0, 0), 0);
    }
    fs::permissions(pane / "ro.txt", fs::perms::owner_read);

    const std::string dir = gb(pane);
    ChildProcess child(
        [dir] {
            test::SystemFixture f;
            f.openWindow();
            f.ui().本地目录框.setText(dir);
            test::SystemFixture::choose(f.named().菜单项_刷新本地);
            f.dialogs().queueConfirm(ui::Answer::Yes);
            test::SystemFixture::choose(f.named().菜单项_全部删除);
            std::string rows;
            for (const std::string& name : test::sorted(f.localNames())) {
                rows += name + " ";
            }
            return rows;
        },
        ChildProcess::User::Unprivileged);
    EXPECT_EQ(child.wait(), "locked ro.txt ");
    EXPECT_EQ(everythingBelow(pane), (Strings{"locked", "locked/in.txt", "ro.txt"}));
}

}  // namespace
}  // namespace lumaro::local
