// The server-management window on the headless binding with a real settings file and a real
// profile file: listing, the remembered selection, save, delete, connect and cancel.
#include "profiles/server_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "profiles/profile_test_support.h"
#include "profiles/server_manager_scene.h"
#include "support/temp_dir.h"

namespace lumaro::profiles {
namespace {

using test::info;
using test::Message;
using test::plain;
using test::Profile;
using test::ServerManagerScene;
using Boxes = std::array<std::string, 5>;
namespace keys = app::settings_keys;

// The ports differ from the "21" that the port box starts with, so a loaded profile can be told
// apart from the initial boxes.
const std::vector<Profile> kThree = {{"a", "1.1.1.1", "2121", "ua", "pa"},
                                     {"b", "2.2.2.2", "2122", "ub", "pb"},
                                     {"c", "3.3.3.3", "2123", "uc", "pc"}};

// The box texts expected once profile `p` is loaded, in the order name, address, port, user,
// password.
Boxes shown(const Profile& p) {
    return {p[0], p[1], p[2], p[3], p[4]};
}
// The boxes before anything is loaded: every box is empty except the port box, which holds "21".
const Boxes kInitialBoxes = {"", "", "21", "", ""};

// `dir` is declared before `scene` so that the directory exists when the scene builds its settings
// file and profile store in it. seed writes the profile file before open, at the path the manager
// reports.
class ServerManagerTest : public ::testing::Test {
protected:
    void seed(const std::vector<Profile>& profiles) {
        ASSERT_TRUE(test::writeProfileFile(scene.storePath, profiles));
    }
    void open() { scene.manager.open(); }
    // Reads through a store of its own, so the result is what is actually in the file, not what
    // the window shows.
    std::vector<Profile> stored() const { return test::profilesInFile(scene.storePath); }

    lumaro::test::TempDir dir;
    ServerManagerScene scene{dir.str()};
    ui::headless::ServerManagerControls& server = scene.server;
};

// The first open creates the profile file with mode 0600 and an extra sixth field, opens it and
// leaves it open. No item is selected and no message is shown.
TEST_F(ServerManagerTest, FirstOpeningCreatesAPrivateFileAndShowsAnEmptyList) {
    ASSERT_FALSE(std::filesystem::exists(scene.storePath));
    open();
    EXPECT_TRUE(server.window.isOpen());
    EXPECT_TRUE(scene.items().empty());
    EXPECT_EQ(scene.selected(), -1);
    EXPECT_EQ(scene.boxes(), kInitialBoxes);
    EXPECT_TRUE(scene.store.isOpen());
    EXPECT_EQ(test::fileMode(scene.storePath), 0600);
    EXPECT_EQ(scene.store.fields().size(), 6u);  // the five and the protocol
    EXPECT_TRUE(scene.takeMessages().empty());
}

// The second open does not list the file again: the items stay at three with no duplicates.
TEST_F(ServerManagerTest, MenuEntryTwiceOpensOneWindowListedOnce) {
    seed(kThree);
    open();
    open();
    EXPECT_EQ(server.window.raiseCount(), 1);
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"a", "b", "c"}));
}

// With the main window closed, open neither shows the window nor opens the store.
TEST_F(ServerManagerTest, NothingOpensWithoutTheMainWindow) {
    scene.ws.main.window.userClose();
    open();
    EXPECT_FALSE(server.window.isOpen());
    EXPECT_FALSE(scene.store.isOpen());
}

