// The local pane on the headless window: real folders and files, a real settings file, the
// real icon lookup, and the user played through the controls' user actions.
#include "local/local_browser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "icons/file_type_table.h"
#include "local/group_by_extension.h"
#include "platform/filesystem/directory_search.h"
#include "platform/filesystem/file_operations.h"
#include "platform/text/encoding.h"
#include "support/temp_dir.h"
#include "ui/headless/window_system.h"

namespace lumaro::local {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Expected wherever a listed or added .txt row should carry the table's index rather than a
// rendered picture.
constexpr int kTextIcon = 7;  // "txt" in the extension table

// Sizes are 64-bit so the multi-gigabyte cases cannot overflow; kGiB is 1073741824.
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kGiB = kKiB * kKiB * kKiB;

// Fixture wiring a LocalBrowser to the headless main window: the list's images are copied from
// 远程文件框, 拖放对象1 is registered on the list, and the browser's open callback records paths in
// m_opened instead of opening them.
class LocalBrowserTest : public ::testing::Test {
protected:
    // The window is opened before the icon lookup is built, because a closed window makes local
    // icon lookups fall back. FileIcons is built after the images are copied, the browser after
    // FileIcons because it holds a reference to it, and the events are wired last because they
    // bind the browser.
    void SetUp() override {
        m_windows.main.window.open();
        list().copyImagesFrom(mw().远程文件框);
        mw().拖放对象1.registerArea(list());
        m_icons = std::make_unique<icons::FileIcons>(list(), m_iconTemp.str());
        m_browser = std::make_unique<LocalBrowser>(LocalBrowserDeps{
            mw().本地目录框, list(), mw().dialogs, m_settings, *m_icons,
            [this](const std::string& path) { m_opened.push_back(path); }, m_hiddenNames});
        wireEvents();
    }
    void TearDown() override {
        // Give back what a test took away, so the folders can be removed.
        for (const std::string& path : m_lockedDirs) {
            ::chmod(path.c_str(), 0755);
        }
    }

    // The events of the local pane, as the window's wiring table binds them.
    void wireEvents() {
        // b is bound once, so wireEvents has to run after m_browser is set; replacing m_browser
        // later would leave these handlers pointing at the old object.
        LocalBrowser& b = *m_browser;
        mw().浏览钮.clicked.subscribe([&b] { b.chooseDirectory(); });
        mw().菜单项_选择目录.triggered.subscribe([&b] { b.chooseDirectory(); });
        mw().菜单项_刷新本地.triggered.subscribe([&b] { b.listLocalDirectory(); });
        mw().本地目录框.enterPressed.subscribe([&b] { b.enterPressed(); });
        // The picked index is dropped, since historyPicked takes no argument.
        mw().本地目录框.itemPicked.subscribe([&b](int) { b.historyPicked(); });
        mw().反退钮1.clicked.subscribe([&b] { b.goUp(); });
        list().doubleClicked.subscribe([&b] { b.openCurrentEntry(); });
        mw().拖放对象1.filesDropped.subscribe(
            [&b](std::vector<std::string> paths) { b.filesDropped(paths); });
    }

    ui::MainWindow& mw() { return m_windows.mainWindow(); }
    ui::ListView& list() { return mw().上传文件框; }
    // The headless views play user actions such as clicks and typing, while list() is the
    // ui::ListView interface the browser itself works with.
    ui::headless::ListView& userList() { return m_windows.main.上传文件框; }
    ui::headless::ComboBox& box() { return m_windows.main.本地目录框; }
    // Menu items are reached as ui::MenuItem; the cast reaches userChoose so that triggered fires
    // as it would on a user's choice.
    void choose(ui::MenuItem& item) { static_cast<ui::headless::MenuItem&>(item).userChoose(); }

    std::string root() const { return m_root.str(); }
    // Results are in the test's own text; ASCII paths are the same bytes in UTF-8, which is why
    // lock, mkfifo and symlink can take them unconverted.
    std::string at(const std::string& relative) const { return root() + "/" + relative; }
    // Files and folders are named as GB18030 texts, stored under their UTF-8 names.
    void makeFile(const std::string& name, std::int64_t size = 0) const {
        const fs::path path = text::toUtf8(at(name));
        ASSERT_TRUE(test::writeFile(path, ""));
        fs::resize_file(path, static_cast<std::uintmax_t>(size));  // sparse when large
    }
    void makeDir(const std::string& name) const {
        ASSERT_EQ(::mkdir(text::toUtf8(at(name)).c_str(), 0755), 0);
    }
    void lock(const std::string& path, mode_t mode) {
        m_lockedDirs.push_back(path);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }

