// SftpSession's short commands and listings against OpenSSH's sftp-server.

#include <sys/time.h>

#include <algorithm>
#include <fstream>

#include "platform/sftp_session/sftp_session.h"
#include "sftp_fixture.h"
#include "support/files.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using ftp_session::FtpErrorKind;
using ftp_session::PathCommand;
using ftp_session::PathCommandResult;
using ftp_session::RemoteEntry;

// Returns the first entry with exactly that name, or nullptr. The pointer aims into entries and is
// good only until that vector changes.
const RemoteEntry* find(const std::vector<RemoteEntry>& entries, const std::string& name) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const RemoteEntry& e) { return e.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

class SftpSessionTest : public SftpFixture {};

TEST_F(SftpSessionTest, KnowsItsDirectoryAndChangesItOnlyIntoDirectories) {
    fs::create_directories(disk("sub/deeper"));
    ASSERT_TRUE(writeFile(disk("file.txt"), "abc"));
    auto session = connectSession();
    // The server names the directory by its resolved path, so the expected value is the canonical
    // root.
    EXPECT_EQ(session->printDirectory(), rootPath());

    std::optional<std::string> now;
    ASSERT_TRUE(session->changeDirectoryAndTell("sub", now)) << session->lastError().message;
    EXPECT_EQ(now, rootPath() + "/sub");
    // "deeper/.." resolves against the current directory sub, so the session stays in sub.
    ASSERT_TRUE(session->changeDirectory("deeper/.."));  // relative to where the session is
    EXPECT_EQ(session->printDirectory(), rootPath() + "/sub");

    // Both a regular file and a missing path must be refused, reset now to nullopt and leave the
    // current directory as it was.
    for (const char* notADirectory : {"../file.txt", "../missing"}) {
        EXPECT_FALSE(session->changeDirectoryAndTell(notADirectory, now)) << notADirectory;
        EXPECT_EQ(session->lastError().kind, FtpErrorKind::CommandRefused) << notADirectory;
        EXPECT_EQ(now, std::nullopt);
        EXPECT_EQ(session->printDirectory(), rootPath() + "/sub") << notADirectory;
    }
    EXPECT_TRUE(session->isOpen());
}

TEST_F(SftpSessionTest, ListsSizesDirectoriesAndLinksAsWhatTheyLeadTo) {
    ASSERT_TRUE(writeFile(disk("five.txt"), "12345"));
    fs::create_directory(disk("folder"));
    ASSERT_TRUE(writeFile(disk("folder/inner.bin"), std::string(70000, 'x')));
    fs::create_directory_symlink("folder", disk("to_folder"));
    fs::create_symlink("five.txt", disk("to_file"));
    fs::create_symlink("nowhere", disk("dangling"));
    fs::create_symlink("../five.txt", disk("folder/back"));
    auto session = connectSession();

    std::vector<RemoteEntry> entries;
    // An empty path lists the current directory, the root. It holds exactly the five entries
    // checked below, so "." and ".." are not reported.
    ASSERT_TRUE(session->list("", entries)) << session->lastError().message;
    ASSERT_EQ(entries.size(), 5u);
    struct Expected {
        const char* name;
        std::uint64_t size;
        bool directory;
        bool link;
    };
    // Links are described by what they lead to: to_folder is a directory and to_file has its
    // target's 5 bytes. dangling has nothing to follow, and its 7 is the length of its target text
    // "nowhere", which is a symbolic link's own size.
    for (const Expected& e :
         {Expected{"five.txt", 5, false, false}, Expected{"folder", 0, true, false},
          Expected{"to_folder", 0, true, true}, Expected{"to_file", 5, false, true},
          Expected{"dangling", 7, false, true}}) {
        const RemoteEntry* entry = find(entries, e.name);
        ASSERT_NE(entry, nullptr) << e.name;
        // Only file sizes are checked; directory sizes are not.
        if (!e.directory) {
            EXPECT_EQ(entry->size, e.size) << e.name;
        }
        EXPECT_EQ(entry->isDirectory, e.directory) << e.name;
        EXPECT_EQ(entry->isLink, e.link) << e.name;
    }
    // Another directory by path; the entries go after those already there.
    ASSERT_TRUE(session->list(rootPath() + "/folder", entries));
    // list appends: the 5 entries already there plus inner.bin and back make 7.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(find(entries, "inner.bin")->size, 70000u);
    EXPECT_FALSE(find(entries, "back")->isDirectory);
    // back leads to ../five.txt, so it is a file of 5 bytes.
    EXPECT_EQ(find(entries, "back")->size, 5u);

    EXPECT_FALSE(session->list("missing", entries));
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::CommandRefused);
    // A refused listing adds nothing to entries.
    EXPECT_EQ(entries.size(), 7u);
}

TEST_F(SftpSessionTest, ListsAHundredThousandEntriesAndStopsAtTheListingLimits) {
    fs::create_directory(disk("many"));
    for (int i = 0; i < 100000; ++i) {
        std::ofstream(disk("many/f" + std::to_string(i)));
    }
    auto session = connectSession();
    std::vector<RemoteEntry> entries;
    ASSERT_TRUE(session->list("many", entries)) << session->lastError().message;
    EXPECT_EQ(entries.size(), 100000u);
    EXPECT_NE(find(entries, "f99999"), nullptr);

    // With limits of 1000 and 1 << 30, the 100000 entries are too many and the listing is refused.
    session->setListingLimits({1000, std::uint64_t{1} << 30});
    // The one entry placed beforehand shows that a refused listing leaves entries as it found
    // them, not half filled.
    entries.assign(1, RemoteEntry{"kept"});
    EXPECT_FALSE(session->list("many", entries));
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::ListingTooLarge);
    EXPECT_EQ(entries.size(), 1u);
    // The session goes on after the refused listing.
    session->setListingLimits({});
    entries.clear();
    EXPECT_TRUE(session->list("many", entries));
    EXPECT_EQ(entries.size(), 100000u);
}

