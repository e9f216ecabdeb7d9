// The whole program in the real (offscreen) Qt window, used as a person uses it: every action
// is a real mouse click or key press going in through the window system, and every check reads
// what the window, the disk, the server and the settings file then hold.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

#include "app/settings_file.h"
#include "frame/main_window_layout.h"
#include "support/qt/qt_program.h"
#include "support/system/stored_server.h"
#include "support/system/system_fixture.h"
#include "ui/qt/real_input.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::test {
namespace {

using namespace app::settings_keys;
using ui::qt::activate;
using ui::qt::clickOn;
using ui::qt::pressKey;
using ui::qt::pump;
using ui::qt::typeText;

class QtByHand : public QtProgram {
protected:
    app::SettingsFile settings() { return app::SettingsFile(gb(program())); }
    QMainWindow* frame() { return windows->mainFrame(); }
    void startActive() {
        start();
        activate(frame());
    }
    // Replaces the text of the focused box by `text`, typed.
    void retype(const std::string& text) {
        pressKey(frame(), Qt::Key_A, Qt::ControlModifier);
        typeText(QApplication::activeWindow(), ui::qt::toQString(text));
    }
    void connectToServer() {
        test::storeServer(gb(program()), "本机", server->port(), server->user(),
                          server->password());
        pressKey(frame(), Qt::Key_F5);
        ASSERT_TRUE(waitUntil([this] { return mw().状态条1.partText(0) == "连接服务器成功"; }));
        waitForWorkers();
    }
    QTreeView* localView() { return qt().上传文件框.widget(); }
    QTreeView* remoteView() { return qt().远程文件框.widget(); }
    // A box answered by `act`, which also sees it.
    void atTheNextBox(std::function<void(QWidget*)> act) { user->queue(std::move(act)); }
};

// --- the auto-connect item

TEST_F(QtByHand, TheAutoConnectItemSwitchesWithEveryChoice) {
    for (const char* atStart : {"假", "真"}) {
        SCOPED_TRACE(atStart);
        settings().write(kAutoConnect, atStart);
        startActive();
        waitForWorkers();
        ui::MenuItem& item = mw().菜单项_启动窗口自动连接;
        bool on = std::string(atStart) == "真";
        ASSERT_EQ(item.isChecked(), on);
        QMenu* menu = qt().menus[0]->menu();
        // Chosen with the mouse through the menu bar, then with the keyboard (Alt+F, Q).
        for (int choice = 0; choice < 3; ++choice) {
            if (choice % 2 == 0) {
                QMenuBar* bar = frame()->menuBar();
                clickOn(bar, bar->actionGeometry(menu->menuAction()).center());
                ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }, 5));
                clickOn(menu, menu->actionGeometry(qt().item(2).action()).center());
            } else {
                pressKey(frame(), Qt::Key_F, Qt::AltModifier);
                ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }, 5));
                pressKey(menu, Qt::Key_Q);
            }
            on = !on;
            EXPECT_EQ(item.isChecked(), on) << choice;
            EXPECT_EQ(settings().read(kAutoConnect), on ? "真" : "假") << choice;
        }
        mw().window.close();
        waitForWorkers();
        process.reset();
        windows.reset();
    }
}

// --- the server window

TEST_F(QtByHand, TheServerWindowKeepsWhatTheUserTyped) {
    startActive();
    pressKey(frame(), Qt::Key_G, Qt::ControlModifier);
    ui::ServerManagerWindow& sw = windows->serverManagerWindow();
    ASSERT_TRUE(waitUntil([&] { return sw.window.isOpen(); }, 5));
    auto& s = windows->server;
    QWidget* top = s.window.topLevel();
    activate(top);
    const auto typeInto = [&](QWidget* box, const char* text) {
        clickOn(box);
        pressKey(top, Qt::Key_A, Qt::ControlModifier);
        typeText(top, ui::qt::toQString(text));
    };
    QLineEdit* name = s.组合框_服务器名称.widget()->lineEdit();
    typeInto(name, "本机");
    typeInto(s.编辑框_服务器地址.widget(), "127.0.0.1");
    typeInto(s.编辑框_用户名.widget(), "user");
    typeInto(s.编辑框_密码.widget(), "secret");
    clickOn(s.按钮4.widget());  // 保存: a new profile
    ASSERT_TRUE(waitUntil([&] { return !user->seen().empty(); }, 10));
    EXPECT_EQ(user->seen().back().text, "已保存");
    // The name is added; nothing is selected and "当前IP" is not written.
    EXPECT_EQ(sw.组合框_服务器名称.itemCount(), 1);
    EXPECT_EQ(sw.组合框_服务器名称.selectedIndex(), -1);
    EXPECT_EQ(settings().read(kSelectedServer, "(absent)"), "(absent)");

    // The user edits the address, clicks into the name box and saves: the edit is stored.
    activate(top);
    typeInto(s.编辑框_服务器地址.widget(), "localhost");
    clickOn(name);
    clickOn(s.按钮4.widget());
    EXPECT_EQ(sw.编辑框_服务器地址.text(), "localhost");
    EXPECT_EQ(settings().read(kSelectedServer, "(absent)"), "(absent)");

    // Picking the profile from the list shows what was stored.
    typeInto(s.编辑框_服务器地址.widget(), "other");
    QComboBox* box = s.组合框_服务器名称.widget();
    clickOn(box, QPoint(box->width() - 6, box->height() / 2));
    ASSERT_TRUE(waitUntil([box] { return box->view()->isVisible(); }, 5));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QAbstractItemView* list = box->view();
    clickOn(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(sw.编辑框_服务器地址.text(), "localhost");
    EXPECT_EQ(settings().read(kSelectedServer), "0");

    // Escape closes it as 取消 does.
    activate(top);
    pressKey(top, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !sw.window.isOpen(); }, 5));
}

