#pragma once
// ServerManager: the handlers of the server-management window. It lists the stored profiles
// (after the legacy names of "IP数据"), shows the picked one, saves, deletes, and connects to
// the shown server by leaving its ConnectionString in "IP信息" and starting the connect worker.
// The profile store's file is open exactly while the window exists.
//
// Threads: every method runs on the user-interface thread (menu and window events).
#include <functional>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "ftp/connection_manager.h"
#include "ftp/connection_string.h"
#include "platform/threads/workers.h"
#include "profiles/profile_store.h"
#include "ui/server_manager_window.h"
#include "ui/window.h"

namespace lumaro::profiles {

struct ServerManagerDeps {
    // The window's controls; window.window raises created and aboutToBeDestroyed.
    ui::ServerManagerWindow& window;
    // The main window, which owns it.
    ui::Window& owner;
    const app::SettingsFile& settings;
    ProfileStore& store;
    // Where "ipsjk.edb" lives (the settings directory, app/settings_location.h), GB18030.
    std::string storeDirectory;
    // "连接" connects on a new worker thread and returns at once.
    ftp::ConnectionManager& connection;
    platform::Workers& workers;
};

class ServerManager {
public:
    explicit ServerManager(ServerManagerDeps deps);

    // Menu "FTP服务器管理(&F)" / Ctrl+G: opens the window modeless, or brings the open one to
    // the front. Nothing opens while the owner is closed.
    void open();
    // Subscribes the handlers to the window's own events; call once.
    void wire();

    // The profile file: the store directory followed by "ipsjk.edb".
    std::string storePath() const;

private:
    void listProfiles();
    void loadProfileIntoFields();
    void saveProfile();
    void deleteProfile();
    void connectToShownServer();
    void cancel();
    void closeStore();

    bool findProfile(const std::string& name);
    std::vector<std::string> shownValues(bool onRecord) const;
    bool hasField(std::string_view name) const;
    ftp::ConnectionFields shownFields() const;
    ftp_session::Protocol shownProtocol() const;
    bool passwordMissing() const;
    void showProtocol(ftp_session::Protocol protocol);
    void followProtocolWithPort();
    void emptyAllBoxes();
    void tell(const char* text, ui::MessageIcon icon);

    ServerManagerDeps m_deps;
    ui::ServerManagerWindow& m_w;
};

}  // namespace lumaro::profiles
