#pragma once
// What the transfer tests share: the system fixture against a real server (the parameter) or
// the scripted one, and where a file lands on the server's disk.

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

// Connects through "连接(&L)", the remote pane showing the writable area.
void connectToServer(SystemFixture& f);

// The system against a real server (the parameter; skipped when that make cannot run here),
// with a local folder `local`.
class ServerTransferTest : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override {
        if (const std::string why = serverKindUnavailable(GetParam()); !why.empty()) {
            GTEST_SKIP() << why;
        }
        std::string error;
        ASSERT_TRUE(f.startServer(GetParam(), error)) << error;
        f.storeConnectionString();
        fs::create_directories(local);
    }
    // Opens the window on `local`, connected, showing the writable area.
    void open() {
        f.openWindow();
        f.user().showLocalFolder(local);
        connectToServer(f);
        ASSERT_EQ(f.status(app::kConnectionPart), "连接服务器成功");
    }

    SystemFixture f;
    fs::path local = f.localFolder() / "here";
};
// The disk path of a file below the server's writable area, whether the server stored its
// name in UTF-8 or in the GBK bytes it was sent in.
fs::path onServer(SystemFixture& f, const std::string& relative);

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
