// The same user actions, played on the headless controls and with real mouse and keyboard
// events on the Qt controls, give the system the same events in the same order and leave the
// same texts, selections and check marks. Each table is one sequence of actions; after every
// action the two bindings are compared.
#include <QAbstractItemView>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <sstream>

#include "ui/headless/window_system.h"
#include "ui/qt/real_input.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {
namespace {

// What the system sees of the main window: every user event, in order, one line each.
void listen(ui::MainWindow& w, std::vector<std::string>& log) {
    // note builds a handler that logs a fixed line. Each handler keeps its own copy of the line,
    // so handlers made from one temporary string stay independent.
    const auto note = [&log](std::string line) { return [&log, line] { log.push_back(line); }; };
    // Picks log the picked index, so a pick of a different item shows up as a different line.
    w.本地目录框.itemPicked.subscribe(
        [&log](int i) { log.push_back("本地目录框 picked " + std::to_string(i)); });
    w.本地目录框.enterPressed.subscribe(note("本地目录框 Enter"));
    w.FTP目录框.enterPressed.subscribe(note("FTP目录框 Enter"));
    w.菜单项_启动窗口自动连接.triggered.subscribe(note("auto-connect chosen"));
    w.浏览钮.clicked.subscribe(note("浏览钮 clicked"));
    w.反退钮1.clicked.subscribe(note("反退钮1 clicked"));
    w.工具条1.clicked.subscribe(
        [&log](int number) { log.push_back("工具条1 button " + std::to_string(number)); });
    // Size changes log the client width and height, so the two bindings must report the same
    // client size.
    w.window.sizeChanged.subscribe([&log](int width, int height) {
        log.push_back("client " + std::to_string(width) + " x " + std::to_string(height));
    });
    // Dropped paths are joined with single spaces, so "/tmp/a" and "/tmp/b c" log as "dropped
    // /tmp/a /tmp/b c" on both sides.
    w.拖放对象1.filesDropped.subscribe([&log](const std::vector<std::string>& paths) {
        std::string line = "dropped";
        for (const std::string& p : paths) {
            line += " " + p;
        }
        log.push_back(line);
    });
    // Structured bindings cannot be captured by a lambda before C++20, so the right-click handler
    // copies name with an init-capture.
    for (auto [name, list] : {std::pair<std::string, ui::ListView*>{"上传文件框", &w.上传文件框},
                              {"远程文件框", &w.远程文件框}}) {
        list->selectionChanged.subscribe(note(name + " selection"));
        list->doubleClicked.subscribe(note(name + " double-click"));
        // Right-click coordinates are ignored, so the headless side's (0, 0) matches real clicks
        // at any position.
        list->rightClicked.subscribe(
            [&log, name = name](int, int) { log.push_back(name + " right-click"); });
        list->enterPressed.subscribe(note(name + " Enter"));
        list->deletePressed.subscribe(note(name + " Delete"));
    }
}

// Rows are written inside braces, e.g. {1, 3} as "{ 1 3 }" and no rows as "{ }".
std::string rowsText(const std::vector<int>& rows) {
    std::string s = "{";
    for (int r : rows) {
        s += " " + std::to_string(r);
    }
    return s + " }";
}

// What the system reads back from the main window's controls.
std::string stateOf(ui::MainWindow& w) {
    // The state is one string, so a mismatch between the bindings prints both states side by side.
    std::ostringstream s;
    s << "本地目录框 '" << w.本地目录框.text() << "' selected " << w.本地目录框.selectedIndex()
      << " | FTP目录框 '" << w.FTP目录框.text() << "' | 远程文件框 "
      << rowsText(w.远程文件框.selectedRows()) << " current " << w.远程文件框.currentRow()
      << " | auto-connect " << (w.菜单项_启动窗口自动连接.isChecked() ? "checked" : "unchecked");
    return s.str();
}

std::string stateOf(ui::ServerManagerWindow& w) {
    return "名称 '" + w.组合框_服务器名称.text() + "' 用户名 '" + w.编辑框_用户名.text() +
           "' 密码 '" + w.编辑框_密码.text() + "'";
}

// One user action played on both bindings: name labels failures, headless acts on the headless
// system, and qt sends real input to the Qt widgets.
struct Step {
    std::string name;
    std::function<void(headless::WindowSystem&)> headless;
    std::function<void()> qt;
};

class Conformance : public QtWindowTest {
protected:
    // The headless main window is opened, and its drop area is registered on the local list, so
    // the headless side can receive drops as the Qt side does. Both windows get identical
    // listeners, and the Qt frame is activated so real key presses reach it.
    void SetUp() override {
        QtWindowTest::SetUp();
        hw.main.window.open();
        hw.mainWindow().拖放对象1.registerArea(hw.mainWindow().上传文件框);
        listen(hw.mainWindow(), headlessSeen);
        listen(mw(), qtSeen);
        activate(frame());
    }

