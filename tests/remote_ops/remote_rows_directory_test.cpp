// Commands on the remote rows act on the directory the rows were listed from. While a listing
// that will replace the rows is held by the server, every row command is refused with a
// message and sends nothing; a path typed into FTP目录框 without Enter changes nothing of where
// they act; a delete run keeps its directory while the user browses elsewhere; a delete can be
// stopped; and a tree that branches without end is walked only up to the run's bound.
#include <gtest/gtest.h>

#include <functional>

#include "app/status_parts.h"
#include "remote_ops/remote_ops_scene.h"
#include "support/files.h"
#include "ui/headless/scripted_dialogs.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
constexpr std::chrono::milliseconds kLimit{30000};  // generous: only a broken build waits
const std::string kListingUnderWay = "正在读取远程目录，请稍候再试";

// The commands that change the server or fetch from it, among those it got from `from` on.
Strings changesSince(const ScriptedFtpServer& server, std::size_t from) {
    Strings out;
    const Strings all = server.commands();
    for (std::size_t i = from; i < all.size(); ++i) {
        for (const char* verb : {"DELE ", "RMD ", "RETR ", "RNFR ", "RNTO ", "STOR "}) {
            if (all[i].rfind(verb, 0) == 0) {
                out.push_back(all[i]);
            }
        }
    }
    return out;
}

int countSince(const ScriptedFtpServer& server, std::size_t from, const std::string& verb) {
    const Strings all = server.commands();
    return static_cast<int>(
        std::count_if(all.begin() + static_cast<long>(from), all.end(),
                      [&](const std::string& c) { return c.rfind(verb + " ", 0) == 0; }));
}

// The window connected to a scripted server, the remote pane showing `shown` and the local
// pane an empty folder.
struct Pane {
    Pane(ScriptedServerConfig config, const std::string& shown) {
        server = std::make_unique<ScriptedFtpServer>(std::move(config));
        s.useScriptedServer(*server);
        fs::create_directories(local);
        s.connectAndShow(shown);
        s.f.user().showLocalFolder(local);
        s.f.dialogs().clearShown();
        s.f.ui().消息框.setText("");
    }
    std::size_t sent() const { return server->commands().size(); }

    RemoteOpsScene s;
    fs::path local = s.f.localFolder() / "here";
    std::unique_ptr<ScriptedFtpServer> server;  // after the scene: it goes first
};

// /pub/backup and /pub each hold data.txt, b.txt and c.txt.
ScriptedServerConfig twoFoldersAlike() {
    ScriptedServerConfig config;
    for (const char* name : {"data.txt", "b.txt", "c.txt"}) {
        config.files[std::string("/pub/backup/") + name] = std::string("backup ") + name;
        config.files[std::string("/pub/") + name] = std::string("pub ") + name;
    }
    return config;
}

bool allThere(const ScriptedFtpServer& server) {
    for (const char* name : {"data.txt", "b.txt", "c.txt"}) {
        if (!server.tree().isFile(std::string("/pub/backup/") + name) ||
            !server.tree().isFile(std::string("/pub/") + name)) {
            return false;
        }
    }
    return true;
}

