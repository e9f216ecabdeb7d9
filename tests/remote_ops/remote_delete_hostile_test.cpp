// The remote delete against the scripted server playing broken or hostile servers: listings
// that hold ".", "..", names with "/", names twice and links; a tree without end; refusals;
// and a server that goes away halfway. Each test checks the exact commands the server got.
#include <gtest/gtest.h>

#include "app/status_parts.h"
#include "remote_ops/remote_ops_scene.h"

namespace lumaro::test {
namespace {

// The listings and changes among `commands`, in order.
std::vector<std::string> listingsAndChanges(const std::vector<std::string>& commands) {
    std::vector<std::string> out;
    for (const std::string& command : commands) {
        for (const char* verb : {"LIST ", "DELE ", "RMD "}) {
            if (command.rfind(verb, 0) == 0) {
                out.push_back(command);
            }
        }
    }
    return out;
}

int countOf(const std::vector<std::string>& commands, const std::string& verb) {
    return static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](const auto& c) {
        return c.rfind(verb + " ", 0) == 0;
    }));
}

class RemoteDeleteHostile : public ::testing::Test {
protected:
    // Serves `config`, connects and shows /pub, then deletes the rows `captions`.
    void deleteFrom(ScriptedServerConfig config, const std::vector<std::string>& captions) {
        config.listings.emplace("/", std::vector<std::string>{listedDirectory("pub")});
        server = std::make_unique<ScriptedFtpServer>(std::move(config));
        s.useScriptedServer(*server);
        s.connectAndShow("/pub");
        shownBefore = server->commands().size();
        s.select(captions);
        s.choose(s.f.named().菜单项_删除文件或目录);
    }
    // The listings and changes sent by the delete itself.
    std::vector<std::string> sentByDelete() {
        const std::vector<std::string> commands = server->commands();
        return listingsAndChanges(std::vector<std::string>(
            commands.begin() + static_cast<long>(shownBefore), commands.end()));
    }

    RemoteOpsScene s;
    std::unique_ptr<ScriptedFtpServer> server;
    std::size_t shownBefore = 0;
};