    QMainWindow* frame() { return ws->mainFrame(); }
    // A program write, made on both windows.
    void onBoth(const std::function<void(ui::MainWindow&)>& write) {
        write(hw.mainWindow());
        write(mw());
        pump();
    }
    // The remote list in both windows holding the rows a to e.
    bool fillFiveRows() {
        onBoth([](ui::MainWindow& w) {
            for (const char* name : {"a", "b", "c", "d", "e"}) {
                w.远程文件框.addRow(name, 0);
            }
        });
        return pumpUntil([this] { return listView()->model()->rowCount() == 5; }, 5);
    }
    QTreeView* listView() { return qobject_cast<QTreeView*>(ws->main.远程文件框.widget()); }
    QWidget* listRows() { return listView()->viewport(); }
    // Where a click on `row` of the remote list lands.
    QPoint at(int row) {
        return listView()->visualRect(listView()->model()->index(row, 0)).center();
    }
    // The press is wrapped in a closure so it happens when the step is played, not when the table
    // is built.
    std::function<void()> key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        return [this, k, mods] { pressKey(frame(), k, mods); };
    }
    static headless::ListView& list(headless::WindowSystem& h) { return h.main.远程文件框; }

    void play(const std::vector<Step>& steps) {
        // Both logs are cleared first, so each step compares only the events it caused.
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            headlessSeen.clear();
            qtSeen.clear();
            step.headless(hw);
            step.qt();
            // The pump comes after both actions, so the Qt side's queued work shows up in qtSeen
            // before the comparison.
            pump();
            EXPECT_EQ(qtSeen, headlessSeen);
            EXPECT_EQ(stateOf(mw()), stateOf(hw.mainWindow()));
            // The server manager window is compared only while the headless one is open, since
            // only then do both have state to read.
            if (hw.server.window.isOpen()) {
                EXPECT_EQ(stateOf(ws->serverManagerWindow()), stateOf(hw.serverManagerWindow()));
            }
        }
    }

    headless::WindowSystem hw;
    std::vector<std::string> headlessSeen;
    std::vector<std::string> qtSeen;
};

// nothing is used for real input with no headless counterpart, such as focus moves and Escape. The
// Qt side must then raise no event either.
const auto nothing = [](headless::WindowSystem&) {};

// --- the editable combo box (本地目录框)

QComboBox* localBox(WindowSystem& ws) {
    return ws.main.本地目录框.widget();
}

TEST_F(Conformance, ComboBoxTypingEnterEscapeAndFocusOut) {
    onBoth([](ui::MainWindow& w) {
        for (const char* item : {"/a", "/b", "/c"}) {
            w.本地目录框.addItem(item);
        }
    });
    // The box's line edit is the click target, since that is where typed text goes.
    QComboBox* box = localBox(*ws);
    const auto clickIntoBox = [box] { clickOn(box->lineEdit()); };
    const auto clickElsewhere = [this] { clickOn(ws->main.FTP目录框.widget()); };
    play({
        {"click into the box", nothing, clickIntoBox},
        // A typed text equal to an item is not a pick, now or when the focus leaves.
        {"type an item's text", [](auto& h) { h.main.本地目录框.userType("/b"); },
         [this] { typeText(frame(), "/b"); }},
        {"Enter", [](auto& h) { h.main.本地目录框.userPressEnter(); },
         [this] { pressKey(frame(), Qt::Key_Return); }},
        {"Escape", nothing, [this] { pressKey(frame(), Qt::Key_Escape); }},
        {"a click elsewhere", nothing, clickElsewhere},
        {"back into the box", nothing, clickIntoBox},
        {"type more", [](auto& h) { h.main.本地目录框.userType("x"); },
         [this] { typeText(frame(), "x"); }},
        {"keypad Enter", [](auto& h) { h.main.本地目录框.userPressEnter(); },
         [this] { pressKey(frame(), Qt::Key_Enter); }},
        {"a click elsewhere again", nothing, clickElsewhere},
    });
}