    // Lists through the browser directly, without any event, so the history stays untouched and
    // stored() keeps returning "(absent)".
    void show(const std::string& directory) {
        box().setText(directory);
        m_browser->listLocalDirectory();
    }
    Strings column(int column) {
        Strings cells;
        for (int row = 0; row < list().rowCount(); ++row) {
            cells.push_back(list().cellText(row, column));
        }
        return cells;
    }
    Strings captions() { return column(0); }
    std::string sizeOf(const std::string& caption) {
        // "(not listed)" tells an absent row apart from an empty size cell, which is what
        // directories show.
        const int row = list().findRow(caption, false);
        return row < 0 ? "(not listed)" : list().cellText(row, 1);
    }
    bool listed(const std::string& caption) { return list().findRow(caption, false) >= 0; }
    Strings items() {
        Strings texts;
        for (int i = 0; i < box().itemCount(); ++i) {
            texts.push_back(box().itemText(i));
        }
        return texts;
    }
    // The "(absent)" default tells a setting that was never written apart from one written as
    // empty.
    std::string stored() const {
        return m_settings.read(app::settings_keys::kLocalDirectories, "(absent)");
    }
    // Names the listing takes from `directory`, in the order the directory yields them.
    Strings enumerated(const std::string& directory) const {
        Strings names;
        for (const auto& entry : filesystem::listDirectory(directory + "/*.*")) {
            // Serves as the expected set in the worker test, so this filter has to keep exactly
            // the entries the listing shows.
            if (entry.attributes >= 0 && (entry.attributes & 48) != 0 && entry.name[0] != '.') {
                names.push_back(entry.name);
            }
        }
        return names;
    }

