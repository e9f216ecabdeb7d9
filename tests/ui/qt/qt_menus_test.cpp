// What the Qt binding gives the command surfaces: a pop-up menu's top-left corner where it is
// asked for, right-clicks on a list in screen pixels, items chosen with either mouse button,
// the shortcut keys, and the client size in the size-changed event with its minimum.
#include <QAction>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include "ui/qt/qt_fixture.h"

namespace lumaro::ui::qt {
namespace {

using QtMenus = QtWindowTest;

QMenu* openPopup() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void closePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        pump();
    }
}

TEST_F(QtMenus, APopupMenuHasItsTopLeftCornerWhereAsked) {
    struct Case {
        int menu;
        QPoint at;
    };
    for (const Case c : {Case{1, {120, 150}}, Case{2, {203, 97}}, Case{2, {60, 61}}}) {
        ws->main.menus[static_cast<std::size_t>(c.menu)]->popup(c.at.x(), c.at.y());
        ASSERT_TRUE(pumpUntil([] { return openPopup() != nullptr; }));
        QMenu* shown = openPopup();
        EXPECT_EQ(shown, ws->main.menus[static_cast<std::size_t>(c.menu)]->menu());
        EXPECT_EQ(shown->geometry().topLeft(), c.at);
        closePopups();
    }
}

// A right-click through the window system, as a mouse would give it, at `local` in `target`.
void rightClickAt(QWidget* target, QPoint local) {
    QWindow* window = target->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint inWindow = target->mapTo(target->window(), local);
    QTest::mousePress(window, Qt::RightButton, {}, inWindow);
    QTest::mouseRelease(window, Qt::RightButton, {}, inWindow);
    pump();
}

TEST_F(QtMenus, ARightClickAnywhereOnAListGivesThePointerInScreenPixels) {
    for (ListView* list : {&ws->main.上传文件框, &ws->main.远程文件框}) {
        auto* view = qobject_cast<QTreeView*>(list->widget());
        ASSERT_NE(view, nullptr);
        std::vector<QPoint> got;
        list->rightClicked.subscribe([&got](int x, int y) { got.emplace_back(x, y); });

        // On the rows' area (empty or not) and on the column headers.
        struct Spot {
            QWidget* widget;
            QPoint local;
        };
        const Spot spots[] = {{view->viewport(), {30, 40}},
                              {view->viewport(), {5, 200}},
                              {view->header()->viewport(), {20, 5}}};
        for (const Spot& s : spots) {
            got.clear();
            rightClickAt(s.widget, s.local);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], s.widget->mapToGlobal(s.local));
        }
        // Screen pixels: the window sits at 50,50, so they differ from the window's own.
        EXPECT_NE(got[0], view->header()->viewport()->mapTo(view->window(), QPoint(20, 5)));
    }
}

TEST_F(QtMenus, AnItemIsChosenWithTheRightButtonAsWithTheLeft) {
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        int chosen = 0;
        MenuItem& item = ws->main.item(14);  // "另存为(&L)"
        QMetaObject::Connection c =
            QObject::connect(item.action(), &QAction::triggered, [&chosen] { ++chosen; });
        ws->main.menus[2]->popup(100, 100);
        ASSERT_TRUE(pumpUntil([] { return openPopup() != nullptr; }));
        QMenu* menu = openPopup();
        const QPoint centre = menu->actionGeometry(item.action()).center();
        QTest::mouseMove(menu, centre);
        QTest::mousePress(menu, button, {}, centre);
        QTest::mouseRelease(menu, button, {}, centre);
        pump();
        EXPECT_EQ(chosen, 1) << (button == Qt::RightButton ? "right" : "left");
        EXPECT_EQ(openPopup(), nullptr);
        QObject::disconnect(c);
        closePopups();
    }
}

TEST_F(QtMenus, ShortcutKeysChooseTheirItems) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        int item;
    };
    const Case cases[] = {{Qt::Key_F5, Qt::NoModifier, 0},
                          {Qt::Key_F6, Qt::NoModifier, 1},
                          {Qt::Key_G, Qt::ControlModifier, 4}};
    std::vector<int> chosen(ws->main.items.size(), 0);
    for (std::size_t i = 0; i < ws->main.items.size(); ++i) {
        ws->main.items[i]->triggered.subscribe([&chosen, i] { ++chosen[i]; });
    }
    QMainWindow* frame = ws->mainFrame();
    frame->activateWindow();
    pump();
    for (const Case& c : cases) {
        std::fill(chosen.begin(), chosen.end(), 0);
        // From the window itself and from a control holding the focus.
        QTest::keyClick(frame, static_cast<Qt::Key>(c.key), c.modifiers);
        QTest::keyClick(ws->main.FTP目录框.widget(), static_cast<Qt::Key>(c.key), c.modifiers);
        pump();
        std::vector<int> expected(chosen.size(), 0);
        expected[static_cast<std::size_t>(c.item)] = 2;
        EXPECT_EQ(chosen, expected) << c.item;
    }
}

TEST_F(QtMenus, SizeChangedGivesTheClientSizeAndTheMinimumHolds) {
    std::vector<QSize> sizes;
    mw().window.sizeChanged.subscribe([&sizes](int w, int h) { sizes.emplace_back(w, h); });
    QMainWindow* frame = ws->mainFrame();

    frame->resize(900, 700);
    ASSERT_TRUE(pumpUntil([&] { return !sizes.empty(); }));
    const QSize client(mw().window.clientWidth(), mw().window.clientHeight());
    EXPECT_EQ(sizes.back(), client);
    EXPECT_EQ(client.width(), 900);
    EXPECT_LT(client.height(), 700);  // the menu bar is not part of it
    EXPECT_EQ(frame->centralWidget()->size(), client);

    mw().window.setMinimumClientSize(166, 182);
    for (const QSize asked : {QSize(1, 1), QSize(100, 700), QSize(900, 50)}) {
        sizes.clear();
        frame->resize(asked);
        pump();
        const QSize now(mw().window.clientWidth(), mw().window.clientHeight());
        EXPECT_GE(now.width(), 166) << asked.width() << " x " << asked.height();
        EXPECT_GE(now.height(), 182) << asked.width() << " x " << asked.height();
        for (const QSize s : sizes) {
            EXPECT_GE(s.width(), 166);
            EXPECT_GE(s.height(), 182);
        }
    }
    // The minimum comes back with the window when it opens again.
    mw().window.close();
    pump();
    mw().window.open();
    pump();
    ws->mainFrame()->resize(1, 1);
    pump();
    EXPECT_GE(mw().window.clientWidth(), 166);
    EXPECT_GE(mw().window.clientHeight(), 182);
}

}  // namespace
}  // namespace lumaro::ui::qt