TEST_F(Conformance, ComboBoxPicksWithTheMouseAndTheKeyboard) {
    onBoth([](ui::MainWindow& w) {
        for (const char* item : {"/a", "/b", "/c"}) {
            w.本地目录框.addItem(item);
        }
    });
    QComboBox* box = localBox(*ws);
    const auto openList = [box] {
        // The click lands 6 pixels in from the right edge at half the height, on the part of the
        // box that opens its list.
        clickOn(box, QPoint(box->width() - 6, box->height() / 2));
        ASSERT_TRUE(pumpUntil([box] { return box->view()->isVisible(); }, 5));
        // The list ignores a release that comes within a double-click time of opening it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    };
    // The centre of the row's rectangle is clicked in the popup's viewport, the same way the
    // remote list's rows are clicked.
    const auto clickItem = [box](int row) {
        QAbstractItemView* list = box->view();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        clickOn(list->viewport(), r.center());
    };
    // Down picks the next item only if one exists. With three items, index 2 gives i = 3, which is
    // not below 3, so nothing is picked and no event is raised; index -1 gives i = 0, which picks
    // the first item.
    const auto next = [](headless::WindowSystem& h) {
        const int i = h.main.本地目录框.selectedIndex() + 1;
        if (i < h.main.本地目录框.itemCount()) {
            h.main.本地目录框.userPick(i);
        }
    };
    play({
        {"pick item 2 with the mouse", [](auto& h) { h.main.本地目录框.userPick(2); },
         [&] {
             openList();
             clickItem(2);
         }},
        {"type after the picked text", [](auto& h) { h.main.本地目录框.userType("x"); },
         [this] { typeText(frame(), "x"); }},
        {"a click elsewhere", nothing, [this] { clickOn(ws->main.FTP目录框.widget()); }},
        {"back into the box", nothing, [box] { clickOn(box->lineEdit()); }},
        {"Down", next, [this] { pressKey(frame(), Qt::Key_Down); }},
        {"Down again", next, [this] { pressKey(frame(), Qt::Key_Down); }},
        {"Up", [](auto& h) { h.main.本地目录框.userPick(0); },
         [this] { pressKey(frame(), Qt::Key_Up); }},
        {"open the list with Alt+Down, Down, Enter", [](auto& h) { h.main.本地目录框.userPick(1); },
         [this, box] {
             // Alt+Down opens the list from the frame. Down and Return then go straight to the
             // popup's view, and the headless side models the whole sequence as one pick of item
             // 1.
             pressKey(frame(), Qt::Key_Down, Qt::AltModifier);
             ASSERT_TRUE(pumpUntil([box] { return box->view()->isVisible(); }, 5));
             pressKey(box->view(), Qt::Key_Down);
             pressKey(box->view(), Qt::Key_Return);
         }},
        {"Enter after the pick", [](auto& h) { h.main.本地目录框.userPressEnter(); },
         [this] { pressKey(frame(), Qt::Key_Return); }},
    });
}

// --- the check item of the menu bar

TEST_F(Conformance, TheCheckItemRaisesItsChoiceAndKeepsItsMark) {
    const auto chooseWithMouse = [this] {
        QMenuBar* bar = frame()->menuBar();
        // The first menu is opened by clicking its title in the bar. The test waits for it to
        // show, then clicks the auto-connect item by its geometry.
        QMenu* menu = ws->main.menus[0]->menu();
        clickOn(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(pumpUntil([menu] { return menu->isVisible(); }, 5));
        QAction* item = ws->main.item(2).action();
        clickOn(menu, menu->actionGeometry(item).center());
    };
    const auto chooseWithKeys = [this] {
        QMenu* menu = ws->main.menus[0]->menu();
        // Alt+F opens the menu whose title carries "(&F)", and Q is the mark of "启动窗口自动连接(&Q)".
        pressKey(frame(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(pumpUntil([menu] { return menu->isVisible(); }, 5));
        pressKey(menu, Qt::Key_Q);
    };
    const auto choose = [](headless::WindowSystem& h) { h.main.item(2).userChoose(); };
    // No handler flips the mark: a choice leaves it as it is.
    play({{"with the mouse", choose, chooseWithMouse}, {"with the keys", choose, chooseWithKeys}});
    // A handler that flips the mark, as the auto-connect toggle does: one flip per choice.
    onBoth([](ui::MainWindow& w) {
        w.菜单项_启动窗口自动连接.triggered.subscribe(
            [&w] { w.菜单项_启动窗口自动连接.setChecked(!w.菜单项_启动窗口自动连接.isChecked()); });
    });
    play({{"flipped with the mouse", choose, chooseWithMouse},
          {"flipped back with the keys", choose, chooseWithKeys},
          {"flipped again", choose, chooseWithMouse}});
}

// --- the list view (远程文件框)

TEST_F(Conformance, ListSelectionClicksAndKeys) {
    ASSERT_TRUE(fillFiveRows());
    QWidget* rows = listRows();
    // The point is 10 pixels in and 5 above the bottom of the viewport, meant to lie below all
    // five rows. The headless side models a click there as row -1.
    const QPoint empty(10, rows->height() - 5);
    play({
        // Getting the focus makes no row current.
        {"Tab into the list", nothing, [this] { listView()->setFocus(Qt::TabFocusReason); }},
        {"click b", [&](auto& h) { list(h).userClickRow(1); }, [&] { clickOn(rows, at(1)); }},
        {"click b again", [&](auto& h) { list(h).userClickRow(1); }, [&] { clickOn(rows, at(1)); }},
        {"Ctrl+click d", [&](auto& h) { list(h).userToggleRow(3); },
         [&] { clickOn(rows, at(3), Qt::LeftButton, Qt::ControlModifier); }},
        {"Ctrl+click b", [&](auto& h) { list(h).userToggleRow(1); },
         [&] { clickOn(rows, at(1), Qt::LeftButton, Qt::ControlModifier); }},
        {"click a", [&](auto& h) { list(h).userClickRow(0); }, [&] { clickOn(rows, at(0)); }},
        {"Shift+click c", [&](auto& h) { list(h).userShiftClickRow(2); },
         [&] { clickOn(rows, at(2), Qt::LeftButton, Qt::ShiftModifier); }},
        {"Ctrl+click e", [&](auto& h) { list(h).userToggleRow(4); },
         [&] { clickOn(rows, at(4), Qt::LeftButton, Qt::ControlModifier); }},
        {"Shift+click c after Ctrl", [&](auto& h) { list(h).userShiftClickRow(2); },
         [&] { clickOn(rows, at(2), Qt::LeftButton, Qt::ShiftModifier); }},
        {"Shift+click d", [&](auto& h) { list(h).userShiftClickRow(3); },
         [&] { clickOn(rows, at(3), Qt::LeftButton, Qt::ShiftModifier); }},
        {"click on empty space", [&](auto& h) { list(h).userClickRow(-1); },
         [&] { clickOn(rows, empty); }},
        {"Down", [&](auto& h) { list(h).userArrowKey(1, false); }, key(Qt::Key_Down)},
        {"Down again", [&](auto& h) { list(h).userArrowKey(1, false); }, key(Qt::Key_Down)},
        {"Shift+Down", [&](auto& h) { list(h).userArrowKey(1, true); },
         key(Qt::Key_Down, Qt::ShiftModifier)},
        {"Up", [&](auto& h) { list(h).userArrowKey(-1, false); }, key(Qt::Key_Up)},
        {"Ctrl+A", [&](auto& h) { list(h).userSelectAll(); }, key(Qt::Key_A, Qt::ControlModifier)},
    });
}

TEST_F(Conformance, ListDoubleAndRightClicksAndTheirKeys) {
    ASSERT_TRUE(fillFiveRows());
    QWidget* rows = listRows();
    const QPoint empty(10, rows->height() - 5);
    play({
        {"double-click c",
         [&](auto& h) {
             list(h).userClickRow(2);
             list(h).userDoubleClick();
         },
         [&] { doubleClickOn(rows, at(2)); }},
        {"double-click on empty space",
         [&](auto& h) {
             list(h).userClickRow(-1);
             list(h).userDoubleClick();
         },
         [&] { doubleClickOn(rows, empty); }},
        {"right-click d", [&](auto& h) { list(h).userRightClickRow(3, 0, 0); },
         [&] { rightClickOn(rows, at(3)); }},
        {"Ctrl+click e", [&](auto& h) { list(h).userToggleRow(4); },
         [&] { clickOn(rows, at(4), Qt::LeftButton, Qt::ControlModifier); }},
        {"right-click d, selected", [&](auto& h) { list(h).userRightClickRow(3, 0, 0); },
         [&] { rightClickOn(rows, at(3)); }},
        {"right-click on empty space", [&](auto& h) { list(h).userRightClickRow(-1, 0, 0); },
         [&] { rightClickOn(rows, empty); }},
        {"click b", [&](auto& h) { list(h).userClickRow(1); }, [&] { clickOn(rows, at(1)); }},
        {"Enter", [&](auto& h) { list(h).userPressEnter(); }, key(Qt::Key_Return)},
        {"keypad Enter", [&](auto& h) { list(h).userPressEnter(); }, key(Qt::Key_Enter)},
        {"Delete", [&](auto& h) { list(h).userPressDelete(); }, key(Qt::Key_Delete)},
        {"Shift+F10", [&](auto& h) { list(h).userMenuKey(0, 0); },
         key(Qt::Key_F10, Qt::ShiftModifier)},
        {"the menu key", [&](auto& h) { list(h).userMenuKey(0, 0); }, key(Qt::Key_Menu)},
    });
}

TEST_F(Conformance, FilesDroppedOnTheLocalList) {
    QWidget* rows = ws->main.上传文件框.viewportWidget();
    // Enter, move and drop are sent in that order with sendEvent, so they are handled at once. The
    // Qt side gets file URLs while the headless side gets the plain paths.
    const auto drop = [rows](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rows, &enter);
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rows, &move);
        QDropEvent dropped(QPointF(12, 12), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rows, &dropped);
    };
    play({
        {"one file", [](auto& h) { h.main.拖放对象1.userDrop({"/tmp/目录/文件.txt"}); },
         [&] { drop({QUrl::fromLocalFile(QStringLiteral("/tmp/目录/文件.txt"))}); }},
        {"two files",
         [](auto& h) {
             h.main.拖放对象1.userDrop({"/tmp/a", "/tmp/b c"});
         },
         [&] {
             drop({QUrl::fromLocalFile(QStringLiteral("/tmp/a")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/b c"))});
         }},
    });
}

// --- buttons, the toolbar and the window's size

TEST_F(Conformance, ButtonsToolbarAndWindowSize) {
    QPushButton* browse = ws->main.浏览钮.widget();
    QPushButton* back = ws->main.反退钮1.widget();
    QToolBar* toolbar = ws->main.工具条1.widget();
    // The Qt tool button for a toolbar number is found through its action, as in the accessibility
    // test.
    const auto toolButton = [this, toolbar](int number) {
        return toolbar->widgetForAction(ws->main.工具条1.action(number));
    };
    play({
        {"click 浏览钮", [](auto& h) { h.main.浏览钮.userClick(); }, [browse] { clickOn(browse); }},
        {"Space on 反退钮1", [](auto& h) { h.main.反退钮1.userClick(); },
         [this, back] {
             // The button is given focus as if by Tab, so Space, and Enter in the next step, go to
             // the focused button.
             back->setFocus(Qt::TabFocusReason);
             pressKey(frame(), Qt::Key_Space);
         }},
        {"Enter on 反退钮1", [](auto& h) { h.main.反退钮1.userClick(); },
         [this] { pressKey(frame(), Qt::Key_Return); }},
        {"click a disabled button",
         [](auto& h) {
             h.main.浏览钮.setEnabled(false);
             h.main.浏览钮.userClick();
             h.main.浏览钮.setEnabled(true);
         },
         [this, browse] {
             // The button is disabled through the window layer on both sides and enabled again
             // afterwards. The click in between must raise no event on either side.
             mw().浏览钮.setEnabled(false);
             clickOn(browse);
             mw().浏览钮.setEnabled(true);
         }},
        {"toolbar button 0", [](auto& h) { h.main.工具条1.userClick(0); },
         [&] { clickOn(toolButton(0)); }},
        {"toolbar button 4", [](auto& h) { h.main.工具条1.userClick(4); },
         [&] { clickOn(toolButton(4)); }},
    });

    // Resizing: the client size goes out once, held up by the minimum.
    onBoth([](ui::MainWindow& w) { w.window.setMinimumClientSize(480, 320); });
    // This is the height the frame adds above the client area, e.g. 22 for a frame 592 high with a
    // 570-pixel client. The grow step removes it, so both sides ask for the same client size.
    const int menuBar = frame()->height() - mw().window.clientHeight();
    play({
        {"shrink below the minimum", [](auto& h) { h.main.window.userResizeClient(1, 1); },
         [this] { frame()->resize(1, 1); }},
        {"grow", [menuBar](auto& h) { h.main.window.userResizeClient(900, 700 - menuBar); },
         [this] { frame()->resize(900, 700); }},
    });
}

// --- edit boxes with byte limits (the server window: name 60, user 26, password 20)

TEST_F(Conformance, EditBoxesTypedAndPastedPastTheirLimits) {
    // The server manager window is opened on both sides and pumped before its top-level widget is
    // read. It is then activated so typing reaches its boxes.
    hw.server.window.open();
    ws->serverManagerWindow().window.open();
    pump();
    QWidget* top = ws->server.window.topLevel();
    activate(top);
    QLineEdit* user = ws->server.编辑框_用户名.widget();
    QLineEdit* password = ws->server.编辑框_密码.widget();
    // The name box is a combo box, so clicks go to its line edit.
    QLineEdit* name = ws->server.组合框_服务器名称.widget()->lineEdit();
    // The steps move focus between the two windows with activate, so typed text reaches the box
    // just clicked in the active window. After each step, both windows' states must match.
    play({
        {"click into FTP目录框", nothing,
         [this] {
             activate(frame());
             clickOn(ws->main.FTP目录框.widget());
         }},
        {"type a directory", [](auto& h) { h.main.FTP目录框.userType("/pub/数据"); },
         [this] { typeText(frame(), QStringLiteral("/pub/数据")); }},
        {"Enter in FTP目录框", [](auto& h) { h.main.FTP目录框.userPressEnter(); },
         [this] { pressKey(frame(), Qt::Key_Return); }},
        {"click into 用户名", nothing,
         [user, top] {
             activate(top);
             clickOn(user);
         }},
        {"type past the limit",
         [](auto& h) { h.server.编辑框_用户名.userType("abcdefghijklmnopqrstuvwxy名z"); },
         [top] { typeText(top, QStringLiteral("abcdefghijklmnopqrstuvwxy名z")); }},
        {"click into 密码", nothing, [password] { clickOn(password); }},
        {"paste Chinese past the limit",
         [](auto& h) { h.server.编辑框_密码.userPaste("密码是很长的中文字符串"); },
         [top] { pasteText(top, QStringLiteral("密码是很长的中文字符串")); }},
        {"click into 名称", nothing, [name] { clickOn(name); }},
        {"type Chinese", [](auto& h) { h.server.组合框_服务器名称.userType("服务器"); },
         [top] { typeText(top, QStringLiteral("服务器")); }},
        {"paste past the limit",
         [](auto& h) { h.server.组合框_服务器名称.userPaste(std::string(60, 'n')); },
         [top] { pasteText(top, QString(60, QLatin1Char('n'))); }},
    });
}

}  // namespace
}  // namespace lumaro::ui::qt