// --- 本地目录框

TEST_F(QtByHand, EnterInTheLocalBoxListsTheTypedFolderAndLeavesTheHistory) {
    const auto a = local() / "a";
    const auto b = local() / "b";
    const auto c = local() / "c";
    for (const auto& folder : {a, b, c}) {
        std::filesystem::create_directories(folder);
        makeFile(folder / "same.txt", 10);
    }
    makeFile(b / native("只在B.txt"), 10);
    const std::string history = gb(c) + "," + gb(a);
    settings().write(kLocalDirectories, history);
    startActive();
    QComboBox* box = qt().本地目录框.widget();
    struct Case {
        std::filesystem::path folder;  // typed
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {b, {"same.txt", "只在B.txt"}},  // not in the history
        {a, {"same.txt"}},               // in the drop-down list
        {local() / "missing", {}},       // no such folder: an empty list
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.folder.string());
        clickOn(box->lineEdit());
        retype(gb(k.folder));
        pressKey(frame(), Qt::Key_Return);
        EXPECT_EQ(mw().本地目录框.text(), gb(k.folder));
        auto shown = localNames();
        std::sort(shown.begin(), shown.end());
        auto expected = k.rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
        clickOn(qt().FTP目录框.widget());  // the focus leaves the box
        EXPECT_EQ(mw().本地目录框.text(), gb(k.folder));
        EXPECT_EQ(settings().read(kLocalDirectories), history);
        EXPECT_EQ(mw().本地目录框.itemCount(), 2);
    }
}

// --- the keyboard on the lists

TEST_F(QtByHand, TheKeyboardStartsOnTheLocalListAndEnterOpensARow) {
    std::filesystem::create_directories(local() / native("子目录"));
    makeFile(local() / native("子目录") / "inner.txt", 10);
    makeFile(local() / "top.txt", 10);
    std::filesystem::create_directories(served() / "pub");
    makeFile(served() / "pub" / "remote.txt", 10);
    settings().write(kLocalDirectories, gb(local()));
    startActive();
    EXPECT_EQ(QApplication::focusWidget(), localView());

    // Down selects the first row (the folder); Enter enters it as a double-click does.
    pressKey(frame(), Qt::Key_Down);
    ASSERT_EQ(mw().上传文件框.currentRow(), 0);
    pressKey(frame(), Qt::Key_Return);
    EXPECT_EQ(mw().本地目录框.text(), gb(local() / native("子目录")));
    EXPECT_EQ(localNames(), (std::vector<std::string>{"inner.txt"}));
    // On a file, Enter opens it.
    pressKey(frame(), Qt::Key_Down);
    pressKey(frame(), Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::string>{gb(local() / native("子目录") / "inner.txt")}));

    // Remote: Enter on a directory lists it; on a file, downloads and opens it.
    connectToServer();
    clickRows(mw().远程文件框, {"pub"});
    pressKey(frame(), Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([this] { return remoteNames() == std::vector<std::string>{"remote.txt"}; }));
    waitForWorkers();
    clickRows(mw().远程文件框, {"remote.txt"});
    pressKey(frame(), Qt::Key_Return);
    waitForWorkers();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(std::filesystem::path(native(opened[1])).filename(), "remote.txt");
    EXPECT_EQ(std::filesystem::file_size(native(opened[1])), 10u);
}