TEST_F(SftpSessionTest, FileStampTellsSizeAndModifiedTimeInUtc) {
    ASSERT_TRUE(writeFile(disk("stamped.txt"), "0123456789"));
    // utimes takes the access time, then the modification time; both get the same instant.
    const timeval times[2] = {{1704164645, 0}, {1704164645, 0}};  // 2024-01-02 03:04:05 UTC
    ASSERT_EQ(::utimes(disk("stamped.txt").c_str(), times), 0);
    auto session = connectSession();
    ftp_session::FileStamp stamp;
    ASSERT_TRUE(session->fileStamp("stamped.txt", stamp));
    EXPECT_EQ(stamp.size, 10u);
    // The stamp is 14 digits, YYYYMMDDHHMMSS, in UTC.
    EXPECT_EQ(stamp.modified, "20240102030405");
    // A missing file leaves the stamp empty; the conversation did not fail.
    EXPECT_TRUE(session->fileStamp("missing.txt", stamp));
    EXPECT_EQ(stamp, ftp_session::FileStamp{});
}

TEST_F(SftpSessionTest, ShortCommandsChangeTheDiskAndRefusalsSayWhy) {
    ASSERT_TRUE(writeFile(disk("old.txt"), "x"));
    ASSERT_TRUE(writeFile(disk("taken.txt"), "y"));
    auto session = connectSession();
    EXPECT_TRUE(session->makeDirectory("made"));
    EXPECT_TRUE(fs::is_directory(disk("made")));
    EXPECT_TRUE(session->rename("old.txt", "made/new.txt"));
    EXPECT_TRUE(fs::exists(disk("made/new.txt")));
    // posix-rename replaces an existing file, as FTP servers' RNTO does.
    EXPECT_TRUE(session->rename("made/new.txt", "taken.txt"));
    EXPECT_EQ(readFile(disk("taken.txt")), "x");
    EXPECT_TRUE(session->deleteFile("taken.txt"));
    EXPECT_TRUE(session->removeDirectory("made"));
    EXPECT_FALSE(fs::exists(disk("made")));

    EXPECT_FALSE(session->deleteFile("taken.txt"));
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::CommandRefused);
    EXPECT_EQ(session->lastError().message, "No such file");
    // An empty path is refused as an invalid argument, a different kind from the server's
    // refusals.
    EXPECT_FALSE(session->deleteFile(""));
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::InvalidArgument);
    EXPECT_TRUE(session->isOpen());
}

TEST_F(SftpSessionTest, PipelinedDeletesAnswerEachCommandOnItsOwn) {
    for (const char* name : {"a", "b", "d"}) {
        ASSERT_TRUE(writeFile(disk(name), "1"));
    }
    fs::create_directories(disk("full/inside"));
    fs::create_directory(disk("empty"));
    auto session = connectSession();
    // The second command names a missing file and the third a directory that is not empty. Those
    // two fail, and the commands after them still run.
    const std::vector<PathCommand> commands{{"DELE", "a"}, {"DELE", "missing"}, {"RMD", "full"},
                                            {"DELE", "b"}, {"RMD", "empty"},    {"DELE", "d"}};
    std::vector<PathCommandResult> results;
    EXPECT_TRUE(session->runPathCommands(commands, results));
    ASSERT_EQ(results.size(), commands.size());
    const bool expectOk[] = {true, false, false, true, true, true};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_TRUE(results[i].answered) << i;
        EXPECT_EQ(results[i].ok, expectOk[i]) << i;
        if (!expectOk[i]) {
            EXPECT_EQ(results[i].error.kind, FtpErrorKind::CommandRefused) << i;
        }
    }
    // Each result carries its own server message.
    EXPECT_EQ(results[1].error.message, "No such file");
    // Only the directory that was not empty is left in the root.
    EXPECT_EQ(sorted(everyNameIn(m_root.path())), (std::vector<std::string>{"full"}));
}

TEST_F(SftpSessionTest, ABatchCutByTheLostLinkSaysWhichCommandsWereNeverAnswered) {
    auto session = connectSession();
    // The server dies before the batch is sent, so no command can be answered.
    m_server->killServers();
    std::vector<PathCommandResult> results;
    EXPECT_FALSE(session->runPathCommands({{"DELE", "a"}, {"DELE", "b"}}, results));
    ASSERT_EQ(results.size(), 2u);
    for (const PathCommandResult& result : results) {
        EXPECT_FALSE(result.answered);
        EXPECT_EQ(result.error.kind, FtpErrorKind::ConnectionClosed);
    }
    EXPECT_FALSE(session->isOpen());
}

TEST_F(SftpSessionTest, ClosedWhileIdleSeesTheServerGoneWithoutWaiting) {
    auto session = connectSession();
    // A live server with nothing pending reads as not closed.
    EXPECT_FALSE(session->closedWhileIdle());
    m_server->killServers();
    // Seeing the server gone also closes the session and records ConnectionClosed as its last
    // error.
    EXPECT_TRUE(session->closedWhileIdle());
    EXPECT_FALSE(session->isOpen());
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::ConnectionClosed);
    // A new connect opens a new link.
    auto again = connectSession();
    EXPECT_TRUE(again->isOpen());
}

}  // namespace
}  // namespace lumaro::test
