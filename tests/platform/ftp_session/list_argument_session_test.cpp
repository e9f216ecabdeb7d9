// Directories whose paths a server would not read as one plain path in LIST's argument: the
// scripted server reads it as pure-ftpd does (wildcards expanded, split at blanks, a leading
// "-" taken for options), and each directory is still listed as itself, with the session back
// in its own directory afterwards.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ftp_session/ftp_session.h"
#include "support/scripted_ftp_server.h"

namespace lumaro::ftp_session {
namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

Names namesOf(const std::vector<RemoteEntry>& entries) {
    Names names;
    for (const RemoteEntry& e : entries) {
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GlobbingServer : public testing::Test {
protected:
    GlobbingServer() {
        test::ScriptedServerConfig config;
        config.faults = {test::HostileFault::GlobbingList};
        // Each tricky directory beside the plain one its name would widen or turn into.
        config.files = {{"/w/a*b/in-star.txt", "1"},     {"/w/aXb/in-x.txt", "2"},
                        {"/w/[x]/in-bracket.txt", "3"},  {"/w/x/in-plain.txt", "4"},
                        {"/w/sp ace/in-space.txt", "5"}, {"/w/sp/in-sp.txt", "6"},
                        {"/home/-l/in-dash.txt", "7"},   {"/home/at-home.txt", "8"}};
        server = std::make_unique<test::ScriptedFtpServer>(config);
    }
    void SetUp() override {
        ASSERT_TRUE(session.connect("127.0.0.1", server->port(), "u", "p"));
        ASSERT_TRUE(session.changeDirectory("/home"));
    }

    std::unique_ptr<test::ScriptedFtpServer> server;
    FtpSession session{FtpTimeouts{2000ms, 2000ms, 2000ms, 2000ms}};
};

TEST_F(GlobbingServer, EachDirectoryIsListedAsItself) {
    const struct {
        const char* directory;
        Names names;
    } cases[] = {
        {"/w/a*b", {"in-star.txt"}},     {"/w/[x]/", {"in-bracket.txt"}},
        {"/w/sp ace", {"in-space.txt"}}, {"-l", {"in-dash.txt"}},
        {"/w/x", {"in-plain.txt"}},
    };
    for (const auto& c : cases) {
        std::vector<RemoteEntry> entries;
        ASSERT_TRUE(session.list(c.directory, entries, ListCommand::List)) << c.directory;
        EXPECT_EQ(namesOf(entries), c.names) << c.directory;
        EXPECT_EQ(session.printDirectory(), "/home") << "after " << c.directory;
    }
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE(session.list("", entries, ListCommand::List));
    EXPECT_EQ(namesOf(entries), (Names{"-l", "at-home.txt"}));
}

// A plain path goes as LIST's argument, as before: no detour through CWD.
TEST_F(GlobbingServer, PlainPathsGoAsTheArgument) {
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE(session.list("/w/x", entries, ListCommand::List));
    const Names commands = server->commands();
    EXPECT_EQ(commands.back(), "LIST /w/x");
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "CWD /home"), 1);
}

// A directory that cannot be entered fails as its listing would, and the session stays put.
TEST_F(GlobbingServer, MissingDirectoryFailsAndTheSessionStays) {
    std::vector<RemoteEntry> entries;
    EXPECT_FALSE(session.list("/w/no*such", entries, ListCommand::List));
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::CommandRefused);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(session.printDirectory(), "/home");
}

// A listing from inside whose data went astray fails (in active mode and again in the passive
// mode tried after a 425), and the session still goes back.
TEST(ListFromInside, AFailedListingStillGoesBack) {
    test::ScriptedServerConfig config;
    config.files = {{"/w/sp ace/in-space.txt", "5"}, {"/home/at-home.txt", "8"}};
    config.failedListings = {
        {"LIST", {"425 Failed to establish connection.", "425 Failed to establish connection."}}};
    test::ScriptedFtpServer server(config);
    FtpSession session{FtpTimeouts{2000ms, 2000ms, 2000ms, 2000ms}};
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
    ASSERT_TRUE(session.changeDirectory("/home"));
    std::vector<RemoteEntry> entries;
    EXPECT_FALSE(session.list("/w/sp ace", entries, ListCommand::List));
    EXPECT_EQ(session.printDirectory(), "/home");
}

// A server without PWD: the session cannot come back from inside, so the path goes as LIST's
// argument, which a server that reads it plainly lists right.
TEST(PlainServerWithoutPwd, ListsAPathWithABlankAsItsArgument) {
    test::ScriptedServerConfig config;
    config.files = {{"/w/sp ace/in-space.txt", "5"}};
    config.replies = {{"PWD", "502 Command not implemented."}};
    test::ScriptedFtpServer server(config);
    FtpSession session{FtpTimeouts{2000ms, 2000ms, 2000ms, 2000ms}};
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE(session.list("/w/sp ace", entries, ListCommand::List))
        << session.lastError().message;
    EXPECT_EQ(namesOf(entries), Names{"in-space.txt"});
    EXPECT_EQ(server.commands().back(), "LIST /w/sp ace");
}

}  // namespace
}  // namespace lumaro::ftp_session
