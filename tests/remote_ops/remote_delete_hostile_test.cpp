// The remote delete against the scripted server playing broken or hostile servers: listings
// that hold ".", "..", names with "/", names twice and links; a tree without end; refusals;
// a connection cut halfway; and a server that goes away. Each test checks the exact commands
// the server got.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/status_parts.h"
#include "ftp/ftp_client_test_support.h"
#include "ftp/run_reconnect.h"
#include "remote_ops/remote_ops_scene.h"

namespace lumaro::test {
namespace {

using Strings = std::vector<std::string>;
constexpr std::chrono::milliseconds kLimit{10000};

// The listings and changes among `commands`, in order.
Strings listingsAndChanges(const Strings& commands) {
    Strings out;
    for (const std::string& command : commands) {
        for (const char* verb : {"LIST ", "DELE ", "RMD "}) {
            if (command.rfind(verb, 0) == 0) {
                out.push_back(command);
            }
        }
    }
    return out;
}

int countOf(const Strings& commands, const std::string& verb) {
    return static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](const auto& c) {
        return c.rfind(verb + " ", 0) == 0;
    }));
}

// A listener on a port that takes connections and never says a word; counts them at the end.
class SilentListener {
public:
    explicit SilentListener(std::uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening =
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 16) == 0;
    }
    ~SilentListener() {
        for (int fd : m_taken) {
            ::close(fd);
        }
        ::close(m_fd);
    }
    bool listening() const { return m_listening; }
    int connectionsSoFar() {
        for (int fd; (fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            m_taken.push_back(fd);
        }
        return static_cast<int>(m_taken.size());
    }

private:
    int m_fd = -1;
    bool m_listening = false;
    std::vector<int> m_taken;
};

class RemoteDeleteHostile : public ::testing::Test {
protected:
    // Serves `config`, connects and shows /pub, selects `captions` and chooses the command;
    // the worker may still run.
    void startDelete(ScriptedServerConfig config, const Strings& captions) {
        config.directories.insert("/pub");
        server = std::make_unique<ScriptedFtpServer>(std::move(config));
        s.useScriptedServer(*server);
        s.connectAndShow("/pub");
        shownBefore = server->commands().size();
        s.f.user().select(s.f.ui().远程文件框, captions);
        SystemFixture::choose(s.f.named().菜单项_删除文件或目录);
    }
    void deleteFrom(ScriptedServerConfig config, const Strings& captions) {
        startDelete(std::move(config), captions);
        s.f.waitForWorkers();
    }
    // The listings and changes sent by the delete itself.
    Strings sentByDelete() {
        const Strings commands = server->commands();
        return listingsAndChanges(
            Strings(commands.begin() + static_cast<long>(shownBefore), commands.end()));
    }

    RemoteOpsScene s;
    std::unique_ptr<ScriptedFtpServer> server;
    std::size_t shownBefore = 0;
};