// "." and ".." are never walked into or deleted, a name with "/" is never joined, a name
// listed twice is listed and deleted once, and a link is deleted, never listed.
TEST_F(RemoteDeleteHostile, OnlyNamesOfTheTreeAreTouched) {
    ScriptedServerConfig config;
    config.listings = {
        {"/pub", {listedDirectory("d")}},
        {"/pub/d",
         {listedDirectory("."), listedDirectory(".."), listedFile("../escape.txt"),
          listedDirectory("a/b"), "lrwxrwxrwx    1 0        0       4 Jan 01  2024 ln -> /etc",
          listedDirectory("s"), listedDirectory("s"), listedFile("f.txt"), listedFile("f.txt")}},
        {"/pub/d/s", {listedFile("g.txt"), listedDirectory(".."), listedFile("/etc/passwd")}},
    };
    deleteFrom(config, {"d"});
    EXPECT_EQ(sentByDelete(),
              (std::vector<std::string>{"LIST /pub/d", "LIST /pub/d/s", "DELE /pub/d/s/g.txt",
                                        "DELE /pub/d/f.txt", "DELE /pub/d/ln", "RMD /pub/d/s",
                                        "RMD /pub/d"}));
    EXPECT_EQ(s.logLines(),
              (std::vector<std::string>{"删除“/pub/d/s/g.txt”文件成功",
                                        "删除“/pub/d/f.txt”文件成功", "删除“/pub/d/ln”文件成功",
                                        "删除“/pub/d/s”目录成功", "删除“/pub/d”目录成功"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：5个");
    EXPECT_EQ(s.f.remoteNames(), std::vector<std::string>{});
}

// Rows whose captions are no plain name are never sent, whatever the list shows.
TEST_F(RemoteDeleteHostile, CaptionsThatAreNoNameAreNeverSent) {
    ScriptedServerConfig config;
    config.listings = {{"/", {listedDirectory("pub")}}, {"/pub", {listedFile("x.txt")}}};
    server = std::make_unique<ScriptedFtpServer>(config);
    s.useScriptedServer(*server);
    s.connectAndShow("/pub");
    auto& list = s.f.ui().远程文件框;
    for (const char* caption : {"..", "../etc", "."}) {
        list.addRow(caption, 0);  // as a create with such a typed name would add them
    }
    const std::size_t before = server->commands().size();
    s.select({"..", "../etc", "."});
    s.choose(s.f.named().菜单项_删除文件或目录);
    EXPECT_EQ(server->commands().size(), before);
    EXPECT_EQ(s.logLines(),
              (std::vector<std::string>{"删除“.”失败", "删除“../etc”失败", "删除“..”失败"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：0个");
}

// A server that lists a new subdirectory in every directory: the walk stops at the longest
// path it lists and every directory it found is still removed, deepest first.
TEST_F(RemoteDeleteHostile, ATreeWithoutEndEnds) {
    ScriptedServerConfig config;
    config.listings = {{"/pub", {listedDirectory("deep")}}};
    config.endlessTreeBelow = "/pub/deep";
    config.endlessName = std::string(250, 'x');  // a few levels reach the longest path
    deleteFrom(config, {"deep"});
    const std::vector<std::string> sent = sentByDelete();
    const int lists = countOf(sent, "LIST");
    const int removals = countOf(sent, "RMD");
    EXPECT_EQ(lists, 17);  // /pub/deep and 16 levels below it fit in 4096 bytes
    for (const std::string& command : listingsAndChanges(sent)) {
        if (command.rfind("LIST ", 0) == 0) {
            EXPECT_LE(command.size(), std::string("LIST ").size() + 4096);
        }
    }
    EXPECT_EQ(removals, lists + 1);  // the deepest directory found is removed, not listed
    EXPECT_EQ(sent.back(), "RMD /pub/deep");
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：" + std::to_string(removals) + "个");
}

// Refused deletions are logged as failures and the rest goes on; the directory's row stays.
TEST_F(RemoteDeleteHostile, RefusedDeletionsAreLoggedAndTheRestGoesOn) {
    ScriptedServerConfig config;
    config.listings = {{"/pub", {listedDirectory("d"), listedFile("z.txt")}},
                       {"/pub/d", {listedFile("a.txt"), listedFile("b.txt")}}};
    config.refused = {"/pub/d/b.txt", "/pub/z.txt"};
    deleteFrom(config, {"d", "z.txt"});
    EXPECT_EQ(s.logLines(),
              (std::vector<std::string>{"删除“z.txt”失败", "删除“/pub/d/b.txt”文件失败",
                                        "删除“/pub/d/a.txt”文件成功", "删除“/pub/d”目录成功"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：2个");
    EXPECT_EQ(s.f.remoteNames(), (std::vector<std::string>{"d", "z.txt"}));
}

// The server goes away after two deletions: the next deletion fails, and after one attempt to
// log in again every remaining one fails at once, each with its line, and the count comes.
TEST_F(RemoteDeleteHostile, ALostConnectionFailsTheRestPromptly) {
    ScriptedServerConfig config;
    std::vector<std::string> files;
    for (int i = 1; i <= 5; ++i) {
        files.push_back(listedFile("f" + std::to_string(i) + ".txt"));
    }
    config.listings = {{"/pub", {listedDirectory("d")}}, {"/pub/d", files}};
    config.goneAfterChanges = 2;
    deleteFrom(config, {"d"});
    EXPECT_EQ(s.logLines(), (std::vector<std::string>{
                                "删除“/pub/d/f5.txt”文件成功", "删除“/pub/d/f4.txt”文件成功",
                                "删除“/pub/d/f3.txt”文件失败", "删除“/pub/d/f2.txt”文件失败",
                                "删除“/pub/d/f1.txt”文件失败", "删除“/pub/d”目录失败"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：2个");
    const std::vector<std::string> sent = sentByDelete();
    EXPECT_EQ(countOf(sent, "DELE"), 2);
    EXPECT_EQ(countOf(sent, "RMD"), 0);
    // The first connection, then one login again for the repeat of f3.txt, then nothing more:
    // the remaining deletions never wait on the server.
    EXPECT_EQ(server->connectionsAccepted(), 2);
    EXPECT_EQ(s.f.remoteNames(), std::vector<std::string>{"d"});
}

// The server drops the connection after two deletions but takes the next login: the deletion
// that met the closed connection is repeated on a new one, and the run goes on as if nothing
// happened.
TEST_F(RemoteDeleteHostile, ADroppedConnectionIsLoggedInAgain) {
    ScriptedServerConfig config;
    config.listings = {
        {"/pub", {listedDirectory("d")}},
        {"/pub/d", {listedFile("f1.txt"), listedFile("f2.txt"), listedFile("f3.txt")}}};
    config.goneAfterChanges = 2;
    config.comesBack = true;
    deleteFrom(config, {"d"});
    EXPECT_EQ(s.logLines(), (std::vector<std::string>{
                                "删除“/pub/d/f3.txt”文件成功", "删除“/pub/d/f2.txt”文件成功",
                                "删除“/pub/d/f1.txt”文件成功", "删除“/pub/d”目录成功"}));
    EXPECT_EQ(s.f.status(app::kOperationPart), "删除文件：4个");
    EXPECT_EQ(server->connectionsAccepted(), 2);
    EXPECT_EQ(s.f.remoteNames(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumaro::test
