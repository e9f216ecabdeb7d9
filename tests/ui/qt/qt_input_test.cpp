// What only the real Qt window can show of the user's mouse and keyboard: Tab through the
// message log, the server window as a dialog that Escape closes, the modal boxes answered by
// mouse, Enter, Escape and their accelerator keys, the folder chooser's first folder, and where
// the keyboard opens a list's menu.
#include <QAbstractButton>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "ui/qt/real_input.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {
namespace {

using QtInput = QtWindowTest;

TEST_F(QtInput, TabLeavesTheMessageLog) {
    activate(ws->mainFrame());
    // ws->main gives the log's QPlainTextEdit for focus and keys; its text is read through mw().
    QPlainTextEdit* log = ws->main.消息框.widget();
    mw().消息框.setText("第一行\r\n");
    clickOn(log);
    ASSERT_TRUE(log->hasFocus());
    pressKey(log, Qt::Key_Tab);
    EXPECT_FALSE(log->hasFocus());
    // The unchanged text shows that Tab moved the focus instead of inserting a tab character.
    EXPECT_EQ(mw().消息框.text(), "第一行\r\n");
    clickOn(log);
    // Qt reports Shift+Tab as Key_Backtab together with the Shift modifier.
    pressKey(log, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(log->hasFocus());
    EXPECT_EQ(mw().消息框.text(), "第一行\r\n");
}

TEST_F(QtInput, TheServerWindowIsADialogThatEscapeCloses) {
    ui::ServerManagerWindow& sw = ws->serverManagerWindow();
    int destroyed = 0;
    // Each Escape should destroy the server window once, so after pass i the count is i + 1.
    sw.window.aboutToBeDestroyed.subscribe([&] { ++destroyed; });
    // From the window itself, and with the focus in the name box and in an edit box.
    const std::vector<std::function<QWidget*()>> focusOn = {
        [this] { return ws->server.window.topLevel(); },
        [this] { return static_cast<QWidget*>(ws->server.组合框_服务器名称.widget()); },
        [this] { return static_cast<QWidget*>(ws->server.编辑框_服务器地址.widget()); },
    };
    // The window is opened again on each pass because the previous Escape destroyed it. This is
    // also why focusOn holds lambdas: they fetch the current widgets rather than keeping pointers
    // to ones already destroyed.
    for (std::size_t i = 0; i < focusOn.size(); ++i) {
        SCOPED_TRACE(i);
        sw.window.open();
        // Pumping lets the window be built and shown before its top-level widget is read.
        pump();
        QWidget* top = ws->server.window.topLevel();
        ASSERT_NE(top, nullptr);
        activate(top);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(top);
        // Assistive technology must see the window as a dialog with this title.
        EXPECT_EQ(a->role(), QAccessible::Dialog);
        EXPECT_EQ(fromQString(a->text(QAccessible::Name)), "FTP服务器管理");
        focusOn[i]()->setFocus();
        pump();
        pressKey(top, Qt::Key_Escape);
        // Waits, up to the given limit, for the window to report itself closed.
        ASSERT_TRUE(pumpUntil([&] { return !sw.window.isOpen(); }, 5));
        EXPECT_EQ(destroyed, static_cast<int>(i) + 1);
    }
    // The main window must stay open after all three Escapes.
    EXPECT_TRUE(mw().window.isOpen()) << "Escape closes only the server window";
}

// Acts on the first modal box that shows, once.
class UserAtTheBox {
public:
    // Unlike the dialogs test's user, this one acts once only. m_acted is set before `act` runs,
    // because `act` pumps events and a tick during that pumping would otherwise act again. The
    // visibility check keeps keys and clicks from going to a box that is not shown yet.
    explicit UserAtTheBox(std::function<void(QWidget*)> act) {
        // The lambda captures `this`, so the object must stay where it was made for as long as the
        // timer runs.
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            QWidget* box = QApplication::activeModalWidget();
            if (box != nullptr && box->isVisible() && !m_acted) {
                m_acted = true;
                act(box);
            }
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
    bool m_acted = false;
};

// Matches the full button text, accelerator marker included (for example "是(&Y)"). Returns the
// first match, or nullptr if none matches.
QAbstractButton* buttonReading(QWidget* box, const QString& text) {
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

// One way to answer a box: keys, or a click on the button reading `button`.
struct Answering {
    // Label used in the trace only.
    const char* how;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Used only when the button is null: then key and modifiers are pressed instead.
    const char* button;  // nullptr: use the key
};

void answer(QWidget* box, const Answering& a) {
    // The box is activated first so that key presses reach it.
    box->activateWindow();
    pump();
    if (a.button != nullptr) {
        QAbstractButton* b = buttonReading(box, toQString(a.button));
        // A failed ASSERT returns from answer only; the box stays open.
        ASSERT_NE(b, nullptr) << a.button;
        clickOn(b);
    } else {
        pressKey(box, a.key, a.modifiers);
    }
}

TEST_F(QtInput, ConfirmationsAnsweredByMouseEnterEscapeAndAccelerators) {
    struct Case {
        Answering by;
        Answer defaultAnswer;
        Answer expected;
    };
    // Enter and Space follow the default button: with a default of No, both give No. Escape gives
    // No even when the default is Yes. Alt+Y and a plain Y give Yes even when the default is No.
    const Case cases[] = {
        {{"click 是", Qt::Key_unknown, {}, "是(&Y)"}, Answer::Yes, Answer::Yes},
        {{"click 否", Qt::Key_unknown, {}, "否(&N)"}, Answer::Yes, Answer::No},
        {{"Enter", Qt::Key_Return, {}, nullptr}, Answer::Yes, Answer::Yes},
        {{"Enter on a default-No box", Qt::Key_Return, {}, nullptr}, Answer::No, Answer::No},
        {{"Space on a default-No box", Qt::Key_Space, {}, nullptr}, Answer::No, Answer::No},
        {{"Escape", Qt::Key_Escape, {}, nullptr}, Answer::Yes, Answer::No},
        {{"Alt+Y", Qt::Key_Y, Qt::AltModifier, nullptr}, Answer::No, Answer::Yes},
        {{"Alt+N", Qt::Key_N, Qt::AltModifier, nullptr}, Answer::Yes, Answer::No},
        {{"Y", Qt::Key_Y, {}, nullptr}, Answer::No, Answer::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by.how);
        UserAtTheBox user([&c](QWidget* box) { answer(box, c.by); });
        // This starts opposite to the expected answer, so only confirm's real result can make the
        // check pass.
        Answer got = c.expected == Answer::Yes ? Answer::No : Answer::Yes;
        onWorker([&] { got = mw().dialogs.confirm("询问：", "确定删除吗？", c.defaultAnswer); });
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(QtInput, MessageBoxesCloseByMouseEnterAndEscape) {
    // Every way listed, Escape included, must close a message box.
    const Answering ways[] = {{"click 确定", Qt::Key_unknown, {}, "确定"},
                              {"Enter", Qt::Key_Return, {}, nullptr},
                              {"Escape", Qt::Key_Escape, {}, nullptr},
                              {"Space", Qt::Key_Space, {}, nullptr}};
    for (const Answering& way : ways) {
        SCOPED_TRACE(way.how);
        UserAtTheBox user([&way](QWidget* box) { answer(box, way); });
        bool returned = false;
        onWorker([&] {
            mw().dialogs.messageBox("信息：", "已保存", MessageIcon::Information);
            returned = true;
        });
        EXPECT_TRUE(returned);
        // No modal box may be left open once the worker has returned.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(QtInput, InputBoxesAnsweredByMouseEnterEscapeAndAccelerators) {
    struct Case {
        Answering by;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{"click 确认输入", Qt::Key_unknown, {}, "确认输入(&O)"}, "新目录"},
        {{"click 取消", Qt::Key_unknown, {}, "取消(&C)"}, std::nullopt},
        {{"Enter", Qt::Key_Return, {}, nullptr}, "新目录"},
        {{"Escape", Qt::Key_Escape, {}, nullptr}, std::nullopt},
        {{"Alt+O", Qt::Key_O, Qt::AltModifier, nullptr}, "新目录"},
        {{"Alt+C", Qt::Key_C, Qt::AltModifier, nullptr}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by.how);
        UserAtTheBox user([&c](QWidget* box) {
            // The user replaces the offered text by typing, then answers.
            box->activateWindow();
            pump();
            // Ctrl+A selects the offered "旧名", so the typed text replaces it instead of being
            // added to it.
            pressKey(box, Qt::Key_A, Qt::ControlModifier);
            typeText(box, QStringLiteral("新目录"));
            answer(box, c.by);
        });
        // The "unset" start value makes the nullopt cases prove that the input box returned
        // nothing.
        std::optional<std::string> got = std::string("unset");
        onWorker([&] { got = mw().dialogs.inputBox("请输入：", "请输入目录名", "旧名"); });
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(QtInput, TheFolderChooserStartsInTheFolderItIsGivenAndIsAnsweredByHand) {
    // The folder name includes Chinese characters, so the path must survive the conversion to
    // std::string and back.
    const QString startPath = QDir::tempPath() + QStringLiteral("/lumaro-chooser-start-文件夹");
    const std::filesystem::path start(startPath.toStdString());
    // The folder is created on disk if it does not already exist, so the chooser opens in a real
    // folder.
    std::filesystem::create_directories(start);
    const std::string startText = fromQString(startPath);
    struct Case {
        Answering by;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{"click 选择", Qt::Key_unknown, {}, "选择(&C)"}, startText},
        {{"Enter", Qt::Key_Return, {}, nullptr}, startText},
        {{"Alt+C", Qt::Key_C, Qt::AltModifier, nullptr}, startText},
        {{"click 取消", Qt::Key_unknown, {}, "取消"}, std::nullopt},
        {{"Escape", Qt::Key_Escape, {}, nullptr}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by.how);
        QString shown;
        UserAtTheBox user([&shown, &c](QWidget* box) {
            auto* dialog = qobject_cast<QFileDialog*>(box);
            ASSERT_NE(dialog, nullptr);
            // The folder is read as soon as the box shows, before it is answered.
            shown = dialog->directory().absolutePath();
            answer(box, c.by);
        });
        std::optional<std::string> chosen = std::string("unset");
        onWorker([&] { chosen = mw().dialogs.chooseFolder("选择本地目录", startText); });
        // The chooser must open in the given folder, and accepting it without moving must return
        // that same text.
        EXPECT_EQ(shown, startPath);
        EXPECT_EQ(chosen, c.expected);
    }
    // The folder is removed only after every case has run.
    std::filesystem::remove_all(start);
}

TEST_F(QtInput, TheKeyboardOpensAListsMenuAtItsCurrentRow) {
    activate(ws->mainFrame());
    std::vector<QPoint> at;
    // Each menu request is recorded as the screen point it reports.
    mw().远程文件框.rightClicked.subscribe([&at](int x, int y) { at.emplace_back(x, y); });
    for (const char* name : {"a", "b", "c"}) {
        mw().远程文件框.addRow(name, 0);
    }
    auto* view = qobject_cast<QTreeView*>(ws->main.远程文件框.widget());
    // Waits until all three rows have reached the view's model before any row positions are read.
    ASSERT_TRUE(pumpUntil([view] { return view->model()->rowCount() == 3; }, 5));
    view->setFocus();
    pump();
    // No current row: the list's top-left corner.
    pressKey(view, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], view->viewport()->mapToGlobal(QPoint(0, 0)));
    const QRect row2 = view->visualRect(view->model()->index(2, 0));
    // Clicking row 2 makes it the current row.
    clickOn(view->viewport(), row2.center());
    at.clear();
    // Shift+F10 and the Menu key must both report the centre of the current row, mapped to the
    // screen.
    pressKey(view, Qt::Key_F10, Qt::ShiftModifier);
    pressKey(view, Qt::Key_Menu);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], view->viewport()->mapToGlobal(row2.center()));
    EXPECT_EQ(at[1], at[0]);

    // A window system that follows the menu key with a context-menu request of its own still
    // opens one menu; such a request alone opens it too.
    at.clear();
    // Builds a context-menu request marked as coming from the keyboard and sends it straight to
    // the view.
    const auto request = [view] {
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(1, 1));
        QCoreApplication::sendEvent(view, &e);
    };
    // A request arriving between the key's press and release must be merged with the key into one
    // menu. A request on its own, afterwards, opens another menu.
    QTest::keyPress(windowOf(view), Qt::Key_Menu);
    request();
    QTest::keyRelease(windowOf(view), Qt::Key_Menu);
    pump();
    EXPECT_EQ(at.size(), 1u);
    request();
    EXPECT_EQ(at.size(), 2u);
}

}  // namespace
}  // namespace lumaro::ui::qt
