// "创建目录(&C)" and "重命名(&M)" through the whole system against real servers (pyftpdlib,
// vsftpd, pure-ftpd and ProFTPD), and the exact commands they send, against the scripted
// server.
#include <gtest/gtest.h>

#include "remote_ops/remote_ops_scene.h"
#include "ui/headless/scripted_dialogs.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using ui::headless::DialogKind;

// Each instance runs against one server kind and gets a fresh scene whose remote list shows the
// folder "work" holding a.txt, b.txt and c.txt.
class RemoteCreateRename : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        // A non-empty reason from serverKindUnavailable skips the test rather than failing it, so
        // a machine without that server still passes the suite.
        if (const std::string why = serverKindUnavailable(GetParam()); !why.empty()) {
            GTEST_SKIP() << why;
        }
        std::string error;
        ASSERT_TRUE(s.startServer(GetParam(), error)) << error;
        work = s.f.serverFolder() / "work";
        fs::create_directories(work);
        // The sizes 1, 2 and 3 bytes tell the files apart, so later tests can see from file_size
        // alone that a rename overwrote nothing.
        makeFile(work / "a.txt", 1);
        makeFile(work / "b.txt", 2);
        makeFile(work / "c.txt", 3);
        // The files are made before the tree is handed to the server and listed, so the first
        // listing holds all three.
        s.f.handToServer(work);
        s.connectAndShow(s.f.remotePath("work"));
    }

    void create(std::optional<std::string> typed) {
        // The answer is queued before the menu item is chosen, because the input dialog takes the
        // queued answer when it opens; std::nullopt plays a cancelled dialog.
        s.f.dialogs().queueInput(std::move(typed));
        s.f.user().choose(s.f.named().菜单项_创建目录);
    }
    void rename(std::optional<std::string> typed) {
        s.f.dialogs().queueInput(std::move(typed));
        s.f.user().choose(s.f.named().菜单项_重命名);
    }
    // Texts of the message boxes shown so far, in order, such as "创建失败！" or "修改成功".
    std::vector<std::string> messages() { return s.f.dialogs().messageTexts(); }
    ui::headless::ListView& list() { return s.f.ui().远程文件框; }

    RemoteOpsScene s;
    fs::path work;
};

TEST_P(RemoteCreateRename, NewDirectoryStandsBeforeTheCurrentRowOrLast) {
    const std::vector<std::string> before = s.f.remoteNames();
    ASSERT_EQ(before.size(), 3u);
    // With row 1 current, the new name goes in at index 1: {a, b, c} becomes {a, 新 目录, b, c}; with
    // no current row (-1) it is appended after everything.
    list().setCurrentRow(1);
    create("新 目录");
    std::vector<std::string> expected = before;
    expected.insert(expected.begin() + 1, "新 目录");
    EXPECT_EQ(s.f.remoteNames(), expected);
    // The inserted row gets icon 0 and an empty second cell, as a locally added directory row.
    EXPECT_EQ(list().iconIndex(1), 0);
    EXPECT_EQ(list().cellText(1, 1), "");
    EXPECT_TRUE(fs::is_directory(work / native("新 目录")));

    list().setCurrentRow(-1);
    create("last");
    expected.push_back("last");
    EXPECT_EQ(s.f.remoteNames(), expected);  // added, not relisted
    EXPECT_TRUE(fs::is_directory(work / "last"));

    const auto shown = s.f.dialogs().shown();
    // Exactly two dialogs means both creates succeeded without any message box.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, DialogKind::Input);
    EXPECT_EQ(shown[0].caption, "请输入：");
    EXPECT_EQ(shown[0].text, "请输入目录名");
    EXPECT_EQ(shown[0].initial, "");
}

