/*
 * Helpers for the remote-operation tests. startServer or useScriptedServer stores the connection
 * first; connectAndShow then opens the window, connects through the menu and lists a directory
 * through show. listedDirectory and listedFile spell LIST reply lines with fixed owner, size and
 * date fields.
 */
#include "remote_ops/remote_ops_scene.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "support/system/stored_server.h"

namespace lumaro::test {

// vsftpd with UTF-8 names, so that names on its disk are spelt as on pyftpdlib's.
bool RemoteOpsScene::startServer(ServerKind kind, std::string& error) {
    ServerOptions options;
    options.utf8 = true;
    // A failed start returns false at once, with `error` as the fixture left it and no connection
    // string stored.
    if (!f.startServer(kind, error, options)) {
        return false;
    }
    f.storeConnectionString();
    return true;
}

void RemoteOpsScene::useScriptedServer(const ScriptedFtpServer& server) {
    test::storeServer(f.programFolder().string(), kServerName, server.port());
}

void RemoteOpsScene::connectAndShow(const std::string& remoteDirectory) {
    f.openWindow();
    f.user().choose(f.named().菜单项_连接);
    ASSERT_EQ(f.status(0), "连接服务器成功");
    show(remoteDirectory);
}

void RemoteOpsScene::show(const std::string& remoteDirectory) {
    f.ui().FTP目录框.setText(remoteDirectory);
    f.ui().FTP目录框.userPressEnter();
    // Enter must leave the typed directory in the box. A failed ASSERT in this void helper returns
    // only from the helper, so the calling test goes on.
    ASSERT_EQ(f.ui().FTP目录框.text(), remoteDirectory);
}

std::string listedDirectory(const std::string& name) {
    return "drwxr-xr-x    2 0        0            4096 Jan 01  2024 " + name;
}

std::string listedFile(const std::string& name, int size) {
    return "-rw-r--r--    1 0        0     " + std::to_string(size) + " Jan 01  2024 " + name;
}

}  // namespace lumaro::test
