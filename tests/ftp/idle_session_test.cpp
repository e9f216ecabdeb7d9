// A server that closed an idle session: the next operation logs in again before it runs and
// succeeds, whatever it is (even a transfer or a change, which are never repeated), and the
// notice tells of the second login once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "ftp/ftp_client.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Operation {
    const char* what;
    std::function<bool(FtpClient&, const fs::path& local)> run;
};

const Operation kOperations[] = {
    {"listing",
     [](FtpClient& c, const fs::path&) {
         std::vector<ftp_session::RemoteEntry> entries;
         return c.listEntries("/*", entries) && entries.size() == 2;
     }},
    {"download",
     [](FtpClient& c, const fs::path& local) {
         return c.downloadFile("/a.txt", (local / "a.txt").string());
     }},
    {"upload",
     [](FtpClient& c, const fs::path& local) {
         return test::writeFile(local / "up.txt", "up") &&
                c.uploadFile((local / "up.txt").string(), "/up.txt");
     }},
    {"delete", [](FtpClient& c, const fs::path&) { return c.deleteFile("/a.txt"); }},
    {"directory change", [](FtpClient& c, const fs::path&) { return c.setCurrentDirectory("/d"); }},
};

TEST(IdleSessions, TheNextOperationLogsInAgainAndSucceeds) {
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.what);
        test::ScriptedServerConfig config;
        config.files = {{"a.txt", "hello"}};
        config.directories = {"d"};
        test::ScriptedFtpServer server(config);
        test::TempDir local;
        FtpClient client;
        int notices = 0;
        client.setLoginAgainNotice([&] { ++notices; });
        ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
        server.closeIdleSessions();
        ASSERT_TRUE(server.waitForEndedSessions(1, 10s));

        EXPECT_TRUE(operation.run(client, local.path())) << client.lastError().message;
        EXPECT_EQ(notices, 1);
        EXPECT_TRUE(client.isConnected());
        const std::vector<std::string> verbs = server.verbs();
        EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "USER"), 2);
        // Nothing more to tell when the session is in use.
        EXPECT_TRUE(operation.run(client, local.path()) || std::string(operation.what) == "delete");
        EXPECT_EQ(notices, 1);
    }
}

// True once this process holds a TCP connection to 127.0.0.1:port that the server has
// closed (CLOSE_WAIT), as /proc/net/tcp tells.
bool serverClosedAConnection(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, localAddress, remoteAddress, state;
        fields >> slot >> localAddress >> remoteAddress >> state;
        if (remoteAddress == wanted && state == "08") {
            return true;
        }
    }
    return false;
}

// vsftpd closes a session idle for idle_session_timeout seconds with "421 Timeout.".
TEST(IdleSessions, AListingAfterVsftpdsIdleTimeoutSucceeds) {
    test::TempDir root("lumaro-idle-root");
    test::TempDir work("lumaro-idle-work");
    test::ServerOptions options;
    options.idleSessionTimeout = 1;
    std::string error;
    auto server = test::FtpServerProcess::startVsftpd(root.str(), work.str(), options, error);
    ASSERT_TRUE(server) << error;
    ASSERT_TRUE(test::writeFile(fs::path(server->writableArea()) / "x.txt", "x"));
    FtpClient client;
    int notices = 0;
    client.setLoginAgainNotice([&] { ++notices; });
    ASSERT_TRUE(client.connect("127.0.0.1", server->user(), server->password(), server->port()));
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (!serverClosedAConnection(server->port()) && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(serverClosedAConnection(server->port())) << "vsftpd kept the idle session";

    std::vector<std::string> names;
    EXPECT_EQ(client.listDirectory(server->remoteArea() + "/*", names), 1)
        << client.lastError().message;
    EXPECT_EQ(names, std::vector<std::string>{"x.txt"});
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace lumaro::ftp
