#pragma once
// The remote pane of the whole system, connected to a real server (pyftpdlib or vsftpd) or to
// the scripted one, with the steps the remote operations' tests take: show a directory, pick
// rows, choose a command, read the message log.

#include <filesystem>
#include <string>
#include <vector>

#include "support/scripted_ftp_server.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {

class RemoteOpsScene {
public:
    // A real server; false (with `error`) when it cannot be started.
    bool startServer(ServerKind kind, std::string& error);
    // The scripted server as the stored connection (it takes any user and password).
    void useScriptedServer(const ScriptedFtpServer& server);

    // Opens the window, connects and shows `remoteDirectory`.
    void connectAndShow(const std::string& remoteDirectory);
    // Types `remoteDirectory` into FTP目录框 and presses Enter (lists on this thread).
    void show(const std::string& remoteDirectory);

    // Selects exactly the rows with these captions; the first becomes the current row.
    void select(const std::vector<std::string>& captions);
    int rowOf(const std::string& caption);
    // Chooses the menu item and waits for every worker it started.
    void choose(ui::MenuItem& item);
    // The message log, line by line.
    std::vector<std::string> logLines();

    // Hands a tree made on the disk to the server's own user, as if the server had made it
    // (vsftpd works as user "ftp" and could not change a tree of root's).
    void giveToServer(const std::filesystem::path& path);

    SystemFixture f;
};

// The lines of a LIST reply for a directory and a file of the scripted server.
std::string listedDirectory(const std::string& name);
std::string listedFile(const std::string& name, int size = 5);

}  // namespace lumaro::test
