// Start-up, shutdown and the auto-connect switch through the whole system on the headless
// window, with a real settings file and real folders.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/settings_file.h"
#include "frame/startup_shutdown.h"
#include "platform/filesystem/native_path.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;

// Turns a native path back into the program's own text form with filesystem::fromNativeName, so
// expectations compare with what the window and the settings file hold rather than with raw native
// bytes.
std::string gb(const std::filesystem::path& p) {
    return filesystem::fromNativeName(p.string());
}

// Collects the box's item texts in index order; an empty box gives an empty vector, so a whole
// history list can be checked in one assertion.
std::vector<std::string> items(ui::headless::ComboBox& box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box.itemCount(); ++i) {
        texts.push_back(box.itemText(i));
    }
    return texts;
}

// With no settings file, the window starts with empty panes and starts no worker, and the log
// holds only the start-up line ending in CR LF.
TEST(StartupShutdown, FirstStartWithoutSettingsFileShowsNothingAndShutdownCreatesIt) {
    SystemFixture f;
    const auto ini = f.programFolder() / "wangluo.ini";
    f.openWindow();
    f.waitForWorkers();
    EXPECT_EQ(f.ui().本地目录框.text(), "");
    EXPECT_EQ(f.ui().本地目录框.itemCount(), 0);
    EXPECT_EQ(f.ui().上传文件框.rowCount(), 0);
    EXPECT_EQ(f.ui().FTP目录框.text(), "");
    EXPECT_EQ(f.trackedWorkers().startedCount(), 0);  // nothing connects
    EXPECT_EQ(f.status(0), "");
    EXPECT_EQ(f.ui().消息框.text(), std::string(frame::kStartupLine) + "\r\n");
    ASSERT_TRUE(f.windows.flatLookFrame().has_value());
    EXPECT_EQ(*f.windows.flatLookFrame(), (ui::Color{198, 197, 215}));
    // Checked before closing: opening alone must not create the file; only the close writes it.
    EXPECT_FALSE(std::filesystem::exists(ini));

    f.closeWindow();
    ASSERT_TRUE(std::filesystem::exists(ini));
    EXPECT_EQ(f.readSetting(kServerDirectory), "");
    app::SettingsFile settings(gb(f.programFolder()));
    // A read with a non-empty default tells a key stored with an empty value apart from a missing
    // key; getting "" proves the close wrote the key.
    EXPECT_EQ(settings.read(kServerDirectory, "absent"), "");  // present, with an empty value
}

TEST(StartupShutdown, HistoryComesBackWithEmptyPiecesSkipped) {
    SystemFixture f;
    const auto a = f.localFolder() / native("甲");
    const auto b = f.localFolder() / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    makeFile(a / "x.txt", 5000);
    // The stored history has a leading comma and a doubled one. The empty pieces are dropped, so
    // the box holds just the two folders, the first becomes current and its file is listed.
    f.writeSetting(kLocalDirectories, "," + gb(a) + ",," + gb(b));
    f.openWindow();
    EXPECT_EQ(items(f.ui().本地目录框), (std::vector<std::string>{gb(a), gb(b)}));
    EXPECT_EQ(f.ui().本地目录框.text(), gb(a));
    EXPECT_EQ(f.localNames(), std::vector<std::string>{"x.txt"});
}

TEST(StartupShutdown, OnlyTheExactTextConnectsAtStart) {
    struct Case {
        const char* value;
        bool connects;
    };
    // Each case gets its own fixture and server, so one value's connect cannot carry into the
    // next. Only the exact stored "真" checks the menu item and connects; "TRUE", "1", "假" and an
    // empty value all leave it off.
    const Case cases[] = {{"真", true}, {"TRUE", false}, {"1", false}, {"假", false}, {"", false}};
    for (const Case& c : cases) {
        SystemFixture f;
        std::string error;
        ASSERT_TRUE(f.startServer(ServerKind::Pyftpdlib, error)) << error;
        f.storeConnectionString();
        f.writeSetting(kAutoConnect, c.value);
        f.openWindow();
        f.waitForWorkers();
        EXPECT_EQ(f.named().菜单项_启动窗口自动连接.isChecked(), c.connects) << c.value;
        EXPECT_EQ(f.status(0), c.connects ? "连接服务器成功" : "") << c.value;
        EXPECT_EQ(f.process().connection.isConnected(), c.connects) << c.value;
    }
}

