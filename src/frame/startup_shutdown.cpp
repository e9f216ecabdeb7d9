#include "frame/startup_shutdown.h"

#include <chrono>
#include <filesystem>

#include "ftp/download_temp_file.h"
#include "local/local_history.h"
#include "platform/filesystem/file_operations.h"
#include "platform/filesystem/native_path.h"

namespace lumaro::frame {

namespace {

namespace keys = app::settings_keys;

// The process's current directory: the history's default when the settings hold none.
std::string currentDirectory() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string() : filesystem::fromNativeName(here.string());
}

}  // namespace

bool StartupShutdown::settingsFileExists() const {
    return filesystem::fileSize(m.settings.path()) >= 0;
}

// Partial downloads kept for a later download to continue, left in the folders of the
// history for longer than a download would wait: they go. Reading a dozen folders costs about
// what listing the current one does, which start-up does too.
void StartupShutdown::removeAbandonedDownloads(const std::string& history) {
    const auto now = std::chrono::system_clock::now();
    for (const std::string& directory : local::splitHistory(history).directories) {
        ftp::removeAbandonedDownloads(filesystem::toNativePath(directory), now,
                                      ftp::kAbandonedDownloadAge);
    }
}

void StartupShutdown::startUp() {
    // A link given at start takes the place of the stored server for this run.
    const std::optional<ftp::ServerForThisRun> run = m.connection.serverForThisRun();
    bool connect = run.has_value();
    if (settingsFileExists()) {
        const std::string history = m.settings.read(keys::kLocalDirectories, currentDirectory());
        removeAbandonedDownloads(history);
        m.local.restoreHistory(history);
        m.local.listLocalDirectory();
        m.main.FTP目录框.setText(m.settings.read(keys::kServerDirectory));
        if (m.settings.read(keys::kAutoConnect) == kAutoConnectOn) {
            m.main.菜单项_启动窗口自动连接.setChecked(true);
            connect = true;
        }
    }
    if (run) {
        m.main.FTP目录框.setText(run->directory);
    }
    if (connect) {
        m.connection.connectOnWorker(m.workers);
    }
    m.windows.useFlatLook(kFlatFrameColour);
    m.log.appendLine(kStartupLine);
}

void StartupShutdown::shutDown() {
    m.ftp.disconnect();
    // The process ends without waiting for downloads still under way: their one-off temporary
    // files would stay behind. Resumable ones stay on purpose, for the next download.
    ftp::removeUnfinishedDownloads();
    // The directory of a link's server is no place to start the stored server in next time.
    if (!m.connection.serverForThisRun()) {
        m.settings.write(keys::kServerDirectory, m.main.FTP目录框.text());
    }
}

void StartupShutdown::toggleAutoConnect() {
    ui::MenuItem& item = m.main.菜单项_启动窗口自动连接;
    const bool on = !item.isChecked();
    item.setChecked(on);
    m.settings.write(keys::kAutoConnect, on ? kAutoConnectOn : kAutoConnectOff);
}

}  // namespace lumaro::frame