// Three profiles. A remembered index past the end is clamped and written back, for example "5"
// becomes 2 and "2". An empty or non-numeric value selects 0 and writes "0". A negative value
// selects nothing and is left as it was, and an absent key stays absent.
TEST(ServerManagerSelection, RememberedPositionIsClampedLoadedAndRewritten) {
    struct Case {
        std::optional<std::string> remembered;  // nullopt: key absent
        int selected;
        std::string rememberedAfter;
    };
    const Case cases[] = {
        {"5", 2, "2"},    {std::nullopt, -1, "<absent>"},
        {"-1", -1, "-1"}, {"", 0, "0"},
        {"1", 1, "1"},    {"x", 0, "0"},
        {"-9", -1, "-9"},
    };
    // Each case gets a fresh directory and scene, so neither the settings nor the file carry over
    // from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE("当前IP " + c.remembered.value_or("absent"));
        lumaro::test::TempDir dir;
        ServerManagerScene scene(dir.str());
        ASSERT_TRUE(test::writeProfileFile(scene.storePath, kThree));
        if (c.remembered) {
            scene.settings.write(keys::kSelectedServer, *c.remembered);
        }
        scene.manager.open();
        EXPECT_EQ(scene.selected(), c.selected);
        // When nothing is selected, the boxes stay as they started; otherwise they show the
        // selected profile.
        EXPECT_EQ(scene.boxes(), c.selected < 0 ? kInitialBoxes : shown(kThree[c.selected]));
        EXPECT_EQ(scene.setting(keys::kSelectedServer), c.rememberedAfter);
    }
}

// Legacy names, taken from every third piece of the setting, come before the file's profiles. "1
// (kept)" selects index 1, which is "旧乙". A legacy name has no profile, so only the name box
// changes, and the remembered value is not rewritten.
TEST_F(ServerManagerTest, LegacyNamesComeFirstAndHaveNoProfile) {
    seed({kThree[0], kThree[1]});
    scene.settings.write(keys::kLegacyServerNames, "旧甲|9.9.9.9|21|旧乙|8.8.8.8|21|旧丙");
    scene.settings.write(keys::kSelectedServer, "1 (kept)");
    open();
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"旧甲", "旧乙", "旧丙", "a", "b"}));
    // The remembered legacy name is selected but loads nothing and is not written back.
    EXPECT_EQ(scene.selected(), 1);
    EXPECT_EQ(scene.boxes(), (Boxes{"旧乙", "", "21", "", ""}));
    EXPECT_EQ(scene.setting(keys::kSelectedServer), "1 (kept)");

    // Index 3 is the first profile, "a": picking it loads "a" and writes "3".
    server.组合框_服务器名称.userPick(3);
    EXPECT_EQ(scene.boxes(), shown(kThree[0]));
    EXPECT_EQ(scene.setting(keys::kSelectedServer), "3");
    // Picking a legacy name sets only the name box. The other boxes keep what "a" left in them,
    // and the remembered "3" stays.
    server.组合框_服务器名称.userPick(0);
    EXPECT_EQ(scene.boxes(), (Boxes{"旧甲", "1.1.1.1", "2121", "ua", "pa"}));
    EXPECT_EQ(scene.setting(keys::kSelectedServer), "3");

    server.按钮5.userClick();  // deleting a legacy name: nothing happens
    EXPECT_TRUE(scene.takeMessages().empty());
    EXPECT_EQ(scene.items().size(), 5u);
    EXPECT_EQ(scene.setting(keys::kLegacyServerNames), "旧甲|9.9.9.9|21|旧乙|8.8.8.8|21|旧丙");
}

// Saving a new name shows the info message and adds the item, but leaves the selection at -1.
// Saving again under the same name updates that profile with no message and no new item. Saving
// never writes the remembered selection.
TEST_F(ServerManagerTest, SavingANewNameAddsItAndAKnownNameIsUpdatedSilently) {
    open();
    scene.fill({"home", "10.0.0.1", "", "me", "pw"});  // an empty port is saved as it is
    server.按钮4.userClick();
    EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{info("已保存")}));
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"home"}));
    EXPECT_EQ(scene.selected(), -1);
    EXPECT_EQ(stored(), (std::vector<Profile>{{"home", "10.0.0.1", "", "me", "pw"}}));

    server.编辑框_服务器地址.setText("10.0.0.2");
    server.按钮4.userClick();
    EXPECT_TRUE(scene.takeMessages().empty());
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"home"}));
    EXPECT_EQ(stored(), (std::vector<Profile>{{"home", "10.0.0.2", "", "me", "pw"}}));
    EXPECT_EQ(scene.setting(keys::kSelectedServer), "<absent>");
}

