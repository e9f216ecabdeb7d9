// What a screen reader finds in the two windows: every control of the catalogue is reachable in
// the accessible tree that starts at the window, and reads under the name a person would use;
// list cells, status-bar parts and the caption read their current texts.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <set>

#include "ui/qt/qt_fixture.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::ui::qt {
namespace {

// The interface of `object` found by walking the children of `root` (depth first), or nullptr
// when the object is not reachable from it.
QAccessibleInterface* reachable(QAccessibleInterface* root, QObject* object,
                                std::set<QAccessibleInterface*>& seen) {
    // A null root ends the search, which covers a child(i) that yields no interface. The seen set
    // stops the walk from entering any interface twice, so a subtree reachable by two paths is
    // walked once and a cycle cannot recurse without end.
    if (root == nullptr || !seen.insert(root).second) {
        return nullptr;
    }
    // The match is by the backing QObject, not by interface pointer, so callers can pass a plain
    // widget and get whatever interface Qt made for it.
    if (root->object() == object) {
        return root;
    }
    // Depth first: the first child subtree that holds the object wins, and a subtree without it
    // returns nullptr so the loop goes on to the next sibling.
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = reachable(root->child(i), object, seen)) {
            return found;
        }
    }
    return nullptr;
}

// Each query starts with a fresh seen set, so interfaces visited by one lookup never hide the
// object from the next.
QAccessibleInterface* reachableFrom(QWidget* top, QObject* object) {
    std::set<QAccessibleInterface*> seen;
    return reachable(QAccessible::queryAccessibleInterface(top), object, seen);
}

// A null interface reads as empty text, so a failed lookup shows up as a mismatched string instead
// of a null dereference.
std::string textOf(QAccessibleInterface* iface, QAccessible::Text t) {
    return iface ? fromQString(iface->text(t)) : std::string();
}

// One row of the table a test checks: the control's widget, the accessible name a person would
// hear, and the role it must report.
struct Expected {
    const char* control;  // catalogue name, for the failure message
    QObject* object;
    std::string name;
    QAccessible::Role role;
};

// Each case is traced with its catalogue name. The ASSERTs return from this helper, so the first
// unreachable or null control ends the remaining cases of that call.
void expectReachableAndNamed(QWidget* top, const std::vector<Expected>& cases) {
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_NE(c.object, nullptr);
        QAccessibleInterface* iface = reachableFrom(top, c.object);
        ASSERT_NE(iface, nullptr) << "not in the accessible tree of the window";
        EXPECT_EQ(textOf(iface, QAccessible::Name), c.name);
        EXPECT_EQ(iface->role(), c.role);
    }
}

class QtAccessibility : public QtWindowTest {
protected:
    // The main window's top-level widget is the root of every reachability search in these tests,
    // so a control counts only if it hangs under the window's own tree.
    QWidget* mainTop() { return ws->main.window.topLevel(); }
};

