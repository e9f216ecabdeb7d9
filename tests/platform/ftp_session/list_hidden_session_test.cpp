// Listings that show names starting with ".": vsftpd leaves them out of a plain LIST and shows
// them for "LIST -a"; servers that take no options are told apart by their answers and keep
// the plain listing, never some other directory's entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/ftp_session/ftp_session.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp_session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Names = std::vector<std::string>;

Names sortedNames(const std::vector<RemoteEntry>& entries) {
    Names names;
    for (const RemoteEntry& e : entries) {
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Names listCommands(const Names& commands) {
    Names out;
    for (const std::string& c : commands) {
        if (c.rfind("LIST", 0) == 0) {
            out.push_back(c);
        }
    }
    return out;
}

// vsftpd, which hides them from a plain LIST: a folder with other files, a folder with
// nothing but hidden entries, and the session keeping to "-a" once it has seen it work.
TEST(HiddenEntries, VsftpdShowsThemForListAll) {
    test::TempDir root("lumaro-vsftpd-root");
    test::TempDir work("lumaro-vsftpd-work");
    std::string error;
    const auto server = test::FtpServerProcess::startVsftpd(root.str(), work.str(), {}, error);
    ASSERT_TRUE(server) << error;
    const fs::path area = server->writableArea();
    fs::create_directories(area / "site" / ".well-known");
    test::writeFile(area / "site" / ".htaccess", "deny");
    test::writeFile(area / "site" / "index.html", "<p>");
    fs::create_directories(area / "hidden-only");
    test::writeFile(area / "hidden-only" / ".htaccess", "deny");
    fs::create_directories(area / "empty");

    FtpSession session;
    ASSERT_TRUE(session.connect("127.0.0.1", server->port(), server->user(), server->password()));
    const std::string base = server->remoteArea();
    struct Case {
        std::string directory;
        Names expected;
    };
    const Case cases[] = {
        {base + "/hidden-only", {".htaccess"}},
        {base + "/empty", {}},
        {base + "/site", {".htaccess", ".well-known", "index.html"}},
        {base + "/hidden-only", {".htaccess"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        for (const ListCommand command : {ListCommand::Best, ListCommand::List}) {
            std::vector<RemoteEntry> entries;
            ASSERT_TRUE(session.list(c.directory, entries, command)) << session.lastError().message;
            EXPECT_EQ(sortedNames(entries), c.expected);
        }
    }
}

// Servers that read "-a" otherwise: as a name (the listing fails) or as options before a
// path they then ignore, listing the current directory instead. The plain listing stands, for
// an empty directory too.
TEST(HiddenEntries, ServersWithoutOptionsKeepThePlainListing) {
    for (const bool globbing : {false, true}) {
        SCOPED_TRACE(globbing ? "options end the argument" : "options read as a name");
        test::ScriptedServerConfig config;
        config.files = {{"/pub/d/a.txt", "a"}, {"/top.txt", "t"}};
        config.directories = {"/pub/e"};
        if (globbing) {
            config.faults = {test::HostileFault::GlobbingList};
        }
        test::ScriptedFtpServer server(config);
        FtpSession session{FtpTimeouts{2000ms, 2000ms, 2000ms, 2000ms}};
        ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
        // The current directory by its path: a server listing the current directory for
        // "LIST -a /" answers right by chance, which must not count as understanding "-a".
        std::vector<RemoteEntry> top;
        ASSERT_TRUE(session.list("/", top)) << session.lastError().message;
        EXPECT_EQ(sortedNames(top), (Names{"pub", "top.txt"}));
        for (int round = 0; round < 2; ++round) {
            std::vector<RemoteEntry> entries;
            ASSERT_TRUE(session.list("/pub/e", entries)) << session.lastError().message;
            EXPECT_EQ(sortedNames(entries), Names{});
            ASSERT_TRUE(session.list("/pub/d", entries)) << session.lastError().message;
            EXPECT_EQ(sortedNames(entries), Names{"a.txt"});
        }
        // "-a" is tried until an answer shows it is not understood, then left alone.
        const Names lists = listCommands(server.commands());
        EXPECT_EQ(std::count_if(lists.begin(), lists.end(),
                                [](const std::string& c) { return c.rfind("LIST -a", 0) == 0; }),
                  globbing ? 2 : 1);
    }
}

}  // namespace
}  // namespace lumaro::ftp_session
