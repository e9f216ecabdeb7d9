// Every command of the main window in the states a user can get it into by accident: nothing
// selected and no connection, after the server went away, and while a download is running.
// Each command gives the messages its Part names, or nothing; none crashes, hangs or leaves a
// button in its running state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "app/settings_file.h"
#include "frame/help_boxes.h"
#include "platform/filesystem/native_path.h"
#include "platform/text/encoding.h"
#include "support/scripted_ftp_server.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {
namespace {

using ui::headless::DialogKind;

// A box as one short text: "M:" message, "C:" confirmation, "I:" input prompt, "F:" folder
// chooser title, "Q:" question with buttons of its own.
std::vector<std::string> boxes(SystemFixture& f) {
    std::vector<std::string> out;
    for (const ui::headless::ShownDialog& d : f.dialogs().shown()) {
        switch (d.kind) {
            case DialogKind::Message:
                out.push_back("M:" + d.text);
                break;
            case DialogKind::Confirm:
                out.push_back("C:" + d.text);
                break;
            case DialogKind::Input:
                out.push_back("I:" + d.text);
                break;
            case DialogKind::Folder:
                out.push_back("F:" + d.caption);
                break;
            case DialogKind::Choice:
                out.push_back("Q:" + d.text);
                break;
        }
    }
    return out;
}

// Every box the system may show.
const std::set<std::string>& knownBoxes() {
    static const std::set<std::string> known = {
        "M:请设定要连接的FTP服务器",
        "M:连接服务器失败!",
        "M:请添加欲上传的文件!",
        "M:请选择要下载的文件",
        "M:请选择要打开的文件！",
        "M:请选择欲删除的的项目!",
        "M:创建失败！",
        "M:修改成功",
        "M:修改失败",
        "M:请选择欲删除的文件!",
        std::string("M:") + frame::kHelpText,
        "M:" + frame::aboutText(),
        "C:确定删除选中文件吗？",
        "C:确定删除所有文件吗？",
        "C:正在下载文件，要停止下载吗？",
        "C:正在全部下载，要停止全部下载吗？",
        "I:请输入目录名",
        "I:请输入新文件名",
        "F:选择本地目录",
        "F:选择文件保存目录",
    };
    return known;
}

struct Command {
    const char* name;
    std::function<void(SystemFixture&)> run;
};

// Every way the user gives a command: the menu items, the toolbar, the buttons, double-clicks
// and Enter in the two boxes.
// The menu items of the main window, in menu order.
constexpr std::size_t kMenuItems = 21;

std::vector<Command> everyCommand() {
    std::vector<Command> commands;
    for (std::size_t i = 0; i < kMenuItems; ++i) {
        commands.push_back(
            {"menu item", [i](SystemFixture& f) { f.ui().item(int(i)).userChoose(); }});
    }
    for (int n : {0, 1, 3, 4}) {
        commands.push_back({"toolbar", [n](SystemFixture& f) { f.ui().工具条1.userClick(n); }});
    }
    commands.push_back({"上传钮", [](SystemFixture& f) { f.ui().上传钮.userClick(); }});
    commands.push_back({"下载钮", [](SystemFixture& f) { f.ui().下载钮.userClick(); }});
    commands.push_back({"反退钮", [](SystemFixture& f) { f.ui().反退钮.userClick(); }});
    commands.push_back({"反退钮1", [](SystemFixture& f) { f.ui().反退钮1.userClick(); }});
    commands.push_back({"浏览钮", [](SystemFixture& f) { f.ui().浏览钮.userClick(); }});
    commands.push_back(
        {"远程文件框 double-click", [](SystemFixture& f) { f.ui().远程文件框.userDoubleClick(); }});
    commands.push_back(
        {"上传文件框 double-click", [](SystemFixture& f) { f.ui().上传文件框.userDoubleClick(); }});
    commands.push_back(
        {"FTP目录框 Enter", [](SystemFixture& f) { f.ui().FTP目录框.userPressEnter(); }});
    commands.push_back(
        {"本地目录框 Enter", [](SystemFixture& f) { f.ui().本地目录框.userPressEnter(); }});
    return commands;
}

std::string label(SystemFixture& f, const Command& c, std::size_t index) {
    const std::string item =
        index < kMenuItems ? " " + f.ui().item(int(index)).text() : std::string();
    return text::toUtf8(std::string(c.name) + " #" + std::to_string(index) + item);
}

// The state every run must end in: no button left reading "停止", the window still there, and
// only boxes the system knows.
void expectSettled(SystemFixture& f, const std::string& what) {
    f.waitForWorkers();
    EXPECT_TRUE(f.named().window.isOpen()) << what;
    EXPECT_EQ(f.ui().上传钮.caption(), "上传") << what;
    EXPECT_EQ(f.ui().下载钮.caption(), "下载") << what;
    for (const std::string& box : boxes(f)) {
        EXPECT_TRUE(knownBoxes().count(box) == 1) << what << ": " << text::toUtf8(box);
    }
}

// With no server configured, nothing selected and both lists empty: each command shows exactly
// the boxes its Part gives for that case.
TEST(BadInput, NothingSelectedAndNoConnection) {
    const std::vector<std::string> noServer = {"M:请设定要连接的FTP服务器", "M:连接服务器失败!"};
    const std::vector<std::string> noDownload = {"M:请选择要下载的文件"};
    const std::vector<std::string> noOpen = {"M:请选择要打开的文件！"};
    const std::vector<std::vector<std::string>> expected = {
        // FTP管理(&F): 连接, 断开, 启动窗口自动连接, 显示隐藏文件, FTP服务器管理
        {"M:请设定要连接的FTP服务器"},
        {},
        {},
        {},
        {},
        // 本地文件(&B): 上传, 打开, 用记事本打开, 删除, 全部删除, 选择目录, 刷新
        noServer,
        noOpen,
        noOpen,
        {"M:请选择欲删除的的项目!"},
        {"C:确定删除所有文件吗？"},
        {"F:选择本地目录"},
        {},
        // 远程文件(&Y): 下载, 全部下载, 另存为, 创建目录, 删除文件或目录, 重命名, 刷新
        noDownload,
        {},
        noDownload,
        {"I:请输入目录名"},
        {"M:请选择欲删除的文件!"},
        {},
        noServer,
        // 帮助(&H)
        {std::string("M:") + frame::kHelpText},
        {"M:" + frame::aboutText()},
        // toolbar 0, 1, 3, 4
        {"M:请设定要连接的FTP服务器"},
        {},
        noServer,
        noDownload,
        // 上传钮, 下载钮, 反退钮, 反退钮1, 浏览钮
        noServer,
        noDownload,
        {},
        {},
        {"F:选择本地目录"},
        // double-clicks, Enter in FTP目录框 and in 本地目录框
        {},
        {},
        noServer,
        {},
    };
    const std::vector<Command> commands = everyCommand();
    ASSERT_EQ(commands.size(), expected.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SystemFixture f;
        f.openWindow();
        const std::string what = label(f, commands[i], i);
        commands[i].run(f);
        expectSettled(f, what);
        EXPECT_EQ(boxes(f), expected[i]) << what;
        EXPECT_FALSE(f.process().connection.isConnected()) << what;
    }
}

// A scripted server serving `config`, named in the settings, and the window connected to it
// with the local folder shown.
std::unique_ptr<ScriptedFtpServer> connectTo(SystemFixture& f, ScriptedServerConfig config) {
    auto server = std::make_unique<ScriptedFtpServer>(std::move(config));
    test::storeServer(f.programFolder().string(), kServerName, server->port());
    f.writeSetting(app::settings_keys::kLocalDirectories,
                   filesystem::fromNativeName(f.localFolder().string()));
    f.openWindow();
    f.ui().item(0).userChoose();  // 连接
    f.waitForWorkers();
    EXPECT_EQ(f.status(0), "连接服务器成功");
    return server;
}

// Makes the rows with these captions the selection, the first of them current.
void pick(ui::headless::ListView& list, const std::vector<std::string>& captions) {
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const int row = list.findRow(captions[i], false, 0);
        ASSERT_GE(row, 0) << captions[i];
        if (i == 0) {
            list.userClickRow(row);
        } else {
            list.userToggleRow(row);
        }
    }
}

