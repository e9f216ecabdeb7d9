// A stored connection whose password holds "|", the separator of the connection string: the
// password reaches the server whole and the login goes through.

#include <gtest/gtest.h>

#include <algorithm>

#include "ftp/connection_string.h"
#include "ftp/ftp_client.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

TEST(PasswordWithSeparator, ReachesTheServerWhole) {
    for (const std::string password : {"p|w", "|", "a||b|", "密|码"}) {
        SCOPED_TRACE(password);
        test::ScriptedFtpServer server({});
        const auto target = parseConnectionString(
            "公司|127.0.0.1|" + std::to_string(server.port()) + "|li|" + password);
        ASSERT_TRUE(target);
        FtpClient client;
        client.setPassive(true);
        ASSERT_TRUE(client.connect(target->host, target->user, target->password, target->port));
        const auto commands = server.commands();
        EXPECT_NE(std::find(commands.begin(), commands.end(), "PASS " + password), commands.end());
        client.disconnect();
    }
}

// A real server's anonymous login takes any password; one holding "|" logs in.
TEST(PasswordWithSeparator, LogsInToARealServer) {
    test::TempDir root("lumaro-ftp-root");
    test::TempDir work("lumaro-ftp-work");
    std::string error;
    const auto server = test::FtpServerProcess::startPyftpdlib(root.str(), work.str(), {}, error);
    ASSERT_TRUE(server) << error;
    const auto target = parseConnectionString("演示|127.0.0.1|" + std::to_string(server->port()) +
                                              "|anonymous|me|at|home");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->password, "me|at|home");
    FtpClient client;
    client.setPassive(true);
    EXPECT_TRUE(client.connect(target->host, target->user, target->password, target->port))
        << client.lastError().message;
}

}  // namespace
}  // namespace lumaro::ftp
