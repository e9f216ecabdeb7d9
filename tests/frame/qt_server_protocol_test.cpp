// The protocol box of the server window in the real Qt window: a screen reader names it, the
// user opens it with the mouse and picks SFTP with the keys, the port box follows to 22, and
// what is saved and connected to says SFTP.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include "profiles/profile_fields.h"
#include "support/qt/qt_program.h"
#include "ui/qt/real_input.h"
#include "ui/qt/text_bridge.h"

namespace lumaro::test {
namespace {

using ui::qt::activate;
using ui::qt::clickOn;
using ui::qt::pressKey;

using QtServerProtocol = QtProgram;

TEST_F(QtServerProtocol, PickingSftpSetsPort22AndIsSavedAndConnectedAsSftp) {
    start();
    activate(windows->mainFrame());
    pressKey(windows->mainFrame(), Qt::Key_G, Qt::ControlModifier);  // FTP服务器管理
    ui::ServerManagerWindow& sw = windows->serverManagerWindow();
    ASSERT_TRUE(waitUntil([&] { return sw.window.isOpen(); }, 5));
    auto& s = windows->server;
    QWidget* top = s.window.topLevel();
    activate(top);

    QComboBox* protocol = s.组合框_协议.widget();
    ASSERT_NE(protocol, nullptr);
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(protocol);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("协议"));
    EXPECT_EQ(sw.组合框_协议.text(), "FTP");
    EXPECT_EQ(sw.编辑框_端口.text(), "21");

    const auto typeInto = [&](QWidget* box, const char* text) {
        clickOn(box);
        pressKey(top, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    typeInto(s.组合框_服务器名称.widget()->lineEdit(), "box");
    typeInto(s.编辑框_服务器地址.widget(), "127.0.0.1");
    typeInto(s.编辑框_用户名.widget(), "user");
    typeInto(s.编辑框_密码.widget(), "secret");

    // The mouse opens the list, the keys pick the second item.
    clickOn(protocol);
    ASSERT_TRUE(waitUntil([&] { return protocol->view()->isVisible(); }, 5));
    pressKey(protocol->view(), Qt::Key_Down);
    pressKey(protocol->view(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !protocol->view()->isVisible(); }, 5));
    EXPECT_EQ(sw.组合框_协议.text(), "SFTP");
    EXPECT_EQ(sw.编辑框_端口.text(), "22");

    clickOn(s.按钮4.widget());  // 保存
    ASSERT_TRUE(waitUntil([&] { return !user->seen().empty(); }, 10));
    EXPECT_EQ(user->seen().back().text, "已保存");
    profiles::ProfileStore& store = process->profileStore;
    store.goFirst();
    ASSERT_TRUE(store.find({profiles::kFieldName, "box"}));
    EXPECT_EQ(store.readField(profiles::kFieldProtocol), "SFTP");
    EXPECT_EQ(store.readField(profiles::kFieldPort), "22");

    // Nothing listens on the loopback's port 22 here: the connect fails, the string stays.
    activate(top);
    clickOn(s.按钮3.widget());  // 连接
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(process->settings.read(app::settings_keys::kConnectionString),
              "box|127.0.0.1|22/sftp|user|secret");
}

}  // namespace
}  // namespace lumaro::test