    // Declaration order matters: m_settingsDir must come before m_settings, which is built from
    // its path, and members are destroyed in reverse order, so m_browser goes before the m_icons
    // it refers to.
    ui::headless::WindowSystem m_windows;
    test::TempDir m_root{"lumaro-local"};
    test::TempDir m_iconTemp{"lumaro-local-icons"};
    test::TempDir m_settingsDir{"lumaro-local-settings"};
    app::SettingsFile m_settings{m_settingsDir.str()};
    app::HiddenNames m_hiddenNames;
    std::unique_ptr<icons::FileIcons> m_icons;
    std::unique_ptr<LocalBrowser> m_browser;
    Strings m_opened;
    Strings m_lockedDirs;
};

// --- listing

TEST_F(LocalBrowserTest, DirectoriesByNameThenFilesByNameInTheirExtensionGroups) {
    for (const char* name : {"A", "B", "C"}) {
        makeDir(name);
    }
    for (const char* name : {"x.txt", "y.doc", "z.txt", "README"}) {
        makeFile(name, 10);
    }
    makeFile(".profile");
    makeDir(".cache");
    ASSERT_EQ(::mkfifo(at("pipe.fifo").c_str(), 0644), 0);
    // Links are followed: the expected captions place toA among the directories and link.txt
    // beside its target in the txt group.
    ASSERT_EQ(::symlink("A", at("toA").c_str()), 0);
    ASSERT_EQ(::symlink("x.txt", at("link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("missing", at("dangling.txt").c_str()), 0);
    show(root());

    // Directories (and the dot-less README) by name, then the files grouped by extension, by
    // name within each group; no hidden name, no pipe, no dangling link.
    EXPECT_EQ(captions(),
              (Strings{"A", "B", "C", "README", "toA", "link.txt", "x.txt", "z.txt", "y.doc"}));

    EXPECT_EQ(sizeOf("A"), "");
    EXPECT_EQ(sizeOf("README"), "");
    EXPECT_EQ(sizeOf("link.txt"), "0");  // the target's size: 10 bytes
    EXPECT_EQ(list().iconIndex(list().findRow("A", false)), icons::kFolderIcon);
    EXPECT_EQ(list().iconIndex(list().findRow("x.txt", false)), kTextIcon);
}

TEST_F(LocalBrowserTest, SizesInWholeKilobytesAt64Bits) {
    const struct {
        const char* name;
        std::int64_t bytes;
        const char* shown;
    } cases[] = {
        {"empty.bin", 0, "0"},
        {"almost.bin", 1023, "0"},
        {"one.bin", 1024, "1"},
        {"mega.bin", 1024 * kKiB, "1024"},
        {"two.bin", 2 * kGiB, "2097152"},  // past the 32-bit signed size
        {"four.bin", 4 * kGiB + 1, "4194304"},
        {"five.bin", 5 * kGiB, "5242880"},
    };
    // makeFile resizes sparsely, so the 5 GiB file takes no disk space. Sizes are truncated to
    // whole kilobytes: 1023 bytes shows 0, and 4 GiB + 1 = 4294967297 bytes shows 4194304.
    for (const auto& c : cases) {
        makeFile(c.name, c.bytes);
    }
    show(root());
    for (const auto& c : cases) {
        EXPECT_EQ(sizeOf(c.name), c.shown) << c.name;
    }
}

TEST_F(LocalBrowserTest, AddLocalEntryKeepsAnEntryOfThatNameInAnyCase) {
    makeDir("Sub");
    makeFile("a.txt", kKiB);
    show(root());
    // The files change on disk after listing. "A.TXT" matches the listed a.txt ignoring case and
    // "sub" matches "Sub", so nothing is added and a.txt keeps its 1 KB size.
    makeFile("a.txt", 5 * kKiB);
    makeFile("new.bin", 2 * kKiB);

    m_browser->addLocalEntry("A.TXT", at("a.txt"));
    m_browser->addLocalEntry("sub", at("Sub"));
    EXPECT_EQ(captions(), (Strings{"Sub", "a.txt"}));
    EXPECT_EQ(sizeOf("a.txt"), "1");  // not updated

    m_browser->addLocalEntry("new.bin", at("new.bin"));
    // A missing file is still added, with size 0 and the txt icon taken from its extension.
    m_browser->addLocalEntry("gone.txt", at("gone.txt"));
    EXPECT_EQ(captions(), (Strings{"Sub", "a.txt", "new.bin", "gone.txt"}));
    EXPECT_EQ(sizeOf("new.bin"), "2");
    EXPECT_EQ(sizeOf("gone.txt"), "0");
    EXPECT_EQ(list().iconIndex(3), kTextIcon);

    // A row removed by someone else (a local delete) may be added again.
    list().removeRow(1);
    m_browser->addLocalEntry("a.txt", at("a.txt"));
    EXPECT_EQ(captions(), (Strings{"Sub", "new.bin", "gone.txt", "a.txt"}));
    EXPECT_EQ(sizeOf("a.txt"), "5");
}

// Sizing after the first and the last file gives what sizing after every file gives.
TEST_F(LocalBrowserTest, ColumnWidthsAsIfSizedAfterEveryFile) {
    const struct {
        int sizeColumnWidth;
        std::vector<std::int64_t> sizes;
    } cases[] = {
        {80, {1, 5 * kKiB}},
        {120, {1, 5 * kKiB}},               // too wide: fits its content once, then stays
        {120, {1024 * kGiB, 2048 * kGiB}},  // 10-digit sizes: wider than 80, keeps fitting
        {120, {1, 1024 * kGiB}},            // one of these two lists the small file first
        {120, {1024 * kGiB, 1}},
        {81, {3 * 1024 * kGiB, 1, 1}},
        {60, {1024 * kGiB}},  // narrower than designed: never resized
    };
    int round = 0;
    for (const auto& c : cases) {
        const std::string directory = at("case" + std::to_string(round++));
        ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((directory + "/a folder with a long name").c_str(), 0755), 0);
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const fs::path file = directory + "/f" + std::to_string(i) + ".e" + std::to_string(i);
            ASSERT_TRUE(test::writeFile(file, ""));
            fs::resize_file(file, static_cast<std::uintmax_t>(c.sizes[i]));
        }
        // Both runs start from the same widths, so the comparison depends only on how each run
        // sizes the columns.
        list().setColumnWidth(0, 200);
        list().setColumnWidth(1, c.sizeColumnWidth);
        show(directory);
        const int listedName = list().columnWidth(0);
        const int listedSize = list().columnWidth(1);
        const Strings listedOrder = captions();

        // The same rows again, each file through addLocalEntry, which sizes after each.
        list().clear();
        list().setColumnWidth(0, 200);
        list().setColumnWidth(1, c.sizeColumnWidth);
        // The folder is listed first, so it is added as a plain row here and only the files go
        // through addLocalEntry.
        list().addRow(listedOrder[0], icons::kFolderIcon);
        for (std::size_t i = 1; i < listedOrder.size(); ++i) {
            m_browser->addLocalEntry(listedOrder[i], directory + "/" + listedOrder[i]);
        }
        EXPECT_EQ(captions(), listedOrder);
        EXPECT_EQ(listedName, list().columnWidth(0)) << directory;
        EXPECT_EQ(listedSize, list().columnWidth(1)) << directory;
    }
}

TEST_F(LocalBrowserTest, TheNameColumnFitsAndTheSizeColumnFollowsOnlyWhenWide) {
    makeFile("a-rather-long-file-name.txt", 1);
    list().setColumnWidth(1, 120);
    show(root());
    // The headless window measures 7 pixels a byte plus 12.
    EXPECT_EQ(list().columnWidth(0), 27 * 7 + 12);
    EXPECT_EQ(list().columnWidth(1), 6 * 7 + 12);  // the title "大小KB" is the widest
    makeFile("huge.bin", 4096 * kGiB);             // 4294967296 KB: 10 digits, 82 pixels
    m_browser->addLocalEntry("huge.bin", at("huge.bin"));
    // After fitting, the column is 54 pixels, not wider than 80, so adding the 10-digit size
    // leaves it alone.
    EXPECT_EQ(list().columnWidth(1), 6 * 7 + 12) << "no longer wider than 80: stays";
    // At 81 the column counts as wide again, so the next addition refits it to its widest cell:
    // 4096 GiB is 4294967296 KB, 10 digits, 10 * 7 + 12 = 82 pixels.
    list().setColumnWidth(1, 81);
    m_browser->addLocalEntry("x.bin", at("huge.bin"));
    EXPECT_EQ(list().columnWidth(1), 10 * 7 + 12);
}

// --- the history

TEST_F(LocalBrowserTest, ChooserOpensAndRecordsAndCancelChangesNothing) {
    makeDir("one");
    makeDir("two");
    makeFile("one/in-one.txt");
    // Scripts the reply to the next folder dialog; the click then lists that folder, adds it to
    // the box and writes it to the settings.
    m_windows.dialogsScript.queueFolder(at("one"));
    m_windows.main.浏览钮.userClick();
    EXPECT_EQ(box().text(), at("one"));
    EXPECT_EQ(captions(), Strings{"in-one.txt"});
    EXPECT_EQ(items(), Strings{at("one")});
    EXPECT_EQ(stored(), at("one"));

    m_windows.dialogsScript.queueFolder(at("two"));
    choose(mw().菜单项_选择目录);
    EXPECT_EQ(items(), (Strings{at("one"), at("two")}));
    // The stored value lists the newest folder first, while the box keeps its items in the order
    // they were added.
    EXPECT_EQ(stored(), at("two") + "," + at("one"));

    // A cancelled dialog and an empty answer both change nothing, but both dialogs are still shown
    // and counted below.
    m_windows.dialogsScript.queueFolder(std::nullopt);
    m_windows.main.浏览钮.userClick();
    m_windows.dialogsScript.queueFolder(std::string());
    m_windows.main.浏览钮.userClick();
    EXPECT_EQ(box().text(), at("two"));
    EXPECT_EQ(stored(), at("two") + "," + at("one"));

    const auto shown = m_windows.dialogsScript.shown();
    ASSERT_EQ(shown.size(), 4u);
    for (const auto& dialog : shown) {
        EXPECT_EQ(dialog.kind, ui::headless::DialogKind::Folder);
        EXPECT_EQ(dialog.caption, "选择本地目录");
    }

    // Picking a folder that is already present moves it to the front of the stored value without
    // adding a box item.
    box().userPick(0);  // back to "one": listed and recorded, not added again
    EXPECT_EQ(captions(), Strings{"in-one.txt"});
    EXPECT_EQ(items(), (Strings{at("one"), at("two")}));
    EXPECT_EQ(stored(), at("one") + "," + at("two"));
}

TEST_F(LocalBrowserTest, OnlyElevenItemsAreExaminedAndWritten) {
    std::string value;
    for (int i = 1; i <= 13; ++i) {
        value += (i > 1 ? "," : "") + std::string("/d") + std::to_string(i);
    }
    m_browser->restoreHistory(value);
    ASSERT_EQ(box().itemCount(), 13);
    // /d13 sits at index 12, beyond the eleven items examined, so it is not found and is appended
    // again; the stored value is the picked path followed by the box's first eleven items, /d1 to
    // /d11, twelve entries in all.
    box().userPick(12);
    EXPECT_EQ(stored(), "/d13,/d1,/d2,/d3,/d4,/d5,/d6,/d7,/d8,/d9,/d10,/d11");
    ASSERT_EQ(box().itemCount(), 14);
    EXPECT_EQ(box().itemText(13), "/d13");
}

TEST_F(LocalBrowserTest, EnterAndRefreshListWithoutTouchingTheHistory) {
    makeFile("typed.txt");
    box().userType(root());
    box().userPressEnter();
    EXPECT_EQ(captions(), Strings{"typed.txt"});
    makeFile("later.txt");
    // Refresh lists the same text again, so later.txt appears; neither Enter nor refresh writes
    // the settings or adds a box item.
    choose(mw().菜单项_刷新本地);
    EXPECT_EQ(list().rowCount(), 2);
    EXPECT_EQ(stored(), "(absent)");
    EXPECT_TRUE(items().empty());
}

TEST_F(LocalBrowserTest, RestoreHistoryFillsTheListAndTheText) {
    const struct {
        std::string value;
        Strings items;
        std::string text;  // the text before is "(before)"
    } cases[] = {
        {",/d/a,,/c/b", {"/d/a", "/c/b"}, "/d/a"}, {"", {}, "(before)"},          {",,,", {}, ""},
        {std::string(10000, ','), {}, ""},         {"/only", {"/only"}, "/only"},
    };
    // Empty pieces are skipped and the first non-empty piece becomes the text. A value of only
    // commas still empties the text although no item is added, while an empty value leaves
    // "(before)" alone.
    for (const auto& c : cases) {
        box().clearItems();
        box().setText("(before)");
        m_browser->restoreHistory(c.value);
        EXPECT_EQ(items(), c.items) << c.value.substr(0, 20);
        EXPECT_EQ(box().text(), c.text) << c.value.substr(0, 20);
    }
}

TEST_F(LocalBrowserTest, TenThousandCommasStoredListTheRoot) {
    m_settings.write(app::settings_keys::kLocalDirectories, std::string(10000, ','));
    // The stored value is present, so the "/" default is not used and the ten thousand commas
    // reach restoreHistory.
    m_browser->restoreHistory(m_settings.read(app::settings_keys::kLocalDirectories, "/"));
    EXPECT_EQ(box().text(), "");
    m_browser->listLocalDirectory();  // an empty text lists the root
    EXPECT_TRUE(listed("etc"));
}

// --- going up and entering

TEST_F(LocalBrowserTest, BackButtonGoesToTheParentWithoutTouchingTheHistory) {
    makeDir("a");
    makeDir("a/b");
    makeFile("a/in-a.txt");
    const struct {
        std::string text;
        std::string after;  // "" when nothing happens
    } cases[] = {
        {at("a/b"), at("a")}, {at("a/b/"), at("a")},
        {at("a"), root()},    {"/", ""},
        {"relative", ""},     {"", ""},
    };
    for (const auto& c : cases) {
        box().setText(c.text);
        list().clear();
        // A sentinel row shows whether the list was refilled: it survives only when the back
        // button does nothing.
        list().addRow("(untouched)", -1);
        m_windows.main.反退钮1.userClick();
        if (c.after.empty()) {
            EXPECT_EQ(box().text(), c.text);
            EXPECT_EQ(captions(), Strings{"(untouched)"}) << c.text;
        } else {
            EXPECT_EQ(box().text(), c.after);
            EXPECT_FALSE(listed("(untouched)")) << c.text;
        }
    }
    // Going up also lists the parent, again without writing the history.
    box().setText(at("a/b"));
    m_windows.main.反退钮1.userClick();
    EXPECT_TRUE(listed("in-a.txt"));
    EXPECT_EQ(stored(), "(absent)");
}

TEST_F(LocalBrowserTest, DoubleClickEntersDirectoriesAndOpensEverythingElse) {
    makeDir("sub");
    makeDir("locked");
    makeFile("sub/inside.txt");
    makeFile("x.txt");
    makeFile("README");
    ASSERT_EQ(::symlink("sub", at("toSub").c_str()), 0);
    lock(at("locked"), 0555);  // directory + read-only (17) still enters
    const struct {
        const char* caption;
        bool enters;
    } cases[] = {
        {"sub", true}, {"locked", true}, {"toSub", true}, {"x.txt", false}, {"README", false},
    };
    for (const auto& c : cases) {
        // Each entry is tried with and without a trailing slash in the box; either way, entering
        // gives at(caption) and opening passes at(caption), so the slash is never doubled.
        for (const std::string& text : {root(), root() + "/"}) {
            show(text);
            m_opened.clear();
            const int row = list().findRow(c.caption, false);
            ASSERT_GE(row, 0) << c.caption;
            // The double click acts on the current row, so a click first makes the row current.
            userList().userClickRow(row);
            userList().userDoubleClick();
            if (c.enters) {
                EXPECT_EQ(box().text(), at(c.caption));
                EXPECT_TRUE(m_opened.empty());
            } else {
                EXPECT_EQ(box().text(), text);
                EXPECT_EQ(m_opened, Strings{at(c.caption)});
            }
        }
    }
    EXPECT_EQ(stored(), "(absent)");

    show(root());
    box().setText("/changed");
    // Row -1 leaves no current row, which is the case checked next.
    userList().userClickRow(-1);
    m_opened.clear();
    userList().userDoubleClick();  // no current row: nothing
    EXPECT_EQ(box().text(), "/changed");
    EXPECT_TRUE(m_opened.empty());
}

// --- drops

TEST_F(LocalBrowserTest, ADroppedFileShowsItsDirectoryAndIsSelected) {
    makeDir("sub");
    for (const char* name : {"sub/f.txt", "sub/g.txt", "sub/h.txt", "other.txt"}) {
        makeFile(name);
    }
    const struct {
        Strings dropped;
        std::string directory;
        Strings selected;
    } cases[] = {
        {{at("sub/g.txt")}, at("sub"), {"g.txt"}},
        {{at("sub/G.TXT")}, at("sub"), {"g.txt"}},  // found ignoring case
        {{at("sub")}, root(), {"sub"}},
        {{at("sub/f.txt"), at("sub/h.txt"), at("other.txt")}, at("sub"), {"f.txt", "h.txt"}},
        {{at("sub/absent.txt")}, at("sub"), {}},
    };
    for (const auto& c : cases) {
        box().setText("/elsewhere");
        // Focus is cleared so that the focus check below shows what the drop itself did.
        userList().reset();  // no focus
        list().copyImagesFrom(mw().远程文件框);
        m_windows.main.拖放对象1.userDrop(c.dropped);
        EXPECT_EQ(box().text(), c.directory);
        Strings selected;
        for (const int row : list().selectedRows()) {
            selected.push_back(list().cellText(row, 0));
        }
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selected) << c.dropped.front();
        // The list takes focus only when the drop selects something; a file that is not found
        // leaves its directory shown with nothing selected.
        EXPECT_EQ(userList().hasFocus(), !c.selected.empty()) << c.dropped.front();
        EXPECT_EQ(stored().substr(0, stored().find(',')), c.directory);  // recorded first
    }
}

TEST_F(LocalBrowserTest, DropsThatNameNoDirectoryDoNoHarm) {
    // An empty drop names no directory, so nothing is listed or recorded.
    m_windows.main.拖放对象1.userDrop({});
    EXPECT_EQ(stored(), "(absent)");
    m_windows.main.拖放对象1.userDrop({"/lumaro-no-such-file"});
    EXPECT_EQ(box().text(), "/");  // a name right below the root lies in the root
    EXPECT_TRUE(listed("etc"));
    // A bare name has no directory part, so the text becomes empty.
    m_windows.main.拖放对象1.userDrop({"just-a-name"});
    EXPECT_EQ(box().text(), "");
}

// --- what may go wrong on the disk

TEST_F(LocalBrowserTest, UnusableDirectoriesGiveAnEmptyList) {
    makeDir("vanishing");
    makeFile("vanishing/f.txt");
    makeDir("closed");
    makeFile("closed/secret.txt");
    makeFile("plain.txt");
    // Mode 0 removes all access; TearDown gives it back so the temporary folder can be removed.
    lock(at("closed"), 0);
    const std::string longAscii = "/" + std::string(9999, 'a');
    std::string longChinese = "/";
    while (longChinese.size() < 10000) {
        longChinese += "中文目录/";
    }
    const std::string texts[] = {
        at("vanishing"), at("closed"), at("plain.txt"), at("missing"), longAscii, longChinese,
    };
    show(at("vanishing"));
    ASSERT_EQ(captions(), Strings{"f.txt"});
    // The box still names the removed folder, so listing it again meets a directory that no longer
    // exists.
    fs::remove_all(at("vanishing"));
    for (const std::string& text : texts) {
        show(text);
        if (text == at("closed") && ::geteuid() == 0) {
            continue;  // the superuser reads every directory
        }
        EXPECT_EQ(list().rowCount(), 0) << text.substr(0, 60);
    }
    // Going up from the very long text and entering nothing still works.
    box().setText(longChinese);
    m_windows.main.反退钮1.userClick();
    EXPECT_LT(box().text().size(), longChinese.size());
}

TEST_F(LocalBrowserTest, NamesInGbkBytesListOpenAndDelete) {
    // 中文.txt and 资料 as their GBK bytes on the disk, as an older system wrote them.
    ASSERT_TRUE(test::writeFile(root() + "/\xd6\xd0\xce\xc4.txt", std::string(2048, 'x')));
    ASSERT_EQ(::mkdir((root() + "/\xd7\xca\xc1\xcf").c_str(), 0755), 0);
    ASSERT_TRUE(test::writeFile(root() + "/\xd7\xca\xc1\xcf/" + text::toUtf8("说明.txt"), "y"));
    show(root());
    // The folder is listed before the file, and both names come back as readable text although
    // their bytes on the disk are GBK.
    EXPECT_EQ(captions(), (Strings{"资料", "中文.txt"}));
    // The file holds 2048 bytes, shown as 2 KB.
    EXPECT_EQ(sizeOf("中文.txt"), "2");

    userList().userClickRow(0);
    userList().userDoubleClick();
    EXPECT_EQ(box().text(), at("资料"));
    EXPECT_EQ(captions(), Strings{"说明.txt"});

    m_windows.main.反退钮1.userClick();
    userList().userClickRow(list().findRow("中文.txt", false));
    userList().userDoubleClick();
    // The opened path is in the test's text; deleteFile still finds and removes the file stored
    // under its GBK bytes.
    ASSERT_EQ(m_opened, Strings{at("中文.txt")});
    EXPECT_TRUE(filesystem::deleteFile(m_opened.front()));
    EXPECT_FALSE(fs::exists(root() + "/\xd6\xd0\xce\xc4.txt"));
}

TEST_F(LocalBrowserTest, AWorkerAddingEntriesWhileTheUserLists) {
    for (int i = 0; i < 200; ++i) {
        makeFile("f" + std::to_string(i) + ".txt", i);
    }
    box().setText(root());
    // Every seventh file, 29 names, is added in each of five rounds while the main thread lists
    // twenty times.
    std::thread worker([this] {
        for (int round = 0; round < 5; ++round) {
            for (int i = 0; i < 200; i += 7) {
                const std::string name = "f" + std::to_string(i) + ".txt";
                m_browser->addLocalEntry(name, at(name));
            }
        }
    });
    for (int round = 0; round < 20; ++round) {
        m_browser->listLocalDirectory();
    }
    worker.join();
    m_browser->listLocalDirectory();
    Strings shown = captions();
    // Sorted vectors rather than sets are compared, so a duplicate row left by a racing add would
    // fail the comparison.
    std::sort(shown.begin(), shown.end());
    Strings onDisk = enumerated(root());
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(shown, onDisk);
}

}  // namespace
}  // namespace lumaro::local