// Names go to the server exactly as typed: spaces, Chinese, quotes and wildcard characters.
// ProFTPD refuses any directory name holding "*" ("550 ...: Invalid directory name"): that
// one create fails there, with its message, and the others still go.
TEST_P(RemoteCreateRename, NamesAreCreatedAsTyped) {
    const char* names[] = {"with space", "中文目录", "quote\"d 'x'", "star*", "what?", "[br]"};
    // Only ProFTPD refuses "star*"; every other server must create all six names.
    const bool starRefused = GetParam() == ServerKind::Proftpd;
    for (const char* name : names) {
        create(name);
        const bool refused = starRefused && std::string(name) == "star*";
        // native() turns each name into the on-disk path, so the check is made under work/ on the
        // server's own disk.
        EXPECT_EQ(fs::is_directory(work / native(name)), !refused) << name;
    }
    EXPECT_EQ(messages(),
              starRefused ? std::vector<std::string>{"创建失败！"} : std::vector<std::string>{});
}

TEST_P(RemoteCreateRename, RefusedEmptyAndCancelledCreates) {
    const std::vector<std::string> before = s.f.remoteNames();
    create("a.txt");  // a file of that name is there
    create("");       // the box + "/" names the directory itself
    EXPECT_EQ(messages(), (std::vector<std::string>{"创建失败！", "创建失败！"}));
    EXPECT_EQ(s.f.remoteNames(), before);

    // clearShown makes the count below cover only the cancelled create: its one input dialog and
    // nothing after it.
    s.f.dialogs().clearShown();
    create(std::nullopt);  // cancelled
    EXPECT_EQ(s.f.dialogs().shown().size(), 1u);
    EXPECT_EQ(s.f.remoteNames(), before);
}

TEST_P(RemoteCreateRename, RenameSendsTheTypedNameAndRelists) {
    // The row is found by caption because each server lists the files in its own order.
    list().setCurrentRow(rowOf(s.f.ui().远程文件框, "a.txt"));
    rename("新 名字 \"1\".txt");
    EXPECT_EQ(messages(), std::vector<std::string>{"修改成功"});
    EXPECT_FALSE(fs::exists(work / "a.txt"));
    EXPECT_TRUE(fs::exists(work / native("新 名字 \"1\".txt")));
    // Both sides are sorted because a relist comes in the server's order.
    EXPECT_EQ(sorted(s.f.remoteNames()),
              sorted({"新 名字 \"1\".txt", "b.txt", "c.txt"}));  // relisted from the server

    const auto shown = s.f.dialogs().shown();
    EXPECT_EQ(shown.front().text, "请输入新文件名");
    // The rename box opens with the current row's name filled in.
    EXPECT_EQ(shown.front().initial, "a.txt");
}

TEST_P(RemoteCreateRename, RefusedRenameStillRelists) {
    // The row exists only in the list, so the server refuses the rename, and the relist that still
    // follows drops ghost.txt.
    list().addRow("ghost.txt", 1);  // not on the server
    list().setCurrentRow(rowOf(s.f.ui().远程文件框, "ghost.txt"));
    rename("other.txt");
    EXPECT_EQ(messages(), std::vector<std::string>{"修改失败"});
    EXPECT_EQ(sorted(s.f.remoteNames()), sorted({"a.txt", "b.txt", "c.txt"}));

    s.f.dialogs().clearShown();
    list().setCurrentRow(rowOf(s.f.ui().远程文件框, "a.txt"));
    rename("");  // an empty new name
    EXPECT_EQ(messages(), std::vector<std::string>{"修改失败"});
    EXPECT_TRUE(fs::exists(work / "a.txt"));
}

// The server would replace b.txt: the rename is not sent, and nothing is lost.
TEST_P(RemoteCreateRename, RenameOntoAnExistingNameIsRefused) {
    list().setCurrentRow(rowOf(s.f.ui().远程文件框, "a.txt"));
    rename("b.txt");
    // b.txt keeps its 2 bytes and a.txt its 1, proving nothing was overwritten.
    EXPECT_EQ(messages(), std::vector<std::string>{"修改失败"});
    EXPECT_EQ(fs::file_size(work / "a.txt"), 1u);
    EXPECT_EQ(fs::file_size(work / "b.txt"), 2u);

    s.f.dialogs().clearShown();
    list().setCurrentRow(rowOf(s.f.ui().远程文件框, "a.txt"));
    rename(s.f.remotePath("work/c.txt"));  // the same, by a full path
    EXPECT_EQ(messages(), std::vector<std::string>{"修改失败"});
    EXPECT_EQ(fs::file_size(work / "c.txt"), 3u);

    s.f.dialogs().clearShown();
    list().setCurrentRow(rowOf(s.f.ui().远程文件框, "a.txt"));
    rename("a.txt");  // onto itself: the server's to answer; nothing is lost either way
    EXPECT_EQ(fs::file_size(work / "a.txt"), 1u);
}

