#pragma once
// One server-management window on the headless binding, with a real settings file and profile
// file in `directory`, wired as the program wires it and with its main window open. "连接"
// starts a real connect on a tracked worker; tests give it addresses on which nothing listens.
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "app/activity_log.h"
#include "app/settings_file.h"
#include "ftp/connection_manager.h"
#include "ftp/ftp_client.h"
#include "platform/threads/workers.h"
#include "profiles/profile_store.h"
#include "profiles/server_manager.h"
#include "ui/headless/window_system.h"

namespace lumaro::profiles::test {

struct Message {
    std::string caption;
    std::string text;
    ui::MessageIcon icon;
    bool operator==(const Message&) const = default;
};

struct ServerManagerScene {
    explicit ServerManagerScene(const std::string& directory,
                                std::chrono::milliseconds busyTimeout = std::chrono::seconds(5))
        : settings(directory),
          store(busyTimeout),
          // Only a connect that succeeds lists: none does here.
          log(ws.mainWindow().消息框),
          connection({settings, ftp, ws, ws.mainWindow(), log, [](std::uint64_t) {}, listed,
                      verdicts, [] { return false; }}),
          manager({ws.serverManagerWindow(), ws.mainWindow().window, settings, store, directory,
                   connection, workers}),
          storePath(manager.storePath()) {
        manager.wire();
        ws.mainWindow().window.open();
    }

    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (int i = 0; i < server.组合框_服务器名称.itemCount(); ++i) {
            out.push_back(server.组合框_服务器名称.itemText(i));
        }
        return out;
    }
    // The texts of the name, address, port, user and password boxes.
    std::array<std::string, 5> boxes() const {
        return {server.组合框_服务器名称.text(), server.编辑框_服务器地址.text(),
                server.编辑框_端口.text(), server.编辑框_用户名.text(), server.编辑框_密码.text()};
    }
    void fill(const std::array<std::string, 5>& texts) {
        server.组合框_服务器名称.setText(texts[0]);
        server.编辑框_服务器地址.setText(texts[1]);
        server.编辑框_端口.setText(texts[2]);
        server.编辑框_用户名.setText(texts[3]);
        server.编辑框_密码.setText(texts[4]);
    }
    int selected() const { return server.组合框_服务器名称.selectedIndex(); }
    // The message boxes shown since the last call.
    std::vector<Message> takeMessages() {
        std::vector<Message> out;
        for (const auto& d : ws.dialogsScript.shown()) {
            out.push_back({d.caption, d.text, d.icon});
        }
        ws.dialogsScript.clearShown();
        return out;
    }
    std::string setting(std::string_view key) const { return settings.read(key, "<absent>"); }

    app::SettingsFile settings;
    ProfileStore store;
    ui::headless::WindowSystem ws;
    ui::headless::ServerManagerControls& server = ws.server;
    // The connects started, each awaited.
    int connects() {
        workers.waitAll();
        return workers.startedCount();
    }

    ftp::FtpClient ftp;
    ftp::ListedDirectory listed{ws.mainWindow().FTP目录框, ws.mainWindow().dialogs};
    app::RunVerdicts verdicts;
    app::ActivityLog log;
    ftp::ConnectionManager connection;
    platform::TrackedWorkers workers;  // awaited before the connection goes
    ServerManager manager;
    std::string storePath;
};

inline Message info(const std::string& text) {
    return {"信息：", text, ui::MessageIcon::Information};
}
inline Message plain(const std::string& text) {
    return {"信息：", text, ui::MessageIcon::None};
}

}  // namespace lumaro::profiles::test
