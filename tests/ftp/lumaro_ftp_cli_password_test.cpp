// build/lumaro-ftp takes its password from -p, from a file (--password-file, "-" for standard
// input) or from LUMARO_PASSWORD, the explicit ones first; and a password given with -p is
// gone from the process list while the program runs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ftp_server_process.h"
#include "support/running_program.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProgram = std::string(LUMARO_BINARY_DIR) + "/lumaro-ftp";

struct CliRun {
    int status = -1;
    std::string err;
};

// lumaro-ftp `args` with LUMARO_PASSWORD set to `environment` (unset when null) and `input` on
// standard input, through the shell as a user types it.
CliRun runCli(const test::TempDir& dir, const std::string& args, const char* environment,
              const std::string& input) {
    const fs::path in = dir.path() / "in", err = dir.path() / "err";
    test::writeFile(in, input);
    const std::string variable = environment == nullptr
                                     ? std::string("env -u LUMARO_PASSWORD ")
                                     : "env LUMARO_PASSWORD='" + std::string(environment) + "' ";
    const std::string command = variable + kProgram + " " + args + " <'" + in.string() +
                                "' >/dev/null 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test::readFile(err)};
}

TEST(LumaroFtpCliPassword, EveryWayToGiveThePasswordLogsIn) {
    test::TempDir root, work, dir;
    std::string error;
    auto server = test::FtpServerProcess::startPyftpdlib(root.str(), work.str(), {}, error);
    ASSERT_TRUE(server) << error;
    const std::string login = "-H 127.0.0.1 -P " + std::to_string(server->port()) + " -u lumaro ";
    const std::string file = (dir.path() / "password").string();
    struct Case {
        const char* name;
        std::string options;
        std::string fileContent;  // of `file`
        const char* environment;  // LUMARO_PASSWORD, null: unset
        std::string input;        // standard input
        int status;
        const char* message;  // in standard error, for a refusal of ours
    };
    const Case cases[] = {
        {"argument", "-p secret", "", nullptr, "", 0, ""},
        {"file", "--password-file " + file, "secret\n", nullptr, "", 0, ""},
        {"file with CR LF", "--password-file " + file, "secret\r\n", nullptr, "", 0, ""},
        {"file without line end", "--password-file " + file, "secret", nullptr, "", 0, ""},
        {"standard input", "--password-file -", "", nullptr, "secret\nnot this\n", 0, ""},
        {"environment", "", "", "secret", "", 0, ""},
        {"argument over environment", "-p secret", "", "wrong", "", 0, ""},
        {"file over environment", "--password-file " + file, "secret\n", "wrong", "", 0, ""},
        {"wrong environment", "", "", "wrong", "", 1, "login refused"},
        {"first line only", "--password-file " + file, "wrong\nsecret\n", nullptr, "", 1,
         "login refused"},
        {"both explicit ways", "-p secret --password-file " + file, "secret\n", nullptr, "", 1,
         "not both"},
        {"missing file", "--password-file " + file + ".missing", "", "secret", "", 1,
         "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeFile(file, c.fileContent));
        const CliRun r = runCli(dir, login + c.options + " pwd", c.environment, c.input);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// The server takes the connection and never greets, so the program waits with its arguments
// as they are after the start.
TEST(LumaroFtpCliPassword, TheArgumentIsGoneFromTheProcessList) {
    test::ScriptedServerConfig config;
    config.faults = {test::HostileFault::NoGreeting};
    test::ScriptedFtpServer server(config);
    test::TempDir dir;
    const std::string password = "hidden-Pa55word";
    test::RunningProgram cli({kProgram, "-H", "127.0.0.1", "-P", std::to_string(server.port()),
                              "-u", "user", "-p", password, "pwd"},
                             test::basicEnvironment(), dir.str());
    ASSERT_TRUE(cli.started());
    ASSERT_TRUE(server.waitForStalls(1, 30s));
    const std::string shown = test::readFile("/proc/" + std::to_string(cli.pid()) + "/cmdline");
    EXPECT_EQ(shown.find(password), std::string::npos);
    EXPECT_NE(shown.find(std::string("-p\0", 3)), std::string::npos);
    EXPECT_NE(shown.find(std::string("pwd\0", 4)), std::string::npos);
}

}  // namespace
}  // namespace lumaro::ftp
