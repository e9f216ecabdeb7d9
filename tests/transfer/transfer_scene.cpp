#include "transfer/transfer_scene.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "app/settings_file.h"
#include "ftp/connection_string.h"
#include "platform/filesystem/native_path.h"
#include "platform/text/gb_text.h"

namespace lumaro::test {

namespace {

constexpr uid_t kNobody = 65534;

std::string gbText(const fs::path& path) {
    return filesystem::fromNativeName(path.string());
}

}  // namespace

void showLocalFolder(SystemFixture& f, const fs::path& folder) {
    f.ui().本地目录框.setText(gbText(folder));
    f.ui().本地目录框.userPressEnter();
}

void connectToServer(SystemFixture& f) {
    f.ui().FTP目录框.setText(f.remoteRoot());  // kept by the connect: it holds the login directory
    SystemFixture::choose(f.named().菜单项_连接);
    f.waitForWorkers();
}

bool selectRows(ui::ListView& list, const std::vector<std::string>& captions) {
    list.clearSelection();
    bool all = true;
    for (const std::string& caption : captions) {
        const int row = list.findRow(caption, false);
        all = all && row >= 0;
        list.setSelected(row, true);
    }
    return all;
}

std::vector<std::string> logLines(SystemFixture& f) {
    std::vector<std::string> lines;
    const std::string log = f.ui().消息框.text();
    std::size_t start = 0;
    for (std::size_t end = log.find("\r\n"); end != std::string::npos;
         end = log.find("\r\n", start)) {
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    if (start < log.size()) {
        lines.push_back(log.substr(start));
    }
    return lines;
}

std::vector<std::string> statusHistory(SystemFixture& f, int part) {
    return f.ui().状态条1.partHistory(part);
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::vector<std::string> treeOf(const fs::path& folder) {
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(folder);
         it != fs::recursive_directory_iterator(); ++it) {
        std::string relative = gbText(fs::relative(it->path(), folder));
        if (it->is_directory() && !it->is_symlink()) {
            relative += "/";
        }
        paths.push_back(relative);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    if (!x || !y) {
        return false;
    }
    std::vector<char> bx(1 << 20), by(1 << 20);
    while (true) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() ||
            !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin())) {
            return false;
        }
        if (x.gcount() == 0) {
            return x.eof() && y.eof();
        }
    }
}

std::vector<std::string> temporaryFilesBelow(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".lumaro-part") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

fs::path onServer(SystemFixture& f, const std::string& relative) {
    return fs::path(filesystem::toNativePath(gbText(f.serverFolder()) + "/" + relative));
}

void handToServer(SystemFixture& f, const fs::path& path) {
    struct stat area {};
    if (::stat(f.serverFolder().c_str(), &area) != 0) {
        return;
    }
    auto give = [&](const fs::path& p) { (void)::lchown(p.c_str(), area.st_uid, area.st_gid); };
    give(path);
    if (fs::is_directory(path) && !fs::is_symlink(path)) {
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            give(entry.path());
        }
    }
}

std::unique_ptr<ScriptedFtpServer> startScriptedServer(SystemFixture& f,
                                                       ScriptedServerConfig config) {
    auto server = std::make_unique<ScriptedFtpServer>(std::move(config));
    f.writeSetting(
        app::settings_keys::kConnectionString,
        ftp::formatConnectionString({kServerName, "127.0.0.1", server->port(), "u", "p"}));
    return server;
}

UnprivilegedFiles::UnprivilegedFiles() {
    if (::geteuid() == 0) {
        m_previous = ::setfsuid(kNobody);
    }
}

UnprivilegedFiles::~UnprivilegedFiles() {
    if (m_previous >= 0) {
        ::setfsuid(static_cast<uid_t>(m_previous));
    }
}

}  // namespace lumaro::test