TEST_F(QtByHand, DeleteAndShiftF10OnBothLists) {
    makeFile(local() / "gone.txt", 10);
    makeFile(local() / "kept.txt", 10);
    makeFile(served() / "remote.txt", 10);
    settings().write(kLocalDirectories, gb(local()));
    startActive();
    connectToServer();

    // Shift+F10 opens each list's menu.
    for (auto [list, menu] : {std::pair{&mw().上传文件框, qt().menus[1]->menu()},
                              std::pair{&mw().远程文件框, qt().menus[2]->menu()}}) {
        clickRows(*list, {columnTexts(*list).front()});
        pressKey(frame(), Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(waitUntil([menu] { return QApplication::activePopupWidget() == menu; }, 5));
        pressKey(menu, Qt::Key_Escape);
    }

    // Local: Delete asks its confirmation; No keeps the file, Yes deletes it.
    clickRows(mw().上传文件框, {"gone.txt"});
    user->clearSeen();
    user->queue(UserAtTheBoxes::clickNo());
    pressKey(frame(), Qt::Key_Delete);
    ASSERT_EQ(user->seen().size(), 1u);
    EXPECT_EQ(user->seen()[0].text, "确定删除选中文件吗？");
    EXPECT_TRUE(std::filesystem::exists(local() / "gone.txt"));
    user->queue(UserAtTheBoxes::clickYes());
    pressKey(frame(), Qt::Key_Delete);
    EXPECT_FALSE(std::filesystem::exists(local() / "gone.txt"));
    EXPECT_TRUE(std::filesystem::exists(local() / "kept.txt"));

    // Remote: Delete asks first, No is the default (Enter answers it); Yes deletes.
    clickRows(mw().远程文件框, {"remote.txt"});
    user->clearSeen();
    bool defaultIsNo = false;
    atTheNextBox([&defaultIsNo](QWidget* box) {
        auto* m = qobject_cast<QMessageBox*>(box);
        defaultIsNo = m != nullptr && m->defaultButton() == m->button(QMessageBox::No);
        pressKey(box, Qt::Key_Return);
    });
    pressKey(frame(), Qt::Key_Delete);
    waitForWorkers();
    ASSERT_EQ(user->seen().size(), 1u);
    EXPECT_EQ(user->seen()[0].title, "询问：");
    EXPECT_EQ(user->seen()[0].text, "确定删除服务器上选中的文件或目录吗？");
    EXPECT_TRUE(defaultIsNo);
    EXPECT_TRUE(std::filesystem::exists(served() / "remote.txt"));
    user->queue(UserAtTheBoxes::clickYes());
    pressKey(frame(), Qt::Key_Delete);
    waitForWorkers();
    EXPECT_TRUE(waitUntil([this] { return !std::filesystem::exists(served() / "remote.txt"); }));
}

// --- sorting by a column header, and hidden names on request

// A mouse click on the header of `column` of a list.
void clickHeader(QTreeView* view, int column) {
    QHeaderView* header = view->header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    clickOn(header->viewport(), QPoint(x, header->height() / 2));
}

// The row the user sees at the top of a list, clicked with the mouse.
void clickTopRow(QTreeView* view) {
    clickOn(view->viewport(), view->visualRect(view->model()->index(0, 0)).center());
}

TEST_F(QtByHand, AHeaderClickSortsAListAndCommandsActOnTheRowsShown) {
    makeFile(local() / "b.txt", 5000);
    makeFile(local() / "a.txt", 1);
    makeFile(local() / "c.txt", 2048);
    makeFile(served() / "file2.dat", 30);
    makeFile(served() / "file10.dat", 10);
    makeFile(served() / "File1.dat", 20);
    settings().write(kLocalDirectories, gb(local()));
    startActive();
    connectToServer();
    EXPECT_EQ(localNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    // Local sizes, twice: largest first. The row on top is the one Delete deletes.
    clickHeader(localView(), 1);
    EXPECT_EQ(localNames(), (std::vector<std::string>{"a.txt", "c.txt", "b.txt"}));
    clickHeader(localView(), 1);
    EXPECT_EQ(localNames(), (std::vector<std::string>{"b.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(localView()->model()->index(0, 0).data().toString().toStdString(), "b.txt");
    clickTopRow(localView());
    user->queue(UserAtTheBoxes::clickYes());
    pressKey(frame(), Qt::Key_Delete);
    EXPECT_FALSE(std::filesystem::exists(local() / "b.txt"));
    EXPECT_TRUE(std::filesystem::exists(local() / "a.txt"));
    EXPECT_TRUE(std::filesystem::exists(local() / "c.txt"));

    // Remote names descending: the row on top is the one the toolbar's 下载 fetches.
    clickHeader(remoteView(), 0);
    clickHeader(remoteView(), 0);
    EXPECT_EQ(remoteNames(), (std::vector<std::string>{"file10.dat", "file2.dat", "File1.dat"}));
    EXPECT_EQ(remoteView()->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(remoteView()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    clickTopRow(remoteView());
    QToolBar* toolbar = frame()->findChild<QToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    clickOn(toolbar->widgetForAction(toolbar->actions().at(4)));
    waitForWorkers();
    EXPECT_TRUE(std::filesystem::exists(local() / "file10.dat"));
    EXPECT_FALSE(std::filesystem::exists(local() / "file2.dat"));
    EXPECT_FALSE(std::filesystem::exists(local() / "File1.dat"));
}

TEST_F(QtByHand, TheHiddenNamesItemShowsThemInBothListsByMouseAndKeyboard) {
    makeFile(local() / ".profile", 10);
    makeFile(local() / "a.txt", 10);
    makeFile(served() / ".htaccess", 10);
    settings().write(kLocalDirectories, gb(local()));
    startActive();
    connectToServer();
    ASSERT_EQ(localNames(), std::vector<std::string>{"a.txt"});
    ASSERT_EQ(remoteNames(), std::vector<std::string>{});
    ui::MenuItem& item = mw().菜单项_显示隐藏文件;
    QMenu* menu = qt().menus[0]->menu();

    // By mouse through the menu bar: one choice switches it on, once.
    QMenuBar* bar = frame()->menuBar();
    clickOn(bar, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }, 5));
    clickOn(menu, menu->actionGeometry(qt().item(3).action()).center());
    waitForWorkers();
    EXPECT_TRUE(item.isChecked());
    EXPECT_EQ(settings().read(kShowHidden), "真");
    EXPECT_EQ(localNames(), (std::vector<std::string>{".profile", "a.txt"}));
    EXPECT_EQ(remoteNames(), std::vector<std::string>{".htaccess"});

    // By keyboard (Alt+F, H): off again.
    pressKey(frame(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }, 5));
    pressKey(menu, Qt::Key_H);
    waitForWorkers();
    EXPECT_FALSE(item.isChecked());
    EXPECT_EQ(settings().read(kShowHidden), "假");
    EXPECT_EQ(localNames(), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(remoteNames(), std::vector<std::string>{});
}

// --- the window's minimum size and the folder choosers

TEST_F(QtByHand, TheSmallestWindowShowsEveryControlWholeAndApart) {
    startActive();
    frame()->resize(1, 1);
    pump();
    QWidget* client = frame()->centralWidget();
    EXPECT_EQ(client->width(), frame::kMinimumClientWidth);
    EXPECT_EQ(client->height(), frame::kMinimumClientHeight);
    const QRect area = client->rect();
    std::vector<QWidget*> controls;
    for (QWidget* w : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible() && qobject_cast<QStatusBar*>(w) == nullptr &&
            qobject_cast<QToolBar*>(w) == nullptr) {
            controls.push_back(w);
        }
    }
    EXPECT_EQ(controls.size(), 13u);
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->accessibleName().toStdString());
        EXPECT_TRUE(area.contains(w->geometry())) << "whole inside the window";
        for (QWidget* other : controls) {
            if (other != w) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << "covers " << other->accessibleName().toStdString();
            }
        }
    }
    // The toolbar's buttons and the start of every status part are inside too.
    QToolBar* toolbar = qt().工具条1.widget();
    for (QAction* a : toolbar->actions()) {
        if (QWidget* button = toolbar->widgetForAction(a); button && !a->isSeparator()) {
            EXPECT_TRUE(area.contains(button->geometry().translated(toolbar->pos())));
        }
    }
    for (QLabel* part : qt().状态条1.widget()->findChildren<QLabel*>()) {
        EXPECT_LT(part->mapTo(client, QPoint(0, 0)).x(), area.width());
    }
}

TEST_F(QtByHand, BothFolderChoosersStartInTheCurrentLocalFolder) {
    makeFile(served() / "remote.txt", 10);
    std::filesystem::create_directories(local() / native("下载到这里"));
    settings().write(kLocalDirectories, gb(local() / native("下载到这里")));
    startActive();
    connectToServer();
    std::vector<QString> startedIn;
    const auto look = [&startedIn](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        startedIn.push_back(dialog ? dialog->directory().absolutePath() : QString());
        static_cast<QDialog*>(box)->reject();
    };
    atTheNextBox(look);
    clickOn(qt().浏览钮.widget());
    clickRows(mw().远程文件框, {"remote.txt"});
    atTheNextBox(look);
    choose(mw().菜单项_另存为);
    waitForWorkers();
    const QString expected = QString::fromStdString((local() / native("下载到这里")).string());
    EXPECT_EQ(startedIn, (std::vector<QString>{expected, expected}));
}

}  // namespace
}  // namespace lumaro::test
