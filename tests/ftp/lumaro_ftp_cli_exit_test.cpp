// build/lumaro-ftp at its exit: it says QUIT but never waits long for the answer, so a
// server that never answers QUIT cannot hold the command, whether it succeeded or failed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>

#include "support/scripted_ftp_server.h"

namespace lumaro::ftp {
namespace {

using namespace std::chrono_literals;

TEST(LumaroFtpCliExit, AnUnansweredQuitDoesNotHoldTheExit) {
    struct Case {
        const char* command;
        int status;
    };
    const Case cases[] = {{"pwd", 0}, {"rm /missing.txt", 1}};
    for (const Case& c : cases) {
        test::ScriptedServerConfig config;
        config.faults = {test::HostileFault::QuitUnanswered};
        test::ScriptedFtpServer server(config);
        const std::string command = std::string(LUMARO_BINARY_DIR) +
                                    "/lumaro-ftp -H 127.0.0.1 -P " + std::to_string(server.port()) +
                                    " -u u -p p " + c.command + " >/dev/null 2>&1";
        const auto start = std::chrono::steady_clock::now();
        const int raw = std::system(command.c_str());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s)
            << c.command;  // 20 s is the reply timeout
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.command;
        EXPECT_TRUE(server.waitForStalls(1, 10s)) << c.command;  // QUIT was said
    }
}

}  // namespace
}  // namespace lumaro::ftp
