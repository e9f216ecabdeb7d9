// The server window used by hand in the real Qt window: a server that 连接 would refuse is not
// saved either. The name is typed key by key and 保存 clicked with the mouse.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

#include "profiles/server_list_rules.h"
#include "support/qt/qt_program.h"
#include "ui/qt/real_input.h"

namespace lumaro::test {
namespace {

using ui::qt::activate;
using ui::qt::clickOn;
using ui::qt::pressKey;

using QtServerSave = QtProgram;

TEST_F(QtServerSave, ANameWithTheSeparatorIsRefusedAtSaveAsAtConnect) {
    start();
    activate(windows->mainFrame());
    pressKey(windows->mainFrame(), Qt::Key_G, Qt::ControlModifier);  // FTP服务器管理
    ui::ServerManagerWindow& sw = windows->serverManagerWindow();
    ASSERT_TRUE(waitUntil([&] { return sw.window.isOpen(); }, 5));
    auto& s = windows->server;
    QWidget* top = s.window.topLevel();
    activate(top);
    const auto typeInto = [&](QWidget* box, const char* text) {
        clickOn(box);
        pressKey(top, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    QLineEdit* name = s.组合框_服务器名称.widget()->lineEdit();
    typeInto(name, "home|office");
    typeInto(s.编辑框_服务器地址.widget(), "127.0.0.1");
    typeInto(s.编辑框_用户名.widget(), "user");
    typeInto(s.编辑框_密码.widget(), "secret");
    ASSERT_EQ(sw.组合框_服务器名称.text(), "home|office");

    clickOn(s.按钮4.widget());  // 保存
    ASSERT_TRUE(waitUntil([&] { return !user->seen().empty(); }, 10));
    EXPECT_EQ(user->seen().back().text, profiles::kSeparatorInConnectionText);
    EXPECT_EQ(sw.组合框_服务器名称.itemCount(), 0);
    process->profileStore.goFirst();
    EXPECT_TRUE(process->profileStore.isAfterLast()) << "nothing written";
    EXPECT_TRUE(sw.window.isOpen());  // the user can correct the name

    // Corrected, it is saved.
    user->clearSeen();
    activate(top);
    typeInto(name, "home");
    clickOn(s.按钮4.widget());
    ASSERT_TRUE(waitUntil([&] { return !user->seen().empty(); }, 10));
    EXPECT_EQ(user->seen().back().text, "已保存");
    EXPECT_EQ(sw.组合框_服务器名称.itemCount(), 1);
}

}  // namespace
}  // namespace lumaro::test
