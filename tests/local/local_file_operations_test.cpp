// "打开(&D)", "用记事本打开(&Y)", "删除(&S)" and "全部删除(&Q)" through the whole system on the
// headless window, on real folders and files.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/filesystem/native_path.h"
#include "support/system/system_fixture.h"
#include "ui/headless/scripted_dialogs.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using ui::Answer;
using ui::headless::DialogKind;
constexpr const char* kEditor = "C:\\WINDOWS\\NOTEPAD.EXE";

class LocalFileOperations : public ::testing::Test {
protected:
    void SetUp() override {
        pane = f.localFolder() / "pane";
        outside = f.localFolder() / "outside";
        fs::create_directories(pane);
        fs::create_directories(outside);
        f.openWindow();
    }

    // Shows `folder` in the local pane (typed into the box with `suffix`, then "刷新(&X)").
    void show(const fs::path& folder, const std::string& suffix = "") {
        f.ui().本地目录框.setText(gb(folder) + suffix);
        SystemFixture::choose(f.named().菜单项_刷新本地);
    }
    static std::string gb(const fs::path& path) {
        return filesystem::fromNativeName(path.string());
    }
    // Selects exactly these rows; the first becomes the current row.
    void select(const Strings& captions) { ASSERT_TRUE(selectOnly(f.ui().上传文件框, captions)); }
    void choose(ui::MenuItem& item, std::optional<Answer> answer = std::nullopt) {
        if (answer) {
            f.dialogs().queueConfirm(*answer);
        }
        SystemFixture::choose(item);
    }
    std::string path(const std::string& name) { return gb(pane) + "/" + name; }

    SystemFixture f;
    fs::path pane, outside;
};

TEST_F(LocalFileOperations, OpeningNeedsACurrentRow) {
    makeFile(pane / "a.txt", 1);
    show(pane);
    f.ui().上传文件框.setCurrentRow(-1);
    choose(f.named().菜单项_打开);
    choose(f.named().菜单项_用记事本打开);
    EXPECT_EQ(f.dialogs().messageTexts(),
              (Strings{"请选择要打开的文件！", "请选择要打开的文件！"}));
    EXPECT_EQ(f.startedPrograms().size(), 0u);
}

// The shell opens files and folders alike; the editor gets the whole path as one argument,
// its space unquoted, and is not started for a plain folder.
TEST_F(LocalFileOperations, OpenAndOpenInTheTextEditor) {
    makeFile(pane / "a b.txt", 1);
    makeFile(pane / "README", 1);
    fs::create_directories(pane / "folder");
    show(pane, "/");  // a box ending in "/" joins without doubling it
    for (const char* name : {"a b.txt", "folder"}) {
        select({name});
        choose(f.named().菜单项_打开);
    }
    for (const char* name : {"a b.txt", "README", "folder"}) {
        select({name});
        choose(f.named().菜单项_用记事本打开);
    }
    using Started = SystemFixture::StartedProgram;
    EXPECT_EQ(f.startedPrograms(), (std::vector<Started>{{"open", path("a b.txt")},
                                                         {"open", path("folder")},
                                                         {kEditor, path("a b.txt")},
                                                         {kEditor, path("README")}}));
    const Started editor = f.startedPrograms()[2];
    EXPECT_EQ(editor.program + " " + editor.path, std::string(kEditor) + " " + path("a b.txt"));
}

// A folder typed into 本地目录框 without Enter changes nothing of where the commands act: they
// act on the folder whose rows are shown, and the same name in the typed folder is untouched.
TEST_F(LocalFileOperations, CommandsActOnTheShownFolderNotOnATypedOne) {
    for (const fs::path& folder : {pane, outside}) {
        makeFile(folder / "x.txt", 1);
        makeFile(folder / "y.txt", 1);
    }
    show(pane);
    f.ui().本地目录框.setText(gb(outside));  // typed, Enter not pressed
    select({"x.txt"});
    choose(f.named().菜单项_打开);
    choose(f.named().菜单项_用记事本打开);
    using Started = SystemFixture::StartedProgram;
    EXPECT_EQ(f.startedPrograms(),
              (std::vector<Started>{{"open", path("x.txt")}, {kEditor, path("x.txt")}}));
    choose(f.named().菜单项_删除, Answer::Yes);
    EXPECT_EQ(namesOnDisk(pane), Strings{"y.txt"});
    choose(f.named().菜单项_全部删除, Answer::Yes);
    EXPECT_EQ(namesOnDisk(pane), Strings{});
    EXPECT_EQ(namesOnDisk(outside), (Strings{"x.txt", "y.txt"}));
    EXPECT_EQ(f.localNames(), Strings{});
}

TEST_F(LocalFileOperations, BothQuestionsAnsweredNoDeleteNothing) {
    makeFile(pane / "a.txt", 1);
    fs::create_directories(pane / "d");
    show(pane);
    select({"a.txt", "d"});
    choose(f.named().菜单项_删除, Answer::No);
    choose(f.named().菜单项_全部删除, Answer::No);
    EXPECT_EQ(namesOnDisk(pane), (Strings{"a.txt", "d"}));
    EXPECT_EQ(sorted(f.localNames()), (Strings{"a.txt", "d"}));
    const auto shown = f.dialogs().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, DialogKind::Confirm);
    EXPECT_EQ(shown[0].caption, "询问：");
    EXPECT_EQ(shown[0].text, "确定删除选中文件吗？");
    EXPECT_EQ(shown[1].text, "确定删除所有文件吗？");
}