TEST(StartupShutdown, TogglingAutoConnectTwiceLeavesItOff) {
    SystemFixture f;
    f.openWindow();
    // Each choice flips the item and writes the matching value at once; two choices end at off,
    // and the switch itself starts no worker.
    f.choose(f.named().菜单项_启动窗口自动连接);
    EXPECT_TRUE(f.named().菜单项_启动窗口自动连接.isChecked());
    EXPECT_EQ(f.readSetting(kAutoConnect), "真");
    f.choose(f.named().菜单项_启动窗口自动连接);
    EXPECT_FALSE(f.named().菜单项_启动窗口自动连接.isChecked());
    EXPECT_EQ(f.readSetting(kAutoConnect), "假");
    EXPECT_EQ(f.trackedWorkers().startedCount(), 0);  // nothing else happens
}

TEST(StartupShutdown, RemoteDirectorySavedAtShutdownIsShownAtTheNextStart) {
    SystemFixture first;
    first.openWindow();
    first.ui().FTP目录框.setText("/pub/data");
    first.closeWindow();
    EXPECT_EQ(first.readSetting(kServerDirectory), "/pub/data");

    SystemFixture next;  // the next start, with the same settings file
    // The second fixture reads the file the first one wrote at close, so the directory it shows
    // can only come from that saved value.
    std::filesystem::copy_file(first.programFolder() / "wangluo.ini",
                               next.programFolder() / "wangluo.ini");
    next.openWindow();
    EXPECT_EQ(next.ui().FTP目录框.text(), "/pub/data");
}

// Partial downloads left in the folders of the history for over a week go at start; newer
// ones stay to be continued, and so does everything that is not a partial download, a link
// named like one, and what is in folders the history does not name.
TEST(StartupShutdown, PartialDownloadsAbandonedLongAgoGoAtStart) {
    namespace fs = std::filesystem;
    SystemFixture f;
    const fs::path a = f.localFolder() / native("甲");
    const fs::path b = f.localFolder() / "b";
    const fs::path elsewhere = f.localFolder() / "elsewhere";
    for (const fs::path& folder : {a, b, elsewhere}) {
        fs::create_directories(folder);
    }
    // Fifteen days back is past the one-week limit; thirty hours back is inside it, so z.bin's
    // part file must stay.
    const auto weeksAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 15);
    const auto hoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(30);
    struct File {
        fs::path path;
        fs::file_time_type written;
        bool stays;
    };
    // A file goes only if it has a part-download name, lies in a folder the history names and was
    // written long ago. x, y and 中 meet all three. z is too new, old.txt has no such name, and w
    // sits in an unnamed folder.
    const File files[] = {
        {a / "x.bin.lumaro-part-r0123456789abcdef", weeksAgo, false},
        {a / "y.bin.lumaro-part-4711-1-0badcafe", weeksAgo, false},
        {a / "z.bin.lumaro-part-r00000000000000ff", hoursAgo, true},
        {a / "old.txt", weeksAgo, true},
        {b / native("中.bin.lumaro-part-rfedcba9876543210"), weeksAgo, false},
        {elsewhere / "w.bin.lumaro-part-r0123456789abcdef", weeksAgo, true},
    };
    for (const File& file : files) {
        makeFile(file.path, 1000);
        fs::last_write_time(file.path, file.written);
    }
    // The link in b carries a part-download name and points at the old part file in elsewhere; it
    // must survive as a link.
    const fs::path link = b / "link.lumaro-part-r1111111111111111";
    fs::create_symlink(elsewhere / "w.bin.lumaro-part-r0123456789abcdef", link);
    f.writeSetting(kLocalDirectories, gb(a) + "," + gb(b));

    f.openWindow();
    f.waitForWorkers();
    for (const File& file : files) {
        EXPECT_EQ(fs::exists(file.path), file.stays) << file.path;
    }
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(StartupShutdown, GarbageSettingsGiveAnEmptyPaneAndNoCrash) {
    SystemFixture f;
    std::string manyCommas(5000, ',');
    std::string binary;
    // Every byte value from 1 to 255 goes in, except line ends and the comma, which become 'x', so
    // the piece stays one history entry on one settings line.
    for (int i = 1; i < 256; ++i) {
        binary += static_cast<char>(i == '\n' || i == '\r' || i == ',' ? 'x' : i);
    }
    f.writeSetting(kLocalDirectories, manyCommas + binary + "," + std::string(3000, 'a'));
    f.writeSetting(kServerDirectory, binary);
    f.writeSetting(kConnectionString, std::string(100, '|'));
    f.writeSetting(kAutoConnect, "真");
    f.openWindow();
    f.waitForWorkers();
    EXPECT_EQ(f.ui().上传文件框.rowCount(), 0);
    // The 5000 commas give only empty pieces, which are skipped; the binary entry and the
    // 3000-letter entry remain as the two items.
    EXPECT_EQ(f.ui().本地目录框.itemCount(), 2);
    // Auto-connect is on, but a connection string made only of separators leaves the program
    // unconnected.
    EXPECT_FALSE(f.process().connection.isConnected());
}

}  // namespace
}  // namespace lumaro::test