// data.txt selected in /pub/backup, 反退钮 clicked: the box reads /pub at once, and the listing
// of /pub is held by the server. Each row command chosen meanwhile is refused with the
// message and sends nothing; once the rows of /pub are in, a delete takes /pub/data.txt.
TEST(RemoteRowsDirectory, RowCommandsAreRefusedWhileAListingIsUnderWay) {
    Pane p(twoFoldersAlike(), "/pub/backup");
    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"data.txt"}));
    p.server->holdNext("LIST");
    p.s.f.ui().反退钮.userClick();
    ASSERT_TRUE(p.server->waitUntilHeld(kLimit));
    ASSERT_EQ(p.s.f.ui().FTP目录框.text(), "/pub");
    const std::size_t before = p.sent();

    // Those that start workers first, then those that work on this thread.
    const std::pair<const char*, std::function<void(RemoteOpsScene&)>> commands[] = {
        {"删除文件或目录",
         [](RemoteOpsScene& s) { SystemFixture::choose(s.f.named().菜单项_删除文件或目录); }},
        {"下载钮", [](RemoteOpsScene& s) { s.f.ui().下载钮.userClick(); }},
        {"下载(&X)", [](RemoteOpsScene& s) { SystemFixture::choose(s.f.named().菜单项_下载); }},
        {"全部下载", [](RemoteOpsScene& s) { SystemFixture::choose(s.f.named().菜单项_全部下载); }},
        {"double-click", [](RemoteOpsScene& s) { s.f.ui().远程文件框.userDoubleClick(); }},
        {"重命名",
         [](RemoteOpsScene& s) {
             s.f.dialogs().queueInput("new.txt");  // last: a refusal leaves it unused
             SystemFixture::choose(s.f.named().菜单项_重命名);
         }},
    };
    for (const auto& [name, choose] : commands) {
        SCOPED_TRACE(name);
        p.s.f.dialogs().clearShown();
        choose(p.s);
        EXPECT_EQ(p.s.f.dialogs().messageTexts(), Strings{kListingUnderWay});
    }
    EXPECT_EQ(p.s.f.ui().下载钮.caption(), "下载");
    p.server->release();
    p.s.f.waitForWorkers();
    EXPECT_EQ(changesSince(*p.server, before), Strings{});
    EXPECT_TRUE(allThere(*p.server));
    EXPECT_EQ(namesOnDisk(p.local), Strings{});
    EXPECT_EQ(sorted(p.s.f.remoteNames()), (Strings{"b.txt", "backup", "c.txt", "data.txt"}));

    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"data.txt"}));
    p.s.f.user().choose(p.s.f.named().菜单项_删除文件或目录);
    EXPECT_EQ(changesSince(*p.server, before), Strings{"DELE /pub/data.txt"});
    EXPECT_TRUE(p.server->tree().isFile("/pub/backup/data.txt"));
}

// A directory typed into FTP目录框 without Enter changes nothing of where the row commands act:
// download, delete and rename all act in /pub/backup, whose rows are shown.
TEST(RemoteRowsDirectory, ATypedDirectoryWithoutEnterIsNotWhereRowsAre) {
    Pane p(twoFoldersAlike(), "/pub/backup");
    const std::size_t before = p.sent();
    auto typeElsewhere = [&p] { p.s.f.ui().FTP目录框.setText("/pub"); };

    typeElsewhere();
    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"c.txt"}));
    p.s.f.user().press(p.s.f.ui().下载钮);
    EXPECT_EQ(readFile(p.local / "c.txt"), "backup c.txt");

    typeElsewhere();
    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"data.txt"}));
    p.s.f.user().choose(p.s.f.named().菜单项_删除文件或目录);

    typeElsewhere();
    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"b.txt"}));
    p.s.f.user().willType("renamed.txt");
    p.s.f.user().choose(p.s.f.named().菜单项_重命名);

    EXPECT_EQ(changesSince(*p.server, before),
              (Strings{"RETR /pub/backup/c.txt", "DELE /pub/backup/data.txt",
                       "RNFR /pub/backup/b.txt", "RNTO renamed.txt"}));
    for (const char* name : {"data.txt", "b.txt", "c.txt"}) {
        EXPECT_TRUE(p.server->tree().isFile(std::string("/pub/") + name)) << name;
    }
}

// A delete of three files is held at its first deletion while the user clicks 反退钮: the
// other two still go from /pub/backup, and /pub keeps all it had.
TEST(RemoteRowsDirectory, ADeleteRunKeepsItsDirectoryWhileTheUserBrowses) {
    Pane p(twoFoldersAlike(), "/pub/backup");
    const std::size_t before = p.sent();
    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"data.txt", "b.txt", "c.txt"}));
    p.server->holdNext("DELE");
    SystemFixture::choose(p.s.f.named().菜单项_删除文件或目录);
    ASSERT_TRUE(p.server->waitUntilHeld(kLimit));
    p.s.f.ui().反退钮.userClick();
    ASSERT_EQ(p.s.f.ui().FTP目录框.text(), "/pub");
    p.server->release();
    p.s.f.waitForWorkers();

    EXPECT_EQ(
        sorted(changesSince(*p.server, before)),
        (Strings{"DELE /pub/backup/b.txt", "DELE /pub/backup/c.txt", "DELE /pub/backup/data.txt"}));
    for (const char* name : {"data.txt", "b.txt", "c.txt"}) {
        EXPECT_TRUE(p.server->tree().isFile(std::string("/pub/") + name)) << name;
    }
    // (Status part 1 ends with whichever of the run and the listing wrote last.)
    EXPECT_EQ(sorted(p.s.f.user().logLines()),
              (Strings{"删除“b.txt”成功", "删除“c.txt”成功", "删除“data.txt”成功"}));
}

