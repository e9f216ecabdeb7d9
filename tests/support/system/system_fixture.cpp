/*
 * Builds and tears down the system-test world: a temporary root holding program, local, work and
 * served folders, an optional FTP server process, and a frame::Process opened on the headless
 * windows with test timeouts and with hooks that record what the shell was asked to open or start.
 * The server, settings and pane helpers read through the server process, the settings file and the
 * window's controls. Tracked workers are awaited before and after the window closes; the
 * destructor then checks that no control was used while a lock was held.
 */
#include "support/system/system_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "app/settings_file.h"
#include "support/system/stored_server.h"
#include "ui/headless/lock_check.h"

namespace lumaro::test {

namespace {

// Short waits, so a test against a broken server fails in seconds, not in minutes.
ftp_session::FtpTimeouts testTimeouts() {
    using std::chrono::milliseconds;
    // All four FtpTimeouts values are set to 5000 ms.
    return {milliseconds(5000), milliseconds(5000), milliseconds(5000), milliseconds(5000)};
}

}  // namespace

SystemFixture::SystemFixture()
    : m_root("lumaro-system"),
      m_program(m_root.path() / "program"),
      m_local(m_root.path() / "local"),
      m_work(m_root.path() / "work"),
      m_served(m_root.path() / "served") {
    for (const auto& folder : {m_program, m_local, m_work, m_served}) {
        std::filesystem::create_directories(folder);
    }
    // The counter read by the destructor is reset here, so only accesses made during this
    // fixture's life are counted.
    ui::headless::resetAccessesUnderLock();
}

SystemFixture::~SystemFixture() {
    // Workers are awaited before the close, so none is still running when shutdown starts, and
    // again after it, for the work the close itself started.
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
    // vsftpd, pure-ftpd and ProFTPD started by root serve a root of their own with a writable
    // "pub" in it.
    std::filesystem::permissions(m_root.path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::add);
    // The new pointer replaces m_server, so an earlier server is destroyed only after the new
    // start; on failure m_server is null, which the path helpers read as no server.
    m_server = FtpServerProcess::start(kind, m_served.string(), m_work.string(), options, error);
    return m_server != nullptr;
}

std::filesystem::path SystemFixture::serverFolder() const {
    // With no server, the fixture's own served folder is returned.
    return m_server ? std::filesystem::path(m_server->writableArea()) : m_served;
}

std::string SystemFixture::remoteRoot() const {
    // An empty remote area reads as "/".
    return m_server && !m_server->remoteArea().empty() ? m_server->remoteArea() : "/";
}

std::string SystemFixture::remotePath(const std::string& relative) const {
    // With no server or an empty area, remotePath("a/b") gives "/a/b"; with "/pub" it gives
    // "/pub/a/b".
    const std::string base = m_server ? m_server->remoteArea() : std::string();
    return base + "/" + relative;
}

void SystemFixture::handToServer(const std::filesystem::path& path) {
    // Copies the owner of the server's writable area onto path and everything below it; lchown
    // changes a link itself, and symlink_status keeps a link to a folder from being walked.
    struct stat owner {};
    ASSERT_EQ(::stat(serverFolder().c_str(), &owner), 0);
    ASSERT_EQ(::lchown(path.c_str(), owner.st_uid, owner.st_gid), 0) << path;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid), 0)
                << entry.path();
        }
    }
}

void SystemFixture::storeConnectionString() {
    // Needs a running server: m_server is used without a check.
    storeServer(m_program.string(), kServerName, m_server->port(), m_server->user(),
                m_server->password());
}

void SystemFixture::writeSetting(std::string_view key, std::string_view value) {
    app::SettingsFile(m_program.string()).write(key, value);
}

std::string SystemFixture::readSetting(std::string_view key) const {
    return app::SettingsFile(m_program.string()).read(key);
}

void SystemFixture::openWindow(std::optional<ftp::FtpUrl> link) {
    if (m_process) {
        // The handlers of the first process stay subscribed to the window's events.
        throw std::logic_error("a fixture opens its window once; use a second fixture");
    }
    frame::ProcessOptions options = frame::folderOptions(gbText(m_program), gbText(m_work));
    // Timeouts given through useTimeouts win over the 5 s test ones.
    options.timeouts = m_timeouts.value_or(testTimeouts());
    options.link = std::move(link);
    // A shell open is recorded in both lists, with each lock taken in turn and never both at once,
    // so tests can read either list while the hooks run.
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
    m_process = std::make_unique<frame::Process>(windows, m_workers, std::move(options));
    m_process->open();
}

void SystemFixture::closeWindow() {
    windows.main.window.close();
    m_workers.waitAll();
}

void SystemFixture::choose(ui::MenuItem& item) {
    // The cast throws std::bad_cast when the item is not a headless menu item.
    dynamic_cast<ui::headless::MenuItem&>(item).userChoose();
}

std::vector<std::string> SystemFixture::remoteNames() {
    return columnTexts(windows.main.远程文件框, 0);
}
std::vector<std::string> SystemFixture::remoteSizes() {
    return columnTexts(windows.main.远程文件框, 1);
}
std::vector<std::string> SystemFixture::localNames() {
    return columnTexts(windows.main.上传文件框, 0);
}
std::string SystemFixture::status(int part) {
    return windows.main.状态条1.partText(part);
}
std::vector<std::string> SystemFixture::openedPaths() const {
    // A copy is taken under the lock, so the caller's list does not change while the hooks add to
    // it.
    std::lock_guard lock(m_openedMutex);
    return m_opened;
}

std::vector<SystemFixture::StartedProgram> SystemFixture::startedPrograms() const {
    std::lock_guard lock(m_startedMutex);
    return m_started;
}

}  // namespace lumaro::test