// Each of the four rows leaves one required box empty: address, name, user or password. Each click
// shows the plain message and saves nothing. The port is not required.
TEST_F(ServerManagerTest, SavingNeedsAddressNameUserAndPassword) {
    open();
    const Boxes incomplete[] = {
        {"n", "", "21", "u", "p"},
        {"", "h", "21", "u", "p"},
        {"n", "h", "21", "", "p"},
        {"n", "h", "21", "u", ""},
    };
    for (const Boxes& b : incomplete) {
        scene.fill(b);
        server.按钮4.userClick();
        EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{plain("请输入完整信息再保存")}));
    }
    EXPECT_TRUE(scene.items().empty());
    EXPECT_TRUE(stored().empty());
}

// Names are matched byte for byte, so "Home", "home" and "home " become three profiles.
TEST_F(ServerManagerTest, NamesDifferingInCaseOrByATrailingBlankAreSeparateProfiles) {
    open();
    for (const char* name : {"Home", "home", "home "}) {
        scene.fill({name, "h", "21", "u", "p"});
        server.按钮4.userClick();
        EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{info("已保存")}));
    }
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"Home", "home", "home "}));
    EXPECT_EQ(stored().size(), 3u);
}

// Typing is cut by the name box to 60 bytes. Set without typing, "n" × 59 + "中" is 61 bytes, so it
// is stored as 59 bytes. Saving it again matches that stored name and updates it silently, so
// three clicks give only two messages.
TEST_F(ServerManagerTest, NamesLongerThanTheFieldAreSavedAndFoundAsStored) {
    open();
    // Typed: the box takes 60 bytes.
    server.组合框_服务器名称.userType(std::string(61, 't'));
    scene.fill({server.组合框_服务器名称.text(), "h", "21", "u", "p"});
    EXPECT_EQ(scene.boxes()[0], std::string(60, 't'));
    server.按钮4.userClick();
    // Not typed (a long legacy name, say): stored cut before a whole character, and saving it
    // again updates that profile instead of adding another.
    const std::string longName = std::string(59, 'n') + "中";
    scene.fill({longName, "h", "21", "u", "p"});
    server.按钮4.userClick();
    server.编辑框_服务器地址.setText("h2");
    server.按钮4.userClick();
    EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{info("已保存"), info("已保存")}));
    EXPECT_EQ(scene.items(),
              (std::vector<std::string>{std::string(60, 't'), std::string(59, 'n')}));
    EXPECT_EQ(stored(), (std::vector<Profile>{{std::string(60, 't'), "h", "21", "u", "p"},
                                              {std::string(59, 'n'), "h2", "21", "u", "p"}}));
}

// Both items are named "dup". Picking the second item still loads the first record, because the
// lookup is by name. The save updates that first record, and the delete removes it. Index 0 then
// loads "second".
TEST_F(ServerManagerTest, DuplicateNamesAlwaysReachTheFirstRecord) {
    seed({{"dup", "first", "21", "u", "p"}, {"dup", "second", "21", "u", "p"}});
    open();
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"dup", "dup"}));
    server.组合框_服务器名称.userPick(1);
    EXPECT_EQ(scene.boxes()[1], "first");
    server.编辑框_服务器地址.setText("changed");
    server.按钮4.userClick();
    EXPECT_EQ(stored(), (std::vector<Profile>{{"dup", "changed", "21", "u", "p"},
                                              {"dup", "second", "21", "u", "p"}}));
    server.按钮5.userClick();
    EXPECT_EQ(stored(), (std::vector<Profile>{{"dup", "second", "21", "u", "p"}}));
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"dup"}));
    EXPECT_EQ(scene.selected(), 0);
    EXPECT_EQ(scene.boxes()[1], "second");
}

