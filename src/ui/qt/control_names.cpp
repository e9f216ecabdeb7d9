/*
 * Gives screen-reader names and descriptions to the controls of the main window and the server
 * manager, once their widgets exist. Controls with a fixed name get it directly. Each labelled
 * field is named from its label through nameAfterLabel, and statusPartNames lists the status bar
 * parts' names in part order.
 */
#include "ui/qt/control_names.h"

#include "ui/qt/accessibility.h"
#include "ui/qt/window_system.h"

namespace lumaro::ui::qt {

void nameMainWindowControls(MainWindowControls& m) {
    m.工具条1.widget()->setAccessibleName(QStringLiteral("工具栏"));
    m.本地目录框.widget()->setAccessibleName(QStringLiteral("本地目录"));
    m.FTP目录框.widget()->setAccessibleName(QStringLiteral("FTP目录"));
    nameAfterLabel(m.标签4.widget(), m.上传文件框.widget());
    nameAfterLabel(m.标签5.widget(), m.远程文件框.widget());
    m.消息框.widget()->setAccessibleName(QStringLiteral("消息"));
    m.状态条1.widget()->setAccessibleName(QStringLiteral("状态栏"));
    m.进度条1.widget()->setAccessibleName(QStringLiteral("进度"));
    // Both back buttons read "后退"; the description says which directory they leave.
    m.反退钮1.widget()->setAccessibleDescription(QStringLiteral("转到本地目录的上一级"));
    m.反退钮.widget()->setAccessibleDescription(QStringLiteral("转到FTP目录的上一级"));
    m.浏览钮.widget()->setAccessibleDescription(QStringLiteral("选择本地目录"));
}

std::vector<QString> statusPartNames() {
    return {QStringLiteral("连接状态"), QStringLiteral("当前操作"), QStringLiteral("传输计数")};
}

void nameServerManagerControls(ServerManagerControls& s) {
    // Each of the six server fields takes its spoken name from the label paired with it.
    nameAfterLabel(s.标签4.widget(), s.组合框_服务器名称.widget());
    nameAfterLabel(s.标签1.widget(), s.编辑框_服务器地址.widget());
    nameAfterLabel(s.标签5.widget(), s.编辑框_端口.widget());
    nameAfterLabel(s.标签6.widget(), s.组合框_协议.widget());
    nameAfterLabel(s.标签2.widget(), s.编辑框_用户名.widget());
    nameAfterLabel(s.标签3.widget(), s.编辑框_密码.widget());
}

}  // namespace lumaro::ui::qt
