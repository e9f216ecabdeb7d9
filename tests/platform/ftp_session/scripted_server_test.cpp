// The session's commands against the scripted server's served tree, the server's replies
// replaced by a test's own, and several faults at once.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ftp_session/ftp_session.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp_session {
namespace {

using test::HostileFault;
using test::ScriptedFtpServer;
using test::ScriptedServerConfig;
using namespace std::chrono_literals;

FtpTimeouts quick() {
    return FtpTimeouts{5000ms, 5000ms, 5000ms, 5000ms};
}

// "d name" / "f name size", sorted.
std::vector<std::string> shown(const std::vector<RemoteEntry>& entries) {
    std::vector<std::string> out;
    for (const RemoteEntry& e : entries) {
        out.push_back(e.isDirectory ? "d " + e.name : "f " + e.name + " " + std::to_string(e.size));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> listed(FtpSession& session, const std::string& directory) {
    std::vector<RemoteEntry> entries;
    EXPECT_TRUE(session.list(directory, entries)) << session.lastError().message;
    return shown(entries);
}

bool storeText(FtpSession& session, const test::TempDir& dir, const std::string& path,
               const std::string& content) {
    test::writeFile(dir.path() / "in", content);
    FILE* file = std::fopen((dir.path() / "in").c_str(), "rb");
    const bool ok = file && session.store(fileno(file), path);
    if (file) {
        std::fclose(file);
    }
    return ok;
}

std::string retrieveText(FtpSession& session, const test::TempDir& dir, const std::string& path) {
    FILE* file = std::fopen((dir.path() / "out").c_str(), "wb");
    const bool ok = file && session.retrieve(path, fileno(file));
    if (file) {
        std::fclose(file);
    }
    return ok ? test::readFile(dir.path() / "out") : "(failed)";
}

// Every command that changes the tree, and the listings that show it, in both formats.
TEST(ScriptedServerTree, CommandsActOnTheServedTree) {
    for (bool mlsd : {false, true}) {
        SCOPED_TRACE(mlsd ? "MLSD" : "LIST");
        ScriptedServerConfig config;
        config.mlsd = mlsd;
        config.files = {{"pub/readme.txt", "hello"}};
        config.directories = {"/empty"};
        ScriptedFtpServer server(config);
        FtpSession session(quick());
        ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
        EXPECT_EQ(session.usesMlsd(), mlsd);
        test::TempDir dir;
        EXPECT_EQ(listed(session, ""), (std::vector<std::string>{"d empty", "d pub"}));
        EXPECT_EQ(listed(session, "/pub"), (std::vector<std::string>{"f readme.txt 5"}));
        EXPECT_EQ(retrieveText(session, dir, "/pub/readme.txt"), "hello");

        EXPECT_TRUE(session.makeDirectory("/drafts"));
        EXPECT_FALSE(session.makeDirectory("/drafts"));  // already there
        EXPECT_EQ(session.lastError().replyCode, 550);
        EXPECT_TRUE(session.changeDirectory("/drafts"));
        EXPECT_EQ(session.printDirectory(), "/drafts");
        EXPECT_TRUE(storeText(session, dir, "draft.txt", "12345"));
        EXPECT_TRUE(session.rename("draft.txt", "final.txt"));
        EXPECT_FALSE(session.rename("draft.txt", "again.txt"));  // gone
        EXPECT_EQ(listed(session, ""), (std::vector<std::string>{"f final.txt 5"}));
        EXPECT_EQ(server.stored("/drafts/final.txt"), "12345");

        EXPECT_FALSE(session.removeDirectory("/drafts"));  // not empty
        EXPECT_TRUE(session.deleteFile("final.txt"));
        EXPECT_FALSE(session.deleteFile("final.txt"));
        EXPECT_TRUE(session.changeDirectory(".."));
        EXPECT_TRUE(session.removeDirectory("drafts"));
        EXPECT_FALSE(session.changeDirectory("/drafts"));
        EXPECT_FALSE(server.tree().isDirectory("/drafts"));
        EXPECT_FALSE(session.removeDirectory("/"));
    }
}

// A reply set by the test replaces the command's own, and the command is not carried out;
// a multi-line one (here a FEAT that offers MLST) is sent as it stands.
TEST(ScriptedServerTree, RepliesCanBeReplaced) {
    ScriptedServerConfig config;
    config.directories = {"/pub"};
    config.replies["MKD"] = "550 Permission denied.";
    config.replies["FEAT"] = "211-Features:\r\n MLST type*;size*;\r\n SIZE\r\n211 End";
    ScriptedFtpServer server(config);
    FtpSession session(quick());
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
    EXPECT_FALSE(session.makeDirectory("/new"));
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::CommandRefused);
    EXPECT_EQ(session.lastError().replyCode, 550);
    EXPECT_FALSE(server.tree().isDirectory("/new"));
    EXPECT_TRUE(session.usesMlsd());
    EXPECT_EQ(listed(session, ""), (std::vector<std::string>{"d pub"}));
    EXPECT_EQ(server.verbs().back(), "MLSD");
}

// Faults combine: replies cut into single bytes, active mode refused, and no size in the
// 150 reply; the session falls back to passive mode and still checks the size with SIZE.
TEST(ScriptedServerTree, SeveralFaultsAtOnce) {
    ScriptedServerConfig config;
    config.faults = {HostileFault::SplitReplies, HostileFault::RefusePort,
                     HostileFault::NoSizeAnnounced, HostileFault::ShortTransferAcked};
    config.files = {{"b.bin", test::patternBytes(10000, 1)}};
    ScriptedFtpServer server(config);
    FtpSession session(quick());
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
    test::TempDir dir;
    EXPECT_EQ(retrieveText(session, dir, "b.bin"), "(failed)");
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::TransferIncomplete);
    std::vector<std::string> verbs = server.verbs();
    verbs.erase(verbs.begin(), std::find(verbs.begin(), verbs.end(), "TYPE") + 1);
    EXPECT_EQ(verbs, (std::vector<std::string>{"SIZE", "PORT", "EPSV", "RETR"}));
}

}  // namespace
}  // namespace lumaro::ftp_session
