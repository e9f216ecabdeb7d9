#include "support/system/system_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "app/frame/main_window_wiring.h"
#include "app/settings_file.h"
#include "ftp/connection_string.h"
#include "platform/filesystem/native_path.h"
#include "ui/headless/lock_check.h"

namespace lumaro::test {

namespace {

std::vector<std::string> column(ui::headless::ListView& list, int column) {
    std::vector<std::string> texts;
    const int rows = list.rowCount();
    for (int r = 0; r < rows; ++r) {
        texts.push_back(list.cellText(r, column));
    }
    return texts;
}

// Short waits, so a test against a broken server fails in seconds, not in minutes.
ftp_session::FtpTimeouts testTimeouts() {
    using std::chrono::milliseconds;
    return {milliseconds(5000), milliseconds(5000), milliseconds(5000), milliseconds(5000)};
}

}  // namespace

const char* serverKindName(ServerKind kind) {
    return kind == ServerKind::Pyftpdlib ? "Pyftpdlib" : "Vsftpd";
}

SystemFixture::SystemFixture()
    : m_root("lumaro-system"),
      m_program(m_root.path() / "program"),
      m_local(m_root.path() / "local"),
      m_work(m_root.path() / "work"),
      m_served(m_root.path() / "served") {
    for (const auto& folder : {m_program, m_local, m_work, m_served}) {
        std::filesystem::create_directories(folder);
    }
    ui::headless::resetAccessesUnderLock();
}

SystemFixture::~SystemFixture() {
    m_workers.waitAll();
    if (windows.main.window.isOpen()) {
        windows.main.window.close();
    }
    m_workers.waitAll();
    // A real window would have frozen: a control was used while a lock was held.
    EXPECT_EQ(ui::headless::accessesUnderLock(), 0) << "control accesses made under a lock";
}

bool SystemFixture::startServer(ServerKind kind, const ServerOptions& options) {
    std::string error;
    return startServer(kind, error, options);
}

bool SystemFixture::startServer(ServerKind kind, std::string& error, const ServerOptions& options) {
    // vsftpd started by root serves a root of its own with a writable "pub" in it.
    std::filesystem::permissions(m_root.path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::add);
    m_server = kind == ServerKind::Pyftpdlib
                   ? FtpServerProcess::startPyftpdlib(m_served.string(), m_work.string(), options,
                                                      error)
                   : FtpServerProcess::startVsftpd(m_served.string(), m_work.string(), options,
                                                   error);
    return m_server != nullptr;
}

std::filesystem::path SystemFixture::serverFolder() const {
    return m_server ? std::filesystem::path(m_server->writableArea()) : m_served;
}

std::string SystemFixture::remoteRoot() const {
    return m_server && !m_server->remoteArea().empty() ? m_server->remoteArea() : "/";
}

std::string SystemFixture::remotePath(const std::string& relative) const {
    const std::string base = m_server ? m_server->remoteArea() : std::string();
    return base + "/" + relative;
}

void SystemFixture::storeConnectionString() {
    const ftp::ConnectionString c{kServerName, "127.0.0.1", m_server->port(), m_server->user(),
                                  m_server->password()};
    writeSetting(app::settings_keys::kConnectionString, ftp::formatConnectionString(c));
}

void SystemFixture::writeSetting(std::string_view key, std::string_view value) {
    app::SettingsFile(m_program.string()).write(key, value);
}

std::string SystemFixture::readSetting(std::string_view key) const {
    return app::SettingsFile(m_program.string()).read(key);
}

void SystemFixture::openWindow() {
    if (m_state) {
        // The handlers of the first state stay subscribed to the window's events.
        throw std::logic_error("a fixture opens its window once; use a second fixture");
    }
    frame::ProcessOptions options;
    options.settingsDirectory = filesystem::fromNativeName(m_program.string());
    options.temporaryDirectory = filesystem::fromNativeName(m_work.string());
    options.timeouts = testTimeouts();
    options.openWithShell = [this](const std::string& path) {
        {
            std::lock_guard lock(m_openedMutex);
            m_opened.push_back(path);
        }
        std::lock_guard lock(m_startedMutex);
        m_started.push_back({"open", path});
    };
    options.startProgram = [this](const std::string& program, const std::string& path) {
        std::lock_guard lock(m_startedMutex);
        m_started.push_back({program, path});
    };
    m_state = std::make_unique<frame::ProcessState>(windows, m_workers, std::move(options));
    frame::wireMainWindow(*m_state);
    windows.main.window.open();
    windows.main.上传文件框.copyImagesFrom(windows.main.远程文件框);
    windows.main.拖放对象1.registerArea(windows.main.上传文件框);
    windows.main.window.created.fire();
}

void SystemFixture::closeWindow() {
    windows.main.window.close();
    m_workers.waitAll();
}

void SystemFixture::choose(ui::MenuItem& item) {
    dynamic_cast<ui::headless::MenuItem&>(item).userChoose();
}

std::vector<std::string> SystemFixture::remoteNames() {
    return column(windows.main.远程文件框, 0);
}
std::vector<std::string> SystemFixture::remoteSizes() {
    return column(windows.main.远程文件框, 1);
}
std::vector<std::string> SystemFixture::localNames() {
    return column(windows.main.上传文件框, 0);
}
std::string SystemFixture::status(int part) {
    return windows.main.状态条1.partText(part);
}
std::vector<std::string> SystemFixture::openedPaths() const {
    std::lock_guard lock(m_openedMutex);
    return m_opened;
}

std::vector<SystemFixture::StartedProgram> SystemFixture::startedPrograms() const {
    std::lock_guard lock(m_startedMutex);
    return m_started;
}

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesOnDisk(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = filesystem::fromNativeName(entry.path().filename().string());
        if (!name.empty() && name[0] != '.') {
            names.push_back(name);
        }
    }
    return sorted(std::move(names));
}

std::filesystem::path native(std::string_view gbText) {
    return std::filesystem::path(filesystem::toNativePath(gbText));
}

void makeFile(const std::filesystem::path& path, std::uint64_t size, bool sparse) {
    if (sparse) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            throw std::runtime_error("cannot make sparse file " + path.string());
        }
        ::close(fd);
        return;
    }
    if (!writeFile(path, patternBytes(static_cast<std::size_t>(size), 7))) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace lumaro::test
