#pragma once
// Start-up (the main window was created), shutdown (it is about to be destroyed) and the
// auto-connect menu item. All three run on the user-interface thread. A run started with an
// ftp:// link connects to the link's server at start, into the link's directory, and leaves
// the stored server directory as it was.

#include <string>
#include <string_view>

#include "app/activity_log.h"
#include "app/settings_file.h"
#include "ftp/connection_manager.h"
#include "ftp/ftp_client.h"
#include "local/local_browser.h"
#include "platform/threads/workers.h"
#include "ui/main_window.h"
#include "ui/window_system.h"

namespace lumaro::frame {

inline constexpr std::string_view kAutoConnectOn = "真";
inline constexpr std::string_view kAutoConnectOff = "假";
// The frame colour of the flat control look.
inline constexpr ui::Color kFlatFrameColour{198, 197, 215};
// The line the message log starts with.
inline constexpr std::string_view kStartupLine =
    "Lumaro 已启动。连接服务器请按 F5，管理服务器请按 Ctrl+G。";

struct StartupShutdownDeps {
    const app::SettingsFile& settings;
    ui::WindowSystem& windows;
    ui::MainWindow& main;
    app::ActivityLog& log;
    // Start-up gives back the history and lists it.
    local::LocalBrowser& local;
    // Start-up may connect, on a new worker that it does not wait for.
    ftp::ConnectionManager& connection;
    platform::Workers& workers;
    // Shutdown closes the session with a short bounded wait.
    ftp::FtpClient& ftp;
};

class StartupShutdown {
public:
    explicit StartupShutdown(StartupShutdownDeps deps) : m(std::move(deps)) {}

    void startUp();
    void shutDown();
    void toggleAutoConnect();

private:
    bool settingsFileExists() const;
    void removeAbandonedDownloads(const std::string& history);
    StartupShutdownDeps m;
};

}  // namespace lumaro::frame
