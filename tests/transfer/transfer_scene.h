#pragma once
// What the transfer tests share: the system fixture driven as a user would (folders shown,
// rows picked, buttons pressed), the scripted server as the fixture's server, and checks of
// what arrived on the disk.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/status_parts.h"
#include "support/scripted_ftp_server.h"
#include "support/system/system_fixture.h"

namespace lumaro::test {

namespace fs = std::filesystem;

// Shows `folder` in the local pane (its text in 本地目录框, then Enter).
void showLocalFolder(SystemFixture& f, const fs::path& folder);
// Connects through "连接(&L)", the remote pane showing the writable area.
void connectToServer(SystemFixture& f);

// The system against pyftpdlib or vsftpd (the parameter), with a local folder `local`.
class ServerTransferTest : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(f.startServer(GetParam(), error)) << error;
        f.storeConnectionString();
        fs::create_directories(local);
    }
    // Opens the window on `local`, connected, showing the writable area.
    void open() {
        f.openWindow();
        showLocalFolder(f, local);
        connectToServer(f);
        ASSERT_EQ(f.status(app::kConnectionPart), "连接服务器成功");
    }

    SystemFixture f;
    fs::path local = f.localFolder() / "here";
};
// Makes exactly the rows with these captions the selection; false when one is missing.
bool selectRows(ui::ListView& list, const std::vector<std::string>& captions);
// The lines of the message log, without their CR LF.
std::vector<std::string> logLines(SystemFixture& f);
// Every text written to a status part, oldest first.
std::vector<std::string> statusHistory(SystemFixture& f, int part);
bool contains(const std::vector<std::string>& texts, const std::string& text);

// The files below `folder` as "/"-separated GB18030 paths relative to it (folders end with
// "/" and are listed too), sorted.
std::vector<std::string> treeOf(const fs::path& folder);
// True when both files exist and hold the same bytes (read in pieces, so 4 GiB is fine).
bool sameBytes(const fs::path& a, const fs::path& b);
// Names of download temporary files anywhere below `folder`.
std::vector<std::string> temporaryFilesBelow(const fs::path& folder);

// The disk path of a file below the server's writable area, whether the server stored its
// name in UTF-8 or in the GBK bytes it was sent in.
fs::path onServer(SystemFixture& f, const std::string& relative);

// Gives `path` and everything below it to the owner of the server's writable area, so that a
// server working as another user (vsftpd started by root works as "ftp") may replace it.
void handToServer(SystemFixture& f, const fs::path& path);

// A scripted server (it serves several connections at once), stored as the fixture's server.
std::unique_ptr<ScriptedFtpServer> startScriptedServer(SystemFixture& f,
                                                       ScriptedServerConfig config);

// While it lives, the calling thread — and every thread it starts — opens files as an
// unprivileged user, so that a file without read rights cannot be read even when the tests
// run as root (a per-thread file-system identity: the server and the rest of the test are
// not affected).
class UnprivilegedFiles {
public:
    UnprivilegedFiles();
    ~UnprivilegedFiles();
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

private:
    int m_previous = -1;
};

}  // namespace lumaro::test