TEST_F(QtAccessibility, EveryMainWindowControlIsReachableAndNamed) {
    auto& m = ws->main;
    std::vector<Expected> cases = {
        {"工具条1", m.工具条1.widget(), "工具栏", QAccessible::ToolBar},
        {"反退钮1", m.反退钮1.widget(), "后退", QAccessible::Button},
        {"本地目录框", m.本地目录框.widget(), "本地目录", QAccessible::ComboBox},
        {"浏览钮", m.浏览钮.widget(), "浏览", QAccessible::Button},
        {"反退钮", m.反退钮.widget(), "后退", QAccessible::Button},
        {"FTP目录框", m.FTP目录框.widget(), "FTP目录", QAccessible::EditableText},
        {"标签4", m.标签4.widget(), "本地文件列表：", QAccessible::StaticText},
        {"标签5", m.标签5.widget(), "服务器文件列表：", QAccessible::StaticText},
        {"上传文件框", m.上传文件框.widget(), "本地文件列表", QAccessible::Tree},
        {"远程文件框", m.远程文件框.widget(), "服务器文件列表", QAccessible::Tree},
        {"上传钮", m.上传钮.widget(), "上传", QAccessible::Button},
        {"下载钮", m.下载钮.widget(), "下载", QAccessible::Button},
        {"消息框", m.消息框.widget(), "消息", QAccessible::EditableText},
        {"状态条1", m.状态条1.widget(), "状态栏", QAccessible::StatusBar},
        {"进度条1", m.进度条1.widget(), "进度", QAccessible::ProgressBar},
    };
    // The toolbar's buttons show only pictures; they read as their hint texts.
    const std::pair<int, const char*> tools[] = {
        {0, "连接"}, {1, "断开"}, {3, "上传"}, {4, "下载"}};
    // Toolbar numbers 0, 1, 3 and 4 are the picture buttons; number 2 is the separator and has no
    // button. widgetForAction gives the tool button Qt made for each action, and its expected name
    // is its hint, e.g. number 3 must read as "上传".
    for (const auto& [number, hint] : tools) {
        QWidget* button = m.工具条1.widget()->widgetForAction(m.工具条1.action(number));
        cases.push_back({hint, button, hint, QAccessible::Button});
    }
    expectReachableAndNamed(mainTop(), cases);

    // The back buttons share a caption; their descriptions tell them apart.
    const std::string local =
        textOf(reachableFrom(mainTop(), m.反退钮1.widget()), QAccessible::Description);
    const std::string remote =
        textOf(reachableFrom(mainTop(), m.反退钮.widget()), QAccessible::Description);
    EXPECT_NE(local.find("本地目录"), std::string::npos) << local;
    EXPECT_NE(remote.find("FTP目录"), std::string::npos) << remote;
}

TEST_F(QtAccessibility, MenusReadTheirTitlesAndItems) {
    // The QMenuBar object itself must be reachable from the window, and it must show one
    // accessible child per menu of the window layer.
    QMenuBar* bar = ws->mainFrame()->menuBar();
    QAccessibleInterface* barIface = reachableFrom(mainTop(), bar);
    ASSERT_NE(barIface, nullptr);
    const auto menus = mw().menuBar();
    ASSERT_EQ(barIface->childCount(), static_cast<int>(menus.size()));
    for (int i = 0; i < barIface->childCount(); ++i) {
        QAccessibleInterface* title = barIface->child(i);
        QString expected = toQString(menus[static_cast<std::size_t>(i)]->title());
        // The title is compared with its '&' marks removed, e.g. "FTP管理(&F)" must read as
        // "FTP管理(F)".
        EXPECT_EQ(title->text(QAccessible::Name), expected.remove(QLatin1Char('&')));
        // The opened menu's entries, separators included, in order.
        ASSERT_EQ(title->childCount(), 1);
        QAccessibleInterface* menu = title->child(0);
        const auto entries = menus[static_cast<std::size_t>(i)]->entries();
        ASSERT_EQ(menu->childCount(), static_cast<int>(entries.size()));
        for (int e = 0; e < menu->childCount(); ++e) {
            ui::MenuItem* item = entries[static_cast<std::size_t>(e)];
            QAccessibleInterface* line = menu->child(e);
            // A null entry stands for a separator, which must carry the Separator role and has no
            // text to compare.
            if (item == nullptr) {
                EXPECT_EQ(line->role(), QAccessible::Separator);
                continue;
            }
            QString text = toQString(item->text());
            EXPECT_EQ(line->text(QAccessible::Name), text.remove(QLatin1Char('&')));
            EXPECT_EQ(line->role(), QAccessible::MenuItem);
        }
    }
}

TEST_F(QtAccessibility, ButtonsReadTheirCaptionAsItChanges) {
    QAccessibleInterface* upload = reachableFrom(mainTop(), ws->main.上传钮.widget());
    QAccessibleInterface* download = reachableFrom(mainTop(), ws->main.下载钮.widget());
    ASSERT_NE(upload, nullptr);
    ASSERT_NE(download, nullptr);
    // The caption is set from a worker, and the read straight after onWorker, with no pump,
    // expects the new text already. The untouched download button shows that the change did not
    // spill over.
    onWorker([this] { mw().上传钮.setCaption("停止"); });
    EXPECT_EQ(textOf(upload, QAccessible::Name), "停止");
    EXPECT_EQ(textOf(download, QAccessible::Name), "下载");
    // Writes from the test thread must also be read back at once, each button keeping its own
    // caption.
    mw().上传钮.setCaption("上传");
    mw().下载钮.setCaption("停止");
    EXPECT_EQ(textOf(upload, QAccessible::Name), "上传");
    EXPECT_EQ(textOf(download, QAccessible::Name), "停止");
}

