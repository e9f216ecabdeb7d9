// The connection string separates its five pieces by "|". A password holding "|" is kept
// whole; a name, address, port or user holding one would be read back as other pieces, so the
// server-management window refuses to connect with it, or to save it, and says why. A line
// break in any value would be lost in the settings file, and is refused alike.
#include <gtest/gtest.h>

#include "ftp/connection_string.h"
#include "profiles/server_list_rules.h"
#include "profiles/server_manager_scene.h"
#include "support/temp_dir.h"

namespace lumaro::profiles {
namespace {

using Boxes = std::array<std::string, 5>;
namespace keys = app::settings_keys;

TEST(ConnectionSeparator, OnlyThePasswordMayHoldTheSeparator) {
    struct Case {
        ftp::ConnectionFields values;
        bool fits;
    };
    const Case cases[] = {
        {{"家", "h", "21", "u", "p|w"}, true},     {{"家", "h", "21", "u", "|"}, true},
        {{"\x81\x7C", "h", "21", "u", "p"}, true},  // "|" as a trail byte is no separator
        {{"家|里", "h", "21", "u", "p"}, false},   {{"家", "h|x", "21", "u", "p"}, false},
        {{"家", "h", "2|1", "u", "p"}, false},     {{"家", "h", "21", "u|v", "p"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ftp::formatConnectionString(c.values));
        EXPECT_EQ(ftp::fitsConnectionString(c.values), c.fits);
        if (c.fits) {
            // What fits reads back as the same pieces.
            const auto back = ftp::parseConnectionString(ftp::formatConnectionString(c.values));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->name, c.values.name);
            EXPECT_EQ(back->host, c.values.host);
            EXPECT_EQ(back->user, c.values.user);
            EXPECT_EQ(back->password, c.values.password);
        }
    }
}

TEST(ConnectionSeparator, ServerManagerRefusesASeparatorOutsideThePassword) {
    lumaro::test::TempDir dir;
    test::ServerManagerScene scene{dir.str()};
    const Boxes refused[] = {{"家|里", "h", "21", "u", "p"},
                             {"n", "h|x", "21", "u", "p"},
                             {"n", "h", "2|1", "u", "p"},
                             {"n", "h", "21", "u|v", "p"}};
    for (const Boxes& b : refused) {
        SCOPED_TRACE(b[0] + "," + b[1] + "," + b[2] + "," + b[3]);
        scene.manager.open();
        scene.fill(b);
        scene.server.按钮3.userClick();
        EXPECT_EQ(scene.takeMessages(),
                  (std::vector<test::Message>{
                      {"信息：", kSeparatorInConnectionText, ui::MessageIcon::None}}));
        EXPECT_TRUE(scene.server.window.isOpen());  // the user can correct it
        EXPECT_EQ(scene.connects(), 0);
        EXPECT_EQ(scene.setting(keys::kConnectionString), "<absent>");
    }
    scene.fill({"n", "127.0.0.1", "1", "u", "a|b"});  // nothing listens there
    scene.server.按钮3.userClick();
    EXPECT_EQ(scene.connects(), 1);
    const auto stored = ftp::parseConnectionString(scene.setting(keys::kConnectionString));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->password, "a|b");
}

TEST(ConnectionSeparator, SaveRefusesWhatConnectRefusesBeforeAnythingIsWritten) {
    lumaro::test::TempDir dir;
    test::ServerManagerScene scene{dir.str()};
    scene.manager.open();
    struct Case {
        Boxes boxes;
        const char* message;
    };
    const Case refused[] = {
        {{"家|里", "h", "21", "u", "p"}, kSeparatorInConnectionText},
        {{"n", "h|x", "21", "u", "p"}, kSeparatorInConnectionText},
        {{"n", "h", "2|1", "u", "p"}, kSeparatorInConnectionText},
        {{"n", "h", "21", "u|v", "p"}, kSeparatorInConnectionText},
        {{"家\n里", "h", "21", "u", "p"}, kLineBreakInConnectionText},
        {{"n", "h\r", "21", "u", "p"}, kLineBreakInConnectionText},
        {{"n", "h", "21\n", "u", "p"}, kLineBreakInConnectionText},
        {{"n", "h", "21", "u\r\nv", "p"}, kLineBreakInConnectionText},
        {{"n", "h", "21", "u", "p\nw"}, kLineBreakInConnectionText},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.boxes[0] + "," + c.boxes[1] + "," + c.boxes[2] + "," + c.boxes[3] + "," +
                     c.boxes[4]);
        scene.fill(c.boxes);
        scene.server.按钮4.userClick();  // 保存
        EXPECT_EQ(scene.takeMessages(), (std::vector<test::Message>{test::plain(c.message)}));
        EXPECT_TRUE(scene.items().empty());
        scene.store.goFirst();
        EXPECT_TRUE(scene.store.isAfterLast()) << "nothing written to the profile file";
        scene.server.按钮3.userClick();  // 连接 says the same
        EXPECT_EQ(scene.takeMessages(), (std::vector<test::Message>{test::plain(c.message)}));
        EXPECT_EQ(scene.connects(), 0);
    }
    // A "|" in the password is kept whole, so such a server is saved.
    scene.fill({"n", "127.0.0.1", "1", "u", "a|b"});
    scene.server.按钮4.userClick();
    EXPECT_EQ(scene.takeMessages(), (std::vector<test::Message>{test::info("已保存")}));
    EXPECT_EQ(scene.items(), (std::vector<std::string>{"n"}));
}

}  // namespace
}  // namespace lumaro::profiles
