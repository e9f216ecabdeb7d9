#include "remote_ops/remote_ops_scene.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "ftp/connection_string.h"

namespace lumaro::test {

// vsftpd with UTF-8 names, so that names on its disk are spelt as on pyftpdlib's.
bool RemoteOpsScene::startServer(ServerKind kind, std::string& error) {
    ServerOptions options;
    options.utf8 = true;
    if (!f.startServer(kind, error, options)) {
        return false;
    }
    f.storeConnectionString();
    return true;
}

void RemoteOpsScene::useScriptedServer(const ScriptedFtpServer& server) {
    f.writeSetting(
        app::settings_keys::kConnectionString,
        ftp::formatConnectionString({kServerName, "127.0.0.1", server.port(), "u", "p"}));
}

void RemoteOpsScene::connectAndShow(const std::string& remoteDirectory) {
    f.openWindow();
    SystemFixture::choose(f.named().菜单项_连接);
    f.waitForWorkers();
    ASSERT_EQ(f.status(0), "连接服务器成功");
    show(remoteDirectory);
}

void RemoteOpsScene::show(const std::string& remoteDirectory) {
    f.ui().FTP目录框.setText(remoteDirectory);
    f.ui().FTP目录框.userPressEnter();
    ASSERT_EQ(f.ui().FTP目录框.text(), remoteDirectory);
}

void RemoteOpsScene::select(const std::vector<std::string>& captions) {
    auto& list = f.ui().远程文件框;
    list.clearSelection();
    list.setCurrentRow(-1);
    for (const std::string& caption : captions) {
        const int row = rowOf(caption);
        ASSERT_GE(row, 0) << caption << " is not shown";
        list.setSelected(row, true);
        if (list.currentRow() < 0) {
            list.setCurrentRow(row);
        }
    }
}

int RemoteOpsScene::rowOf(const std::string& caption) {
    return f.ui().远程文件框.findRow(caption, false, 0);
}

void RemoteOpsScene::choose(ui::MenuItem& item) {
    SystemFixture::choose(item);
    f.waitForWorkers();
}

std::vector<std::string> RemoteOpsScene::logLines() {
    const std::string text = f.ui().消息框.text();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void RemoteOpsScene::giveToServer(const std::filesystem::path& path) {
    struct stat owner {};
    ASSERT_EQ(::stat(f.serverFolder().c_str(), &owner), 0);
    ASSERT_EQ(::lchown(path.c_str(), owner.st_uid, owner.st_gid), 0) << path;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid), 0)
                << entry.path();
        }
    }
}

std::string listedDirectory(const std::string& name) {
    return "drwxr-xr-x    2 0        0            4096 Jan 01  2024 " + name;
}

std::string listedFile(const std::string& name, int size) {
    return "-rw-r--r--    1 0        0     " + std::to_string(size) + " Jan 01  2024 " + name;
}

}  // namespace lumaro::test