// The cell texts a screen reader finds in the list's table, row by row.
std::vector<std::vector<std::string>> readCells(QAccessibleInterface* list) {
    // Cells are read row by row, each row from column 0 to the last. A list without a table
    // interface reads as no rows.
    std::vector<std::vector<std::string>> rows;
    QAccessibleTableInterface* table = list->tableInterface();
    if (table == nullptr) {
        return rows;
    }
    for (int r = 0; r < table->rowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            cells.push_back(textOf(table->cellAt(r, c), QAccessible::Name));
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST_F(QtAccessibility, ListCellsAreReadableOnceRowsAreAdded) {
    using Rows = std::vector<std::vector<std::string>>;
    ui::ListView& remote = mw().远程文件框;
    QAccessibleInterface* iface = reachableFrom(mainTop(), ws->main.远程文件框.widget());
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->tableInterface(), nullptr);
    // Before any row is added, the table reports no rows at all, not one empty row.
    EXPECT_EQ(readCells(iface), Rows{});

    // Rows are added from a worker, so the test waits until the accessible table counts 2 rows.
    // The second row never gets a size, so its size cell reads "".
    onWorker([&] {
        remote.addRow("报告.txt", 7);
        remote.setCellText(0, 1, "12");
        remote.addRow("图片", 0);
    });
    pumpUntil([&] { return iface->tableInterface()->rowCount() == 2; });
    EXPECT_EQ(readCells(iface), (Rows{{"报告.txt", "12"}, {"图片", ""}}));
    // The size cell of row 0 must point back to exactly one column header, and that header reads
    // the remote list's second column title.
    QAccessibleInterface* sizeCell = iface->tableInterface()->cellAt(0, 1);
    ASSERT_NE(sizeCell, nullptr);
    ASSERT_NE(sizeCell->tableCellInterface(), nullptr);
    const auto headers = sizeCell->tableCellInterface()->columnHeaderCells();
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(textOf(headers.front(), QAccessible::Name), "大小(KB)");

    // A new listing replaces the rows; the reader sees the new texts, not the old ones.
    onWorker([&] {
        remote.clear();
        remote.addRow("新建文件夹", 0);
    });
    pumpUntil([&] { return iface->tableInterface()->rowCount() == 1; });
    EXPECT_EQ(readCells(iface), (Rows{{"新建文件夹", ""}}));

    // The model answers the accessible-text role with the cell's text.
    const QAbstractItemModel* model = ws->main.远程文件框.widget()->model();
    EXPECT_EQ(fromQString(model->index(0, 0).data(Qt::AccessibleTextRole).toString()),
              "新建文件夹");
}

TEST_F(QtAccessibility, StatusPartsReadTheirNameAndCurrentText) {
    // names and texts are parallel: part p must be named names[p] and show texts[p].
    const char* names[] = {"连接状态", "当前操作", "传输计数"};
    const char* texts[] = {"连接服务器成功", "共有 3 个文件", "上传成功 2 个"};
    QAccessibleInterface* bar = reachableFrom(mainTop(), ws->main.状态条1.widget());
    ASSERT_NE(bar, nullptr);
    onWorker([&] {
        for (int p = 0; p < 3; ++p) {
            mw().状态条1.setPartText(p, texts[p]);
        }
    });
    // The names read here are used only in the failure message, to show what the bar actually
    // exposes.
    std::vector<std::string> readNames;
    for (int i = 0; i < bar->childCount(); ++i) {
        readNames.push_back(textOf(bar->child(i), QAccessible::Name));
    }
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(names[p]);
        // Parts are found by name, not by index, so this loop does not depend on the order of the
        // bar's children. If two children share a name, the last one wins.
        QAccessibleInterface* part = nullptr;
        for (int i = 0; i < bar->childCount(); ++i) {
            if (textOf(bar->child(i), QAccessible::Name) == names[p]) {
                part = bar->child(i);
            }
        }
        ASSERT_NE(part, nullptr) << "the bar's children read: "
                                 << ::testing::PrintToString(readNames);
        EXPECT_EQ(part->role(), QAccessible::StaticText);
        // A part must give its current text both as Value and as Description.
        EXPECT_EQ(textOf(part, QAccessible::Value), texts[p]);
        EXPECT_EQ(textOf(part, QAccessible::Description), texts[p]);
    }
    // This time the text is set from the test thread, and child 0 is assumed to be the first part.
    // The name must stay fixed while the value follows the new text.
    mw().状态条1.setPartText(0, "已断开服务器");
    QAccessibleInterface* first = bar->child(0);
    EXPECT_EQ(textOf(first, QAccessible::Name), "连接状态");
    EXPECT_EQ(textOf(first, QAccessible::Value), "已断开服务器");
}