// After a delete, the selection stays at the same index, or moves to the new last item when it was
// past the end. It becomes -1 when the list is empty, and then every box is emptied, the port box
// included. The remembered index is written for a new selection of 0 or more. In the last row, the
// "0" is the one written by the pick.
TEST(ServerManagerDelete, SelectionMovesAsTheListShrinks) {
    struct Case {
        const char* what;
        std::vector<Profile> profiles;
        int picked;
        std::vector<std::string> itemsAfter;
        int selectedAfter;
        Boxes boxesAfter;
        std::string rememberedAfter;
    };
    const Case cases[] = {
        {"last of three", kThree, 2, {"a", "b"}, 1, shown(kThree[1]), "1"},
        {"middle of three", kThree, 1, {"a", "c"}, 1, shown(kThree[2]), "1"},
        {"first of three", kThree, 0, {"b", "c"}, 0, shown(kThree[1]), "0"},
        {"the only one", {kThree[0]}, 0, {}, -1, {"", "", "", "", ""}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lumaro::test::TempDir dir;
        ServerManagerScene scene(dir.str());
        ASSERT_TRUE(test::writeProfileFile(scene.storePath, c.profiles));
        scene.manager.open();
        scene.server.组合框_服务器名称.userPick(c.picked);
        scene.server.按钮5.userClick();
        EXPECT_TRUE(scene.takeMessages().empty());
        EXPECT_EQ(scene.items(), c.itemsAfter);
        EXPECT_EQ(scene.selected(), c.selectedAfter);
        EXPECT_EQ(scene.boxes(), c.boxesAfter);
        EXPECT_EQ(scene.setting(keys::kSelectedServer), c.rememberedAfter);
        // The file holds what the list shows, in the same order.
        std::vector<std::string> storedNames;
        for (const Profile& p : test::profilesInFile(scene.storePath)) {
            storedNames.push_back(p[0]);
        }
        EXPECT_EQ(storedNames, c.itemsAfter);
    }
}

// No position is remembered, so nothing is selected after open, and delete asks for a selection
// instead of removing anything.
TEST_F(ServerManagerTest, DeleteWithNothingSelectedAsksForASelection) {
    seed(kThree);
    open();
    server.按钮5.userClick();
    EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{plain("请选择要删除的服务器名")}));
    EXPECT_EQ(stored(), kThree);
}

// Deleting "b" selects index 1, which is "c". "d" is added at the end. Picking index 1 writes "1",
// and cancel closes the store. Reopening lists a, c, d and restores index 1, showing "c".
TEST_F(ServerManagerTest, ReopeningListsWhatWasSavedInOrderAndRestoresTheSelection) {
    seed(kThree);
    open();
    server.组合框_服务器名称.userPick(1);
    server.按钮5.userClick();  // the second of three
    scene.fill({"d", "4.4.4.4", "21", "ud", "pd"});
    server.按钮4.userClick();
    server.组合框_服务器名称.userPick(1);
    server.按钮2.userClick();
    EXPECT_FALSE(scene.store.isOpen());
    open();
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(scene.selected(), 1);
    EXPECT_EQ(scene.boxes(), shown(kThree[2]));
}

// Connect needs an address, a user and a password, but no name. An incomplete click starts no
// worker, keeps the window open and writes no connection string.
TEST_F(ServerManagerTest, ConnectNeedsAddressUserAndPassword) {
    open();
    const Boxes incomplete[] = {
        {"n", "", "21", "u", "p"}, {"n", "h", "21", "", "p"}, {"n", "h", "21", "u", ""}};
    for (const Boxes& b : incomplete) {
        scene.fill(b);
        server.按钮3.userClick();
        EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{plain("请输入完整信息!")}));
    }
    EXPECT_TRUE(server.window.isOpen());
    EXPECT_EQ(scene.connects(), 0);
    EXPECT_EQ(scene.setting(keys::kConnectionString), "<absent>");
}