// Connected, with a file and a directory selected on each side, and then the server is gone.
// Where a Part names the outcome of a failed server operation, the status bar shows it.
TEST(BadInput, AfterTheServerWentAway) {
    struct Outcome {
        int part;
        const char* text;
    };
    const Outcome connectFailed{0, "连接服务器失败！"};
    const Outcome disconnected{0, "已断开服务器"};
    const Outcome uploadFailed{1, "上传失败"};
    const Outcome downloadFailed{2, "下载个数：0   失败个数：2"};
    const Outcome emptyListing{1, "文件数:0"};
    const std::map<std::size_t, Outcome> outcomes = {
        {0, connectFailed},
        {1, disconnected},
        {5, uploadFailed},
        {12, downloadFailed},
        {13, {2, "下载个数:0失败个数:2"}},
        {18, emptyListing},
        {21, connectFailed},
        {22, disconnected},
        {23, uploadFailed},
        {24, downloadFailed},
        {25, uploadFailed},
        {26, downloadFailed},
        {32, emptyListing},
        {16, {1, "删除文件：0个"}},
    };
    // The commands that ask for a name first, then say that the server refused.
    const std::map<std::size_t, std::vector<std::string>> boxesShown = {
        {15, {"I:请输入目录名", "M:创建失败！"}},
        {17, {"I:请输入新文件名", "M:修改失败"}},
    };
    const std::vector<Command> commands = everyCommand();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SystemFixture f;
        makeFile(f.localFolder() / "l.txt", 3000);
        std::filesystem::create_directories(f.localFolder() / "ld");
        ScriptedServerConfig config;
        config.files = {{"a.txt", std::string(5000, 'a')}};
        config.directories = {"d"};
        auto server = connectTo(f, std::move(config));
        pick(f.ui().远程文件框, {"a.txt", "d"});
        pick(f.ui().上传文件框, {"l.txt", "ld"});
        f.dialogs().queueInput("新名");
        server->stopServing();

        const std::string what = label(f, commands[i], i);
        commands[i].run(f);
        expectSettled(f, what);
        if (const auto o = outcomes.find(i); o != outcomes.end()) {
            EXPECT_EQ(f.status(o->second.part), o->second.text) << what;
        }
        if (const auto b = boxesShown.find(i); b != boxesShown.end()) {
            EXPECT_EQ(boxes(f), b->second) << what;
        }
    }
}

// A selection download is in the middle of its file while each command comes.
TEST(BadInput, WhileADownloadRuns) {
    const std::vector<Command> commands = everyCommand();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SystemFixture f;
        makeFile(f.localFolder() / "l.txt", 3000);
        ScriptedServerConfig config;
        config.files = {{"big.bin", std::string(100000, 'b')}, {"b.txt", "bee"}};
        config.holdVerb = "RETR";
        config.holdMidTransfer = true;
        auto server = connectTo(f, std::move(config));
        pick(f.ui().远程文件框, {"big.bin"});
        pick(f.ui().上传文件框, {"l.txt"});
        f.ui().item(12).userChoose();  // 下载(&X): the run starts and its file is held halfway
        ASSERT_TRUE(server->waitUntilHeld(std::chrono::seconds(30)));
        f.dialogs().queueInput("新名");

        const std::string what = label(f, commands[i], i);
        commands[i].run(f);
        server->release();
        expectSettled(f, what);
    }
}

}  // namespace
}  // namespace lumaro::test