// "." and ".." are never walked into or deleted, a name with "/" is never joined, a name
// listed twice is listed and deleted once, and a link is deleted, never listed.
TEST_F(RemoteDeleteHostile, OnlyNamesOfTheTreeAreTouched) {
    ScriptedServerConfig config;
    config.files = {{"/pub/d/f.txt", "f"}, {"/pub/d/ln", "link"}, {"/pub/d/s/g.txt", "g"}};
    config.listingLinesOf = {
        {"/pub/d",
         {listedDirectory("."), listedDirectory(".."), listedFile("../escape.txt"),
          listedDirectory("a/b"), "lrwxrwxrwx    1 0        0       4 Jan 01  2024 ln -> /etc",
          listedDirectory("s"), listedDirectory("s"), listedFile("f.txt"), listedFile("f.txt")}},
        {"/pub/d/s", {listedFile("g.txt"), listedDirectory(".."), listedFile("/etc/passwd")}},
    };
    deleteFrom(config, {"d"});
    EXPECT_EQ(sentByDelete(),
              (Strings{"LIST /pub/d", "LIST /pub/d/s", "DELE /pub/d/s/g.txt", "DELE /pub/d/f.txt",
                       "DELE /pub/d/ln", "RMD /pub/d/s", "RMD /pub/d"}));
    EXPECT_EQ(
        s.f.user().logLines(),
        (Strings{"删除“/pub/d/s/g.txt”文件成功", "删除“/pub/d/f.txt”文件成功",
                 "删除“/pub/d/ln”文件成功", "删除“/pub/d/s”目录成功", "删除“/pub/d”目录成功"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：5个");
    EXPECT_EQ(s.f.remoteNames(), Strings{});
    EXPECT_FALSE(server->tree().isDirectory("/pub/d"));
}

// A server that reads LIST's argument as a shell would (pure-ftpd): "[x]" would list the
// folder "x", and "s p" the folder "s". The tree selected goes whole; its look-alikes stay.
TEST_F(RemoteDeleteHostile, NamesAServerWouldExpandAreListedAsThemselves) {
    ScriptedServerConfig config;
    config.faults = {HostileFault::GlobbingList};
    config.files = {{"/pub/[x]/in.txt", "1"},
                    {"/pub/[x]/s p/deep.txt", "2"},
                    {"/pub/x/keep.txt", "3"},
                    {"/pub/[x]/s/keep-too.txt", "4"}};
    deleteFrom(config, {"[x]"});
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：6个");
    EXPECT_FALSE(server->tree().isDirectory("/pub/[x]"));
    EXPECT_TRUE(server->tree().isFile("/pub/x/keep.txt"));
}

// Rows whose captions are no plain name are never sent, whatever the list shows.
TEST_F(RemoteDeleteHostile, CaptionsThatAreNoNameAreNeverSent) {
    ScriptedServerConfig config;
    config.files = {{"/pub/x.txt", "x"}, {"/etc/passwd", "root"}};
    server = std::make_unique<ScriptedFtpServer>(config);
    s.useScriptedServer(*server);
    s.connectAndShow("/pub");
    for (const char* caption : {"..", "../etc", "."}) {
        s.f.ui().远程文件框.addRow(caption, 0);  // as a create with such a typed name adds them
    }
    const std::size_t before = server->commands().size();
    s.f.user().select(s.f.ui().远程文件框, {"..", "../etc", "."});
    s.f.user().choose(s.f.named().菜单项_删除文件或目录);
    EXPECT_EQ(server->commands().size(), before);
    EXPECT_EQ(s.f.user().logLines(), (Strings{"删除“.”失败", "删除“../etc”失败", "删除“..”失败"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：0个");
    EXPECT_TRUE(server->tree().isFile("/etc/passwd"));
}

// A server that lists a new subdirectory in every directory below /pub/deep: the walk stops at
// the longest path it lists, and every directory it found is still removed, deepest first.
TEST_F(RemoteDeleteHostile, ATreeWithoutEndEnds) {
    ScriptedServerConfig config;
    config.directories = {"/pub/deep"};
    config.listingLinesOf = {{"/pub/deep/*", {listedDirectory(std::string(250, 'x'))}}};
    deleteFrom(config, {"deep"});
    const Strings sent = sentByDelete();
    EXPECT_EQ(countOf(sent, "LIST"), 17);  // /pub/deep and 16 levels below fit in 4096 bytes
    EXPECT_EQ(countOf(sent, "RMD"), 18);   // the deepest one found is removed, not listed
    for (const std::string& command : sent) {
        if (command.rfind("LIST ", 0) == 0) {
            EXPECT_LE(command.size(), std::string("LIST ").size() + 4096);
        }
    }
    EXPECT_EQ(sent.back(), "RMD /pub/deep");
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：1个");  // only /pub/deep was there
}

// Refused deletions are logged as failures and the rest goes on; a row with any failure in
// its tree stays. (b.txt and z.txt are listed but not there: the server refuses them.)
TEST_F(RemoteDeleteHostile, RefusedDeletionsAreLoggedAndTheRestGoesOn) {
    ScriptedServerConfig config;
    config.files = {{"/pub/d/a.txt", "a"}};
    config.listingLinesOf = {{"/pub", {listedDirectory("d"), listedFile("z.txt")}},
                             {"/pub/d", {listedFile("a.txt"), listedFile("b.txt")}}};
    deleteFrom(config, {"d", "z.txt"});
    EXPECT_EQ(s.f.user().logLines(),
              (Strings{"删除“z.txt”失败", "删除“/pub/d/b.txt”文件失败",
                       "删除“/pub/d/a.txt”文件成功", "删除“/pub/d”目录成功"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：2个");
    EXPECT_EQ(s.f.remoteNames(), (Strings{"d", "z.txt"}));
}

// A listing whose data never came (the server answered 425 after opening the connection) is
// asked once more, so the directory is not taken for empty; a second such answer leaves it
// for empty, and then its removal fails and says so.
TEST_F(RemoteDeleteHostile, AListingWhoseDataWentAstrayIsAskedAgain) {
    ScriptedServerConfig config;
    config.files = {{"/pub/d/a.txt", "a"}, {"/pub/d/b.txt", "b"}, {"/pub/e/c.txt", "c"}};
    const std::string astray = "425 Failed to establish connection.";
    config.failedListings = {{"LIST /pub/d", {astray}}, {"LIST /pub/e", {astray, astray}}};
    deleteFrom(config, {"d", "e"});
    const Strings sent = sentByDelete();
    EXPECT_EQ(countOf(sent, "LIST"), 4);
    EXPECT_FALSE(server->tree().isDirectory("/pub/d"));
    EXPECT_TRUE(server->tree().isFile("/pub/e/c.txt"));
    const Strings lines = s.f.user().logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "删除“/pub/e”目录失败"), lines.end());
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：3个");
    EXPECT_EQ(s.f.remoteNames(), Strings{"e"});
}

// Five files in /pub/d; the third deletion waits for its answer until released.
ScriptedServerConfig fiveFilesHoldingTheThirdDeletion() {
    ScriptedServerConfig config;
    for (int i = 1; i <= 5; ++i) {
        config.files["/pub/d/f" + std::to_string(i) + ".txt"] = "x";
    }
    config.holdVerb = "DELE";
    config.holdOccurrence = 3;
    return config;
}

// The connection is cut while the third deletion waits for its answer: that deletion is
// repeated on a new connection, and the run goes on as if nothing had happened but for the
// log's line on the second login.
TEST_F(RemoteDeleteHostile, ACutConnectionIsLoggedInAgain) {
    startDelete(fiveFilesHoldingTheThirdDeletion(), {"d"});
    ASSERT_TRUE(server->waitUntilHeld(kLimit));
    EXPECT_GE(ftp::test_support::cutConnectionsTo(server->port()), 1);
    s.f.waitForWorkers();
    EXPECT_EQ(s.f.user().logLines(),
              (Strings{"与服务器的连接已断开，已重新连接", "删除“/pub/d/f5.txt”文件成功",
                       "删除“/pub/d/f4.txt”文件成功", "删除“/pub/d/f3.txt”文件成功",
                       "删除“/pub/d/f2.txt”文件成功", "删除“/pub/d/f1.txt”文件成功",
                       "删除“/pub/d”目录成功"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：6个");
    // f3.txt twice; f4.txt too when the cut took its reply with it (its deletion was
    // pipelined with f3.txt's).
    const int deletions = countOf(sentByDelete(), "DELE");
    EXPECT_GE(deletions, 6);
    EXPECT_LE(deletions, 7);
    EXPECT_FALSE(server->tree().isDirectory("/pub/d"));
    server->release();
}

// The server goes away while the third deletion waits (it is never carried out). With the
// run's waits cut down to one try at once: that deletion and every one after it fail, after
// that one login again, at once and each with its line, without asking anybody: a listener
// put on the server's port afterwards hears at most that one login.
TEST_F(RemoteDeleteHostile, ALostServerFailsTheRestPromptly) {
    startDelete(fiveFilesHoldingTheThirdDeletion(), {"d"});
    ASSERT_TRUE(server->waitUntilHeld(kLimit));
    s.f.process().ftp.setReconnectWaits({std::chrono::milliseconds(0)});
    const std::uint16_t port = server->port();
    server->stopServing();
    SilentListener silent(port);
    s.f.waitForWorkers();
    const Strings lines = s.f.user().logLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "删除“/pub/d/f5.txt”文件成功");
    EXPECT_EQ(lines[1], "删除“/pub/d/f4.txt”文件成功");
    EXPECT_EQ(Strings(lines.begin() + 2, lines.end()),
              (Strings{std::string(ftp::kServerGoneLine), "删除“/pub/d/f3.txt”文件失败",
                       "删除“/pub/d/f2.txt”文件失败", "删除“/pub/d/f1.txt”文件失败",
                       "删除“/pub/d”目录失败"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：2个");
    EXPECT_TRUE(server->tree().isFile("/pub/d/f3.txt"));
    EXPECT_EQ(s.f.remoteNames(), Strings{"d"});
    if (silent.listening()) {
        EXPECT_LE(silent.connectionsSoFar(), 1);
    }
}

// Ten files in /pub/d, f01.txt to f10.txt, deleted from the last listed to the first.
ScriptedServerConfig tenFilesIn(const std::string& directory) {
    ScriptedServerConfig config;
    for (int i = 1; i <= 10; ++i) {
        config.files[directory + "/f" + (i < 10 ? "0" : "") + std::to_string(i) + ".txt"] = "x";
    }
    return config;
}

Strings tenFileLines(const std::string& directory, const std::string& failed) {
    Strings lines;
    for (int i = 10; i >= 1; --i) {
        const std::string path =
            directory + "/f" + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        lines.push_back("删除“" + path + "”文件" + (path == failed ? "失败" : "成功"));
    }
    return lines;
}

// The deletions of a tree go out together, before any reply is read; a refusal among them
// (f04.txt is listed but not there) is that entry's failure alone, in its place in the log.
TEST_F(RemoteDeleteHostile, ARefusalWithinABatchIsThatEntrysFailure) {
    ScriptedServerConfig config = tenFilesIn("/pub/d");
    config.files.erase("/pub/d/f04.txt");
    Strings listing;
    for (int i = 1; i <= 10; ++i) {
        listing.push_back(
            listedFile("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt"));
    }
    config.listingLinesOf = {{"/pub/d", listing}};
    deleteFrom(config, {"d"});
    Strings expected = tenFileLines("/pub/d", "/pub/d/f04.txt");
    expected.push_back("删除“/pub/d”目录成功");
    EXPECT_EQ(s.f.user().logLines(), expected);
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：10个");
    EXPECT_FALSE(server->tree().isDirectory("/pub/d"));
    // All eleven deletions arrived before the server had answered any of them.
    const std::vector<CommandArrival> all = server->arrivals();
    std::vector<CommandArrival> deletions;
    for (auto a = all.begin() + static_cast<long>(shownBefore); a != all.end(); ++a) {
        if (a->line.rfind("DELE ", 0) == 0 || a->line.rfind("RMD ", 0) == 0) {
            deletions.push_back(*a);
        }
    }
    EXPECT_EQ(deletions.size(), 11u);
    EXPECT_EQ(roundTripsOf(deletions), 1u);
}

// The server hangs up on the fourth deletion of a batch, with the rest of the batch unread:
// the three answered are logged by their replies; the fourth, whose reply never came, is
// repeated once on a new login, and the rest are sent again. Every entry is logged once, in
// order, after the line on the second login.
TEST_F(RemoteDeleteHostile, AConnectionDroppedWithinABatchLosesNoEntry) {
    ScriptedServerConfig config = tenFilesIn("/pub/d");
    config.dropVerb = "DELE";
    config.dropOccurrence = 4;
    deleteFrom(config, {"d"});
    Strings expected{"与服务器的连接已断开，已重新连接"};
    for (const std::string& line : tenFileLines("/pub/d", "")) {
        expected.push_back(line);
    }
    expected.push_back("删除“/pub/d”目录成功");
    EXPECT_EQ(s.f.user().logLines(), expected);
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：11个");
    EXPECT_EQ(countOf(sentByDelete(), "DELE"), 11);  // f07.txt twice: dropped, then repeated
    EXPECT_FALSE(server->tree().isDirectory("/pub/d"));
    EXPECT_EQ(s.f.remoteNames(), Strings{});
}

}  // namespace
}  // namespace lumaro::test
