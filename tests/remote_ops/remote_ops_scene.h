#pragma once
// The remote pane of the whole system, connected to a real server (pyftpdlib, vsftpd,
// pure-ftpd or ProFTPD) or to the scripted one, showing a directory.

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

    SystemFixture f;
};

// The lines of a LIST reply for a directory and a file of the scripted server.
std::string listedDirectory(const std::string& name);
std::string listedFile(const std::string& name, int size = 5);

}  // namespace lumaro::test
