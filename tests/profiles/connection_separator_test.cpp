// The connection string separates its five pieces by "|". A password holding "|" is kept
// whole; a name, address, port or user holding one would be read back as other pieces, so the
// server-management window refuses to connect with it and says why.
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

}  // namespace
}  // namespace lumaro::profiles