// The connection string joins the five boxes with "|" as they stand, including an empty name or
// port. connects() waits for the workers, so the failure text in the status bar is already there.
// The fixture's scene lives across the cases, so counts are taken relative to `before`, and each
// case reopens the window.
TEST_F(ServerManagerTest, ConnectLeavesTheShownServerStartsTheWorkerAndCloses) {
    struct Case {
        Boxes boxes;
        std::string connection;
    };
    const Case cases[] = {
        // Nothing listens on these ports of the loopback address: each connect fails at once.
        {{"", "127.0.0.1", "1", "u", "p"}, "|127.0.0.1|1|u|p"},  // the name is not needed
        {{"n", "127.0.0.1", "", "u", "p"}, "n|127.0.0.1||u|p"},  // port 21
        {{"家里", "127.0.0.1", "2", "u", "p|w"}, "家里|127.0.0.1|2|u|p|w"},  // nothing escaped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connection);
        const int before = scene.connects();
        open();
        scene.fill(c.boxes);
        server.按钮3.userClick();
        EXPECT_EQ(scene.setting(keys::kConnectionString), c.connection);
        EXPECT_EQ(scene.connects(), before + 1);
        // The connect ran to its end, on the stored server.
        EXPECT_EQ(scene.ws.main.状态条1.partText(0), "连接服务器失败！");
        EXPECT_FALSE(server.window.isOpen());
        EXPECT_FALSE(scene.store.isOpen());
    }
    // Connecting saves no profile and remembers no position.
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(scene.setting(keys::kSelectedServer), "<absent>");
}

// Cancel closes the window and the store without writing anything: the typed address is not saved,
// and the settings file is never created. The close box and closing the main window also close the
// store, and neither starts a connect.
TEST_F(ServerManagerTest, CancelAndTheCloseBoxCloseTheStoreAndWriteNothing) {
    seed(kThree);
    open();
    server.编辑框_服务器地址.setText("typed");
    server.按钮2.userClick();
    EXPECT_FALSE(server.window.isOpen());
    EXPECT_FALSE(scene.store.isOpen());
    EXPECT_FALSE(std::filesystem::exists(scene.settings.path()));
    EXPECT_EQ(stored(), kThree);

    open();
    EXPECT_TRUE(scene.store.isOpen());
    server.window.userClose();
    EXPECT_FALSE(scene.store.isOpen());

    open();
    scene.ws.main.window.userClose();  // the owner takes its window with it
    EXPECT_FALSE(server.window.isOpen());
    EXPECT_FALSE(scene.store.isOpen());
    EXPECT_EQ(scene.connects(), 0);
}

// The password is five bytes with an embedded NUL, because it is built with an explicit length.
// After save, cancel and reopen, nothing is remembered, so item 0 is picked by hand to load the
// boxes back.
TEST_F(ServerManagerTest, HostileValuesRoundTripByteForByte) {
    // "|" only in the password: a server that could not be connected to is not saved.
    const Boxes hostile = {"'; DROP TABLE records; --", "a;b\"c", "'21'", "\" OR 1=1 --",
                           std::string("\x01\xff|\0x", 5)};
    open();
    scene.fill(hostile);
    server.按钮4.userClick();
    EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{info("已保存")}));
    server.按钮2.userClick();
    open();
    server.组合框_服务器名称.userPick(0);
    EXPECT_EQ(scene.boxes(), hostile);
    EXPECT_EQ(stored(), (std::vector<Profile>{{hostile.begin(), hostile.end()}}));
}

