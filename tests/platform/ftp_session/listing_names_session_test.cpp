// Names a hostile server lists reach no caller of FtpSession::list: the scripted server
// lists ".", "..", and names holding "/" beside ordinary ones over a real data connection.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ftp_session/ftp_session.h"
#include "support/scripted_ftp_server.h"

namespace lumaro::ftp_session {
namespace {

using namespace std::chrono_literals;

TEST(ListingNames, UnsafeNamesFromAServerAreDroppedWhereTheListingIsRead) {
    test::ScriptedServerConfig config;
    // Every line reads as a plain file of 2 bytes, so only the name at the end differs and each
    // kept entry must still carry size 2.
    const std::string linePrefix = "-rw-r--r--   1 ftp      ftp             2 Mar  7 11:52 ";
    config.listingLines = {linePrefix + ".",
                           linePrefix + "..",
                           linePrefix + "../../outside.txt",
                           linePrefix + "/etc/passwd",
                           linePrefix + "sub/inner.txt",
                           linePrefix + "back\\slash.txt",
                           linePrefix + "...",
                           linePrefix + "plain.txt"};
    test::ScriptedFtpServer server(config);
    FtpSession session(FtpTimeouts{2000ms, 2000ms, 2000ms, 2000ms});
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
    std::vector<RemoteEntry> entries;
    // list still returns true although five of the eight lines give no entry.
    ASSERT_TRUE(session.list("", entries));
    std::vector<std::string> names;
    for (const RemoteEntry& e : entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.size, 2u) << e.name;
    }
    // Sorting makes the check independent of the order in which kept entries come back.
    std::sort(names.begin(), names.end());
    // Dropped are ".", ".." and every name holding "/", whether it climbs out, starts at the root
    // or names a subfolder; "..." and a name holding a backslash pass.
    EXPECT_EQ(names, (std::vector<std::string>{"...", "back\\slash.txt", "plain.txt"}));
}

}  // namespace
}  // namespace lumaro::ftp_session
