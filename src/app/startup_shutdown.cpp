/*
 * Runs the main window's start-up and shutdown steps and flips the auto-connect item, going
 * through the injected dependencies for settings, window and log. Start-up restores the local
 * history and listing, the server directory and auto-connect only when the settings file exists;
 * the flat look and the start line are applied every time.
 */
#include "app/startup_shutdown.h"

#include "platform/filesystem/file_operations.h"

namespace lumaro::app {

bool StartupShutdown::settingsFileExists() const {
    // Any non-negative size, zero included, counts as present.
    return filesystem::fileSize(m.settings.path()) >= 0;
}

void StartupShutdown::startUp() {
    if (settingsFileExists()) {
        m.restoreLocalHistory(
            m.settings.read(settings_keys::kLocalDirectories, m.currentDirectory()));
        m.listLocalDirectory();
        m.main.FTP目录框.setText(m.settings.read(settings_keys::kServerDirectory));
        if (m.settings.read(settings_keys::kAutoConnect) == kAutoConnectOn) {
            m.main.菜单项_启动窗口自动连接.setChecked(true);
            m.startConnect();
        }
    }
    m.windows.useFlatLook(kFlatFrameColour);
    m.log.appendLine(kStartupLine);
}

void StartupShutdown::shutDown() {
    m.closeConnection();
    m.settings.write(settings_keys::kServerDirectory, m.main.FTP目录框.text());
}

void StartupShutdown::toggleAutoConnect() {
    ui::MenuItem& item = m.main.菜单项_启动窗口自动连接;
    const bool on = !item.isChecked();
    item.setChecked(on);
    m.settings.write(settings_keys::kAutoConnect, on ? kAutoConnectOn : kAutoConnectOff);
}

}  // namespace lumaro::app