TEST_F(LocalFileOperations, DeletingNeedsACurrentRowButDeletingAllDoesNot) {
    show(pane);
    choose(f.named().菜单项_删除);
    EXPECT_EQ(f.dialogs().messageTexts(), Strings{"请选择欲删除的的项目!"});
    f.dialogs().clearShown();
    choose(f.named().菜单项_全部删除, Answer::Yes);  // an empty list: asks, then nothing
    ASSERT_EQ(f.dialogs().shown().size(), 1u);
    EXPECT_EQ(f.dialogs().shown()[0].kind, DialogKind::Confirm);
}

// Files go; a folder goes with everything in it; a folder holding ".keep" loses the rest and
// stays; README, a file without extension, counts as a folder and stays. Rows go with what
// went, and nothing that was not selected is touched.
TEST_F(LocalFileOperations, DeleteTheSelectedRows) {
    makeFile(pane / "x.txt", 1);
    makeFile(pane / "y.txt", 1);
    makeFile(pane / "README", 1);
    fs::create_directories(pane / "tree" / "sub" / "deeper");
    makeFile(pane / "tree" / "a.txt", 1);
    makeFile(pane / "tree" / "sub" / "deeper" / "b.txt", 1);
    fs::create_directories(pane / "kept");
    makeFile(pane / "kept" / ".keep", 0);
    makeFile(pane / "kept" / "other.txt", 1);
    show(pane);
    select({"x.txt", "README", "tree", "kept"});
    choose(f.named().菜单项_删除, Answer::Yes);
    EXPECT_EQ(namesOnDisk(pane), (Strings{"README", "kept", "y.txt"}));
    EXPECT_EQ(sorted(f.localNames()), (Strings{"README", "kept", "y.txt"}));
    EXPECT_TRUE(fs::exists(pane / "kept" / ".keep"));
    EXPECT_FALSE(fs::exists(pane / "kept" / "other.txt"));
}

TEST_F(LocalFileOperations, DeleteAllRows) {
    makeFile(pane / "x.txt", 1);
    makeFile(pane / "README", 1);
    fs::create_directories(pane / "tree" / "sub");
    makeFile(pane / "tree" / "sub" / "b.txt", 1);
    show(pane);
    f.ui().上传文件框.setCurrentRow(-1);  // no selection needed
    choose(f.named().菜单项_全部删除, Answer::Yes);
    EXPECT_EQ(namesOnDisk(pane), Strings{"README"});
    EXPECT_EQ(f.localNames(), Strings{"README"});
}

// Names with spaces, Chinese, quotes and wildcard characters are deleted as themselves: the
// entries such a name would match as a pattern stay.
TEST_F(LocalFileOperations, NamesAreDeletedAsThemselves) {
    const Strings doomed = {"a*.txt",           "b?.txt", "中文 文件.txt",
                            "quote\"d 'x'.txt", "d*",     "目录 \"二\""};
    const Strings kept = {"ab.txt", "bc.txt", "dx", "other.txt"};
    for (const std::string& name : doomed) {
        if (name.find(".txt") != std::string::npos) {
            makeFile(pane / native(name), 1);
        } else {
            fs::create_directories(pane / native(name) / "in");
            makeFile(pane / native(name) / "in" / "f.txt", 1);
        }
    }
    makeFile(pane / "ab.txt", 1);
    makeFile(pane / "bc.txt", 1);
    makeFile(pane / "other.txt", 1);
    fs::create_directories(pane / "dx" / "in");
    makeFile(pane / "dx" / "in" / "f.txt", 1);
    show(pane);
    select(doomed);
    choose(f.named().菜单项_删除, Answer::Yes);
    EXPECT_EQ(namesOnDisk(pane), sorted(kept));
    EXPECT_EQ(sorted(f.localNames()), sorted(kept));
    EXPECT_TRUE(fs::exists(pane / "dx" / "in" / "f.txt"));
}

// A link inside a deleted folder goes as a link: the folder it points at keeps its files. A
// link chosen itself goes as a link too.
TEST_F(LocalFileOperations, LinksAreRemovedNeverFollowed) {
    for (int i = 0; i < 20; ++i) {
        makeFile(outside / ("keep" + std::to_string(i) + ".txt"), 1);
    }
    fs::create_directories(pane / "tree");
    fs::create_directory_symlink(outside, pane / "tree" / "link");
    fs::create_symlink(outside / "keep0.txt", pane / "tree" / "filelink");
    fs::create_symlink(pane / "missing", pane / "tree" / "dangling");
    fs::create_directory_symlink(outside, pane / "chosen");
    fs::create_symlink(outside / "keep1.txt", pane / "chosen.txt");
    show(pane);
    select({"tree", "chosen", "chosen.txt"});
    choose(f.named().菜单项_删除, Answer::Yes);
    EXPECT_FALSE(fs::exists(fs::symlink_status(pane / "tree")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(pane / "chosen")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(pane / "chosen.txt")));
    EXPECT_EQ(namesOnDisk(outside).size(), 20u);
    EXPECT_EQ(f.localNames(), Strings{});
}

}  // namespace
}  // namespace lumaro::test