// The address and port boxes are emptied before pasting because the port starts with "21", which
// the paste would otherwise follow. Each box keeps 60, 20, 12, 26 or 20 bytes of "x", so the
// trailing "中" never fits. Those cut texts fit their fields, so they reload unchanged.
TEST_F(ServerManagerTest, PastesAreCutByTheControlsAndStoredWhole) {
    open();
    const std::string paste = std::string(9999, 'x') + "中";
    server.组合框_服务器名称.userPaste(paste);
    server.编辑框_服务器地址.setText("");
    server.编辑框_服务器地址.userPaste(paste);
    server.编辑框_端口.setText("");
    server.编辑框_端口.userPaste(paste);
    server.编辑框_用户名.userPaste(paste);
    server.编辑框_密码.userPaste(paste);
    const Boxes typed = scene.boxes();
    EXPECT_EQ(typed, (Boxes{std::string(60, 'x'), std::string(20, 'x'), std::string(12, 'x'),
                            std::string(26, 'x'), std::string(20, 'x')}));
    server.按钮4.userClick();
    server.按钮2.userClick();
    open();
    server.组合框_服务器名称.userPick(0);
    EXPECT_EQ(scene.boxes(), typed);
}

// A file of text and an empty file both fail as profile files. Only the legacy name is listed, and
// the remembered "0" selects nothing. Saving reports failure, and deleting the legacy name does
// nothing. Each file is left byte for byte as it was. The loop reuses one scene, so the settings
// are written again in each pass.
TEST_F(ServerManagerTest, AFileThatIsNotAProfileFileIsListedAsEmptyAndKept) {
    const std::string kinds[] = {"这不是数据库 not a database\n", ""};
    for (const std::string& content : kinds) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(lumaro::test::writeFile(scene.storePath, content));
        scene.settings.write(keys::kLegacyServerNames, "旧|1.1.1.1|21");
        scene.settings.write(keys::kSelectedServer, "0");
        open();
        EXPECT_EQ(scene.items(), (std::vector<std::string>{"旧"}));
        EXPECT_EQ(scene.selected(), -1);
        scene.fill({"new", "h", "21", "u", "p"});
        server.按钮4.userClick();
        EXPECT_EQ(scene.takeMessages(), (std::vector<Message>{info("保存失败")}));
        EXPECT_EQ(scene.items(), (std::vector<std::string>{"旧"}));
        server.组合框_服务器名称.userPick(0);
        server.按钮5.userClick();
        EXPECT_TRUE(scene.takeMessages().empty());
        server.按钮2.userClick();
        EXPECT_EQ(lumaro::test::readFile(scene.storePath), content);
    }
}

// The other connection's BEGIN IMMEDIATE holds the write lock while readers may still read. The 20
// ms busy timeout keeps each blocked write short. The update, the addition and the delete each
// report failure, and the list is not changed.
TEST(ServerManagerSharing, WritesBlockedByAnotherProgramAreReportedAndChangeNothing) {
    lumaro::test::TempDir dir;
    ServerManagerScene scene(dir.str(), std::chrono::milliseconds(20));
    ASSERT_TRUE(test::writeProfileFile(scene.storePath, kThree));
    scene.manager.open();
    test::RawConnection other(scene.storePath);
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE;"));

    scene.server.组合框_服务器名称.userPick(0);
    EXPECT_EQ(scene.boxes(), shown(kThree[0]));  // reading goes on
    scene.server.编辑框_服务器地址.setText("changed");
    scene.server.按钮4.userClick();  // an update
    scene.fill({"new", "h", "21", "u", "p"});
    scene.server.按钮4.userClick();  // an addition
    scene.server.组合框_服务器名称.userPick(1);
    scene.server.按钮5.userClick();
    EXPECT_EQ(scene.takeMessages(),
              (std::vector<Message>{info("保存失败"), info("保存失败"), info("删除失败")}));
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"a", "b", "c"}));

    // The other transaction commits with no changes, so the file still holds the three profiles.
    // Item 1 is still selected, and the same delete now succeeds silently.
    ASSERT_TRUE(other.exec("COMMIT;"));
    EXPECT_EQ(test::profilesInFile(scene.storePath), kThree);
    scene.server.按钮5.userClick();
    EXPECT_TRUE(scene.takeMessages().empty());
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace lumaro::profiles
