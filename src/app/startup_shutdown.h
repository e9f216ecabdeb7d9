#pragma once
// Start-up (the main window was created), shutdown (it is about to be destroyed) and the
// auto-connect menu item. All three run on the user-interface thread.

#include <functional>
#include <string>
#include <string_view>

#include "app/activity_log.h"
#include "app/settings_file.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::app {

inline constexpr std::string_view kAutoConnectOn = "真";
inline constexpr std::string_view kAutoConnectOff = "假";
// The frame colour of the flat control look.
inline constexpr ui::Color kFlatFrameColour{198, 197, 215};
// The line the message log starts with.
inline constexpr std::string_view kStartupLine = "Lumaro 已启动。连接服务器请按 F5，管理服务器请按 Ctrl+G。";

struct StartupShutdownDeps {
    const SettingsFile& settings;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    ActivityLog& log;
    // The local browser: the history value read back, then the listing.
    std::function<void(const std::string& history)> restoreLocalHistory;
    std::function<void()> listLocalDirectory;
    // connectToServer on a new worker thread (start-up does not wait for it).
    std::function<void()> startConnect;
    // FtpClient disconnect: closes the connection, with a short bounded wait; and the
    // temporary files of downloads still under way are removed.
    std::function<void()> closeConnection;
    // The process's current directory: the default of the history.
    std::function<std::string()> currentDirectory;
};

class StartupShutdown {
public:
    explicit StartupShutdown(StartupShutdownDeps deps) : m(std::move(deps)) {}

    void startUp();
    void shutDown();
    void toggleAutoConnect();

private:
    bool settingsFileExists() const;
    StartupShutdownDeps m;
};

}  // namespace lumaro::app