// Choosing the delete again while one runs asks whether to stop it. Yes: the run ends after
// the deletion it is busy with, and says so last; No: it goes on to the end.
TEST(RemoteRowsDirectory, ChoosingDeleteAgainAsksToStopTheRun) {
    for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
        const bool stop = answer == ui::Answer::Yes;
        SCOPED_TRACE(stop ? "Yes" : "No");
        Pane p(twoFoldersAlike(), "/pub/backup");
        const std::size_t before = p.sent();
        ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"data.txt", "b.txt", "c.txt"}));
        p.server->holdNext("DELE");
        SystemFixture::choose(p.s.f.named().菜单项_删除文件或目录);
        ASSERT_TRUE(p.server->waitUntilHeld(kLimit));
        p.s.f.user().willAnswer(answer);
        SystemFixture::choose(p.s.f.named().菜单项_删除文件或目录);
        p.server->release();
        p.s.f.waitForWorkers();

        const auto shown = p.s.f.dialogs().shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, ui::headless::DialogKind::Confirm);
        EXPECT_EQ(shown[0].caption, "询问：");
        EXPECT_EQ(shown[0].text, "正在删除文件，要停止删除吗？");
        const Strings lines = p.s.f.user().logLines();
        EXPECT_EQ(countSince(*p.server, before, "DELE"), stop ? 1 : 3);
        ASSERT_EQ(lines.size(), stop ? 2u : 3u);
        EXPECT_EQ(lines.back() == "删除已停止", stop);
        EXPECT_EQ(p.s.f.status(app::kOperationPart), stop ? "删除文件：1个" : "删除文件：3个");
        EXPECT_EQ(p.s.f.remoteNames().size(), stop ? 2u : 0u);
    }
}

// A server that lists two new subdirectories in every directory below /pub/deep.
ScriptedServerConfig treeWithoutEnd() {
    ScriptedServerConfig config;
    config.directories = {"/pub/deep"};
    config.listingLinesOf = {{"/pub/deep/*", {listedDirectory("a"), listedDirectory("b")}}};
    return config;
}

// The walk stops once the run has listed its bound of directories and entries (each listing
// here counts 3: the directory and its two entries), says so, and deletes nothing of a tree
// it could not list whole.
TEST(RemoteRowsDirectory, ATreeThatBranchesWithoutEndEndsAtTheWalkBound) {
    Pane p(treeWithoutEnd(), "/pub");
    p.s.f.process().remoteDelete.setWalkBound(100);
    const std::size_t before = p.sent();
    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"deep"}));
    p.s.f.user().choose(p.s.f.named().菜单项_删除文件或目录);

    EXPECT_EQ(countSince(*p.server, before, "LIST"), 34);  // 33 × 3 = 99 < 100, then no more
    EXPECT_EQ(changesSince(*p.server, before), Strings{});
    EXPECT_EQ(p.s.f.user().logLines(), Strings{"列出的目录和文件已达上限（100个），删除已停止"});
    EXPECT_EQ(p.s.f.status(app::kOperationPart), "删除文件：0个");
    EXPECT_EQ(p.s.f.remoteNames(), Strings{"deep"});
}

// The same tree with the run's usual bound: a stop asked for while a listing is held ends the
// walk before its next listing, and nothing is deleted.
TEST(RemoteRowsDirectory, AStopEndsTheWalkOfATreeWithoutEnd) {
    Pane p(treeWithoutEnd(), "/pub");
    const std::size_t before = p.sent();
    ASSERT_TRUE(p.s.f.user().select(p.s.f.ui().远程文件框, {"deep"}));
    p.server->holdNext("LIST");
    SystemFixture::choose(p.s.f.named().菜单项_删除文件或目录);
    ASSERT_TRUE(p.server->waitUntilHeld(kLimit));
    p.s.f.user().willAnswer(ui::Answer::Yes);
    SystemFixture::choose(p.s.f.named().菜单项_删除文件或目录);
    p.server->release();
    p.s.f.waitForWorkers();

    EXPECT_EQ(countSince(*p.server, before, "LIST"), 1);
    EXPECT_EQ(changesSince(*p.server, before), Strings{});
    EXPECT_EQ(p.s.f.user().logLines(), Strings{"删除已停止"});
    EXPECT_EQ(p.s.f.status(app::kOperationPart), "删除文件：0个");
}

}  // namespace
}  // namespace lumaro::test