// With no current row, choosing rename opens no dialog at all.
TEST_P(RemoteCreateRename, NothingWithoutACurrentRowOrWhenCancelled) {
    list().setCurrentRow(-1);
    s.f.user().choose(s.f.named().菜单项_重命名);
    EXPECT_EQ(s.f.dialogs().shown().size(), 0u);

    list().setCurrentRow(rowOf(s.f.ui().远程文件框, "a.txt"));
    rename(std::nullopt);
    EXPECT_EQ(messages(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(work / "a.txt"));
}

// The name generator labels each instance with its server's name.
INSTANTIATE_TEST_SUITE_P(Servers, RemoteCreateRename,
                         ::testing::Values(ServerKind::Pyftpdlib, ServerKind::Vsftpd,
                                           ServerKind::PureFtpd, ServerKind::Proftpd),
                         [](const auto& info) { return serverKindName(info.param); });

// The exact commands: the box, "/" and the typed name, the "/" inserted even after a "/".
TEST(RemoteCreateRenameCommands, CreateJoinsTheBoxAndTheNameWithASlash) {
    const struct {
        const char* box;
        const char* command;
    } cases[] = {
        {"/pub", "MKD /pub/newdir"},
        {"/", "MKD //newdir"},
        {"/pub/", "MKD /pub//newdir"},
    };
    // Each case has its own server and scene, so the commands checked come from that case alone.
    for (const auto& c : cases) {
        ScriptedServerConfig config;
        config.files = {{"/pub/a.txt", "a"}};
        ScriptedFtpServer server(config);
        RemoteOpsScene s;
        s.useScriptedServer(server);
        s.connectAndShow(c.box);
        s.f.dialogs().queueInput("newdir");
        s.f.user().choose(s.f.named().菜单项_创建目录);
        const std::vector<std::string> commands = server.commands();
        // The expected MKD only has to appear somewhere among all the commands the server got.
        EXPECT_NE(std::find(commands.begin(), commands.end(), c.command), commands.end()) << c.box;
        EXPECT_EQ(s.f.remoteNames().back(), "newdir") << c.box;
    }
}

TEST(RemoteCreateRenameCommands, RenameSendsTheOldPathAndTheNameAsTyped) {
    ScriptedServerConfig config;
    config.files = {{"/pub/a.txt", "a"}};
    ScriptedFtpServer server(config);
    RemoteOpsScene s;
    s.useScriptedServer(server);
    s.connectAndShow("/pub");
    // Row 0 is a.txt, the only file in /pub.
    s.f.ui().远程文件框.setCurrentRow(0);
    s.f.dialogs().queueInput("b.txt");
    s.f.user().choose(s.f.named().菜单项_重命名);
    std::vector<std::string> renames;
    for (const std::string& command : server.commands()) {
        // rfind at position 0 is a prefix test, keeping only the RNFR and RNTO lines.
        if (command.rfind("RNFR", 0) == 0 || command.rfind("RNTO", 0) == 0) {
            renames.push_back(command);
        }
    }
    // RNFR carries the full old path while RNTO carries the typed name as it is; the server places
    // b.txt beside a.txt in /pub.
    EXPECT_EQ(renames, (std::vector<std::string>{"RNFR /pub/a.txt", "RNTO b.txt"}));
    EXPECT_EQ(s.f.dialogs().messageTexts(), std::vector<std::string>{"修改成功"});
    EXPECT_TRUE(server.tree().isFile("/pub/b.txt"));  // the server took b.txt in /pub
}

}  // namespace
}  // namespace lumaro::test