TEST_F(QtAccessibility, TheCaptionIsTheWindowsName) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(mainTop());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(textOf(window, QAccessible::Name), "Lumaro");
    // A caption set from a worker must become the window's accessible name at once, with no pump.
    onWorker([this] { mw().window.setCaption("Lumaro——演示服务器"); });
    EXPECT_EQ(textOf(window, QAccessible::Name), "Lumaro——演示服务器");
}

TEST_F(QtAccessibility, ServerManagerBoxesReadTheirLabels) {
    // The server manager window is opened and then pumped before its top-level widget is read and
    // its tree is walked.
    ws->serverManagerWindow().window.open();
    pump();
    auto& s = ws->server;
    QWidget* top = s.window.topLevel();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(textOf(QAccessible::queryAccessibleInterface(top), QAccessible::Name),
              "FTP服务器管理");
    // This window must report the Dialog role, unlike the main window, which reports Window.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(top)->role(), QAccessible::Dialog);
    expectReachableAndNamed(
        top, {
                 {"组合框_服务器名称", s.组合框_服务器名称.widget(), "服务器名称",
                  QAccessible::ComboBox},
                 {"编辑框_服务器地址", s.编辑框_服务器地址.widget(), "服务器地址",
                  QAccessible::EditableText},
                 {"编辑框_端口", s.编辑框_端口.widget(), "端口", QAccessible::EditableText},
                 {"组合框_协议", s.组合框_协议.widget(), "协议", QAccessible::ComboBox},
                 {"编辑框_用户名", s.编辑框_用户名.widget(), "用户名", QAccessible::EditableText},
                 {"编辑框_密码", s.编辑框_密码.widget(), "密码", QAccessible::EditableText},
                 {"按钮4", s.按钮4.widget(), "保存", QAccessible::Button},
                 {"按钮5", s.按钮5.widget(), "删除", QAccessible::Button},
                 {"按钮3", s.按钮3.widget(), "连接", QAccessible::Button},
                 {"按钮2", s.按钮2.widget(), "取消", QAccessible::Button},
                 {"标签4", s.标签4.widget(), "服务器名称：", QAccessible::StaticText},
                 {"标签1", s.标签1.widget(), "服务器地址：", QAccessible::StaticText},
                 {"标签5", s.标签5.widget(), "端口：", QAccessible::StaticText},
                 {"标签6", s.标签6.widget(), "协议：", QAccessible::StaticText},
                 {"标签2", s.标签2.widget(), "用户名：", QAccessible::StaticText},
                 {"标签3", s.标签3.widget(), "密码：", QAccessible::StaticText},
             });

    // Each box is labelled by the label before it, for tools that follow that relation.
    const std::pair<QLabel*, QWidget*> pairs[] = {
        {s.标签4.widget(), s.组合框_服务器名称.widget()},
        {s.标签1.widget(), s.编辑框_服务器地址.widget()},
        {s.标签5.widget(), s.编辑框_端口.widget()},
        {s.标签6.widget(), s.组合框_协议.widget()},
        {s.标签2.widget(), s.编辑框_用户名.widget()},
        {s.标签3.widget(), s.编辑框_密码.widget()},
    };
    // Exactly one Label relation is expected per box, and its interface must belong to the label
    // placed before that box in the pairs table.
    for (const auto& [label, box] : pairs) {
        SCOPED_TRACE(fromQString(label->text()));
        const auto labelledBy = reachableFrom(top, box)->relations(QAccessible::Label);
        ASSERT_EQ(labelledBy.size(), 1);
        EXPECT_EQ(labelledBy.front().first->object(), label);
    }
}

}  // namespace
}  // namespace lumaro::ui::qt
