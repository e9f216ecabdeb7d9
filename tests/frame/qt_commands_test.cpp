// The command surfaces in the real (offscreen) Qt window, wired as the program wires them: the
// layout of the real widgets, the help boxes, the pop-up menus at the pointer, the toolbar and
// the shortcut keys.
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include "app/settings_file.h"
#include "frame/help_boxes.h"
#include "frame/main_window_layout.h"
#include "support/qt/qt_program.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"
#include "ui/qt/qt_fixture.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::test {
namespace {

using QtCommands = QtProgram;

// geometry() is relative to the widget's parent, so every expected rectangle below is in the
// coordinates of the area holding the controls.
QRect rect(const QWidget* w) {
    return w->geometry();
}

// The real widgets' places must be those of the layout for the window's client size.
void expectLayout(ui::qt::MainWindowControls& c, int width, int height) {
    // Sizes and left edges that depend on the client size come from computeMainWindowLayout; only
    // the fixed tops, heights and widths are written here as numbers.
    const frame::MainWindowLayout l = frame::computeMainWindowLayout(width, height);
    // Added to every failure so a mismatch names the size it happened at, such as "1001 x "
    // followed by the client height.
    const std::string at = std::to_string(width) + " x " + std::to_string(height);
    EXPECT_EQ(rect(c.上传文件框.widget()), QRect(0, 81, l.listWidth, l.listHeight)) << at;
    EXPECT_EQ(rect(c.远程文件框.widget()), QRect(l.remoteListLeft, 81, l.listWidth, l.listHeight))
        << at;
    EXPECT_EQ(rect(c.本地目录框.widget()), QRect(44, 39, l.localDirWidth, 22)) << at;
    EXPECT_EQ(rect(c.消息框.widget()), QRect(0, l.logTop, l.logWidth, 72)) << at;
    EXPECT_EQ(rect(c.浏览钮.widget()), QRect(l.browseLeft, 39, 40, 22)) << at;
    EXPECT_EQ(rect(c.FTP目录框.widget()), QRect(l.remoteDirLeft, 39, l.remoteDirWidth, 22)) << at;
    // The back button sits one pixel lower than the rest of its row (top 40, not 39) and is 38
    // wide.
    EXPECT_EQ(rect(c.反退钮.widget()), QRect(l.remoteBackLeft, 40, 38, 22)) << at;
    EXPECT_EQ(rect(c.上传钮.widget()), QRect(l.uploadLeft, 123, 66, 30)) << at;
    EXPECT_EQ(rect(c.下载钮.widget()), QRect(l.downloadLeft, 181, 66, 30)) << at;
    EXPECT_EQ(rect(c.标签5.widget()), QRect(l.remoteLabelLeft, 65, 96, 16)) << at;
    EXPECT_EQ(rect(c.进度条1.widget()), QRect(0, l.progressTop, l.progressWidth, 6)) << at;
    // The toolbar keeps 722 x 28 whatever the window's size.
    EXPECT_EQ(rect(c.工具条1.widget()), QRect(0, 0, 722, 28)) << at;
    // The status bar along the bottom edge leaves the progress bar above it uncovered.
    EXPECT_EQ(rect(c.状态条1.widget()), QRect(0, height - 20, width, 20)) << at;
}

TEST_F(QtCommands, TheRealWidgetsFollowTheLayoutFromTheFirstLookOn) {
    start();
    // First checked at the size the window opens with, before any resize.
    expectLayout(qt(), mw().window.clientWidth(), mw().window.clientHeight());

    QMainWindow* frame = windows->mainFrame();
    // Only the width is compared with the requested value; the client height is read back from the
    // window rather than assumed to be 700.
    frame->resize(1001, 700);
    // Processes the pending resize and relayout events, so the geometry checks see the new places.
    ui::qt::pump();
    EXPECT_EQ(mw().window.clientWidth(), 1001);
    expectLayout(qt(), 1001, mw().window.clientHeight());

    // A client area of 1 x 1 is refused: the window keeps its minimum.
    frame->resize(1, 1);
    ui::qt::pump();
    // Asking for 1 x 1 leaves the client area clamped at the minimum.
    EXPECT_EQ(mw().window.clientWidth(), frame::kMinimumClientWidth);
    EXPECT_EQ(mw().window.clientHeight(), frame::kMinimumClientHeight);
    expectLayout(qt(), frame::kMinimumClientWidth, frame::kMinimumClientHeight);
    // The status bar still runs along the bottom edge, under the progress bar.
    EXPECT_EQ(qt().状态条1.widget()->geometry().bottom(), frame::kMinimumClientHeight - 1);
}

TEST_F(QtCommands, HelpAndAboutAreOkBoxesWithoutIcon) {
    start();
    // Both boxes are recorded in order: seen()[0] is the help box and seen()[1] the about box.
    choose(mw().菜单项_使用帮助);
    choose(mw().菜单项_关于);
    ASSERT_EQ(user->seen().size(), 2u);
    const SeenBox& help = user->seen()[0];
    EXPECT_EQ(help.className, "QMessageBox");
    EXPECT_EQ(help.title, "使用说明");
    EXPECT_EQ(help.text, "上传文件，可直接点上传按钮。");
    EXPECT_EQ(help.icon, QMessageBox::NoIcon);
    EXPECT_EQ(help.buttons, std::vector<std::string>{"确定"});
    const SeenBox& about = user->seen()[1];
    EXPECT_EQ(about.title, "关于");
    EXPECT_EQ(about.text, frame::aboutText());
    EXPECT_EQ(about.icon, QMessageBox::NoIcon);
    EXPECT_EQ(about.buttons, std::vector<std::string>{"确定"});
}

QMenu* openPopup() {
    // Null when no popup is open; also null if the open popup is not a QMenu.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The menu's entries as the user sees them: item texts, "—" for a separator.
std::vector<std::string> entries(QMenu* menu) {
    std::vector<std::string> out;
    for (QAction* a : menu->actions()) {
        // The texts keep their "&" mnemonics, which is why the expected entries read "上传(&C)" and
        // the like.
        out.push_back(a->isSeparator() ? "—" : ui::qt::fromQString(a->text()));
    }
    return out;
}

// A right mouse button press and release at `local` in `target`, through the window system.
void rightClick(QWidget* target, QPoint local) {
    // Events enter through the top-level QWindow, so the point is mapped from `target` into the
    // top-level window's coordinates.
    QWindow* window = target->window()->windowHandle();
    const QPoint inWindow = target->mapTo(target->window(), local);
    QTest::mousePress(window, Qt::RightButton, {}, inWindow);
    QTest::mouseRelease(window, Qt::RightButton, {}, inWindow);
    // Lets the press and release be handled, so the context menu can open before the caller looks
    // for it.
    ui::qt::pump();
}

TEST_F(QtCommands, ARightClickOpensTheListsMenuAtThePointer) {
    start();
    struct Case {
        ui::qt::ListView& list;
        ui::qt::Menu& menu;
        QPoint offset;
        std::vector<std::string> entries;
    };
    // The local list's menu opens 3 pixels right of and below the pointer; the remote list's menu
    // opens exactly at it. "刷新" carries a different mnemonic in each menu.
    const Case cases[] = {
        {qt().上传文件框,
         *qt().menus[1],
         {3, 3},
         {"上传(&C)", "打开(&D)", "用记事本打开(&Y)", "—", "删除(&S)", "全部删除(&Q)",
          "选择目录(&X)", "刷新(&X)"}},
        {qt().远程文件框,
         *qt().menus[2],
         {0, 0},
         {"下载(&X)", "全部下载(&Q)", "另存为(&L)", "—", "创建目录(&C)", "删除文件或目录(&S)",
          "重命名(&M)", "刷新(&A)"}},
    };
    for (const Case& c : cases) {
        QTreeView* view = c.list.widget();
        // The row area and the header both open the list's menu, so each case is clicked in both
        // places.
        for (QWidget* spot : {static_cast<QWidget*>(view->viewport()),
                              static_cast<QWidget*>(view->header()->viewport())}) {
            const QPoint local(25, 7);
            rightClick(spot, local);
            ASSERT_TRUE(waitUntil([] { return openPopup() != nullptr; }, 10));
            QMenu* menu = openPopup();
            EXPECT_EQ(menu, c.menu.menu());
            // For example, a click at (25, 7) in the local viewport puts the menu's corner at that
            // point's global position plus (3, 3).
            EXPECT_EQ(menu->geometry().topLeft(), spot->mapToGlobal(local) + c.offset);
            EXPECT_EQ(entries(menu), c.entries);
            // Closing the menu and pumping before the next spot matters: otherwise openPopup would
            // still find this menu.
            menu->close();
            ui::qt::pump();
        }
    }
}

TEST_F(QtCommands, AnItemChosenWithTheRightButtonInThePopupRunsItsCommand) {
    // Only 旧.txt exists when the program lists the folder; 新.txt, made after start, can appear
    // only if the refresh runs.
    makeFile(local() / native("旧.txt"), 10);
    app::SettingsFile(gb(program())).write(app::settings_keys::kLocalDirectories, gb(local()));
    start();
    ASSERT_EQ(localNames(), std::vector<std::string>{"旧.txt"});
    makeFile(local() / native("新.txt"), 10);

    rightClick(qt().上传文件框.widget()->viewport(), {40, 60});
    ASSERT_TRUE(waitUntil([] { return openPopup() != nullptr; }, 10));
    QMenu* menu = openPopup();
    QAction* refresh = qt().item(11).action();  // "刷新(&X)"
    const QPoint centre = menu->actionGeometry(refresh).center();
    // Moving the pointer first makes the item active; the press and release then use the right
    // button.
    QTest::mouseMove(menu, centre);
    QTest::mousePress(menu, Qt::RightButton, {}, centre);
    QTest::mouseRelease(menu, Qt::RightButton, {}, centre);
    ui::qt::pump();
    EXPECT_EQ(openPopup(), nullptr);
    // Sorted, since the order of the refreshed rows is not checked.
    EXPECT_EQ(sorted(localNames()), sorted({"新.txt", "旧.txt"}));
}

TEST_F(QtCommands, ToolbarAndShortcutKeysConnectAndDisconnect) {
    makeFile(served() / native("共享.txt"), 10);
    test::storeServer(gb(program()), "本机", server->port(), server->user(), server->password());
    start();
    QToolBar* toolbar = qt().工具条1.widget();
    // Counts every toolbar action, separators included, and returns the widget of the one at
    // `number`, or null past the end.
    auto button = [&](int number) {
        int n = 0;
        for (QAction* a : toolbar->actions()) {
            if (n++ == number) {
                return qobject_cast<QToolButton*>(toolbar->widgetForAction(a));
            }
        }
        return static_cast<QToolButton*>(nullptr);
    };
    auto connected = [&] { return mw().状态条1.partText(0) == "连接服务器成功"; };
    auto disconnected = [&] { return mw().状态条1.partText(0) == "已断开服务器"; };

    // Button 0 connects and button 1 disconnects. The connect is waited for, but the disconnect is
    // checked at once.
    QTest::mouseClick(button(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(connected));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(remoteNames(), std::vector<std::string>{"共享.txt"});
    QTest::mouseClick(button(1), Qt::LeftButton);
    EXPECT_TRUE(disconnected());
    EXPECT_EQ(mw().远程文件框.rowCount(), 0);

    QMainWindow* frame = windows->mainFrame();
    QTest::keyClick(frame, Qt::Key_F5);
    ASSERT_TRUE(waitUntil(connected));
    ASSERT_TRUE(waitForWorkers());
    // The caption adds the stored server name after "——" while connected, and drops it after F6.
    EXPECT_EQ(mw().window.caption(), "Lumaro——本机");
    QTest::keyClick(frame, Qt::Key_F6);
    EXPECT_TRUE(disconnected());
    EXPECT_EQ(mw().window.caption(), "Lumaro");

    // Ctrl+G opens the server manager window without showing any box.
    QTest::keyClick(frame, Qt::Key_G, Qt::ControlModifier);
    ui::qt::pump();
    EXPECT_TRUE(windows->serverManagerWindow().window.isOpen());
    EXPECT_TRUE(user->seen().empty());
}

}  // namespace
}  // namespace lumaro::test
