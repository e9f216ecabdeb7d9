// lumaro-ftp killed (SIGKILL) in the middle of a download leaves its partial file, and the
// next "get" of the same file continues it, byte for byte, saying from which byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/ftp_server_process.h"
#include "support/temp_dir.h"

// Declared so posix_spawn can hand the child this test's own environment unchanged.
extern char** environ;

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// lumaro-ftp with `args`, its standard error into `errPath`; the child's pid.
pid_t startCli(const std::vector<std::string>& args, const std::string& errPath) {
    // posix_spawn does no PATH search, so the first argument must be the program's full path.
    std::vector<std::string> all = {std::string(LUMARO_BINARY_DIR) + "/lumaro-ftp"};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings of `all`, which must stay alive until posix_spawn returns; they
    // do, both living to the end of the function.
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error (descriptor 2) is opened onto errPath and truncated at each start, so the
    // file holds only the latest run's messages.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    // A nonzero result means no child was started; -1 lets the caller's ASSERT_GT catch it.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int exitStatus(pid_t pid) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // A child ended by a signal gives -1 rather than an exit status.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The size of the one partial download file in `dir`, 0 while there is none.
std::uintmax_t partialBytes(const fs::path& dir, fs::path* path = nullptr) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".lumaro-part-") != std::string::npos) {
            if (path != nullptr) {
                *path = entry.path();
            }
            std::error_code error;
            const std::uintmax_t size = fs::file_size(entry.path(), error);
            // The file can vanish between listing and sizing, for instance when the download
            // completes; that error counts as 0 bytes.
            return error ? 0 : size;
        }
    }
    return 0;
}

TEST(LumaroFtpCliResume, AGetKilledHalfwayIsContinuedByTheNext) {
    test::TempDir root("lumaro-cli-resume-root");
    test::TempDir work("lumaro-cli-resume-work");
    test::TempDir local("lumaro-cli-resume-local");
    test::ServerOptions slow;
    // At 1 MiB per second the 4 MiB file takes about four seconds, giving the polling loop time to
    // see the halfway mark.
    slow.maxBytesPerSecond = 1024 * 1024;  // so that the kill comes halfway
    std::string error;
    auto server = test::FtpServerProcess::startPyftpdlib(root.str(), work.str(), slow, error);
    ASSERT_TRUE(server) << error;
    // 4194307 bytes, so the halfway mark is 4194307 / 2 = 2097153 by integer division.
    const std::string content = test::patternBytes(4 * 1024 * 1024 + 3, 11);
    ASSERT_TRUE(test::writeFile(root.path() / "big.bin", content));
    const std::string target = (local.path() / "big.bin").string();
    const std::vector<std::string> get = {
        "-H",        "127.0.0.1", "-P",       std::to_string(server->port()),
        "-u",        "lumaro",    "-p",       "secret",
        "--passive", "get",       "/big.bin", target};
    const std::string errPath = (work.path() / "cli-err").string();

    const pid_t first = startCli(get, errPath);
    ASSERT_GT(first, 0);
    // The wait ends at half the file or after 60 seconds; a timeout then fails the ASSERT_GE
    // below.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (partialBytes(local.path()) < content.size() / 2 &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
    }
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    fs::path partial;
    const std::uintmax_t kept = partialBytes(local.path(), &partial);
    ASSERT_GE(kept, content.size() / 2);
    ASSERT_LT(kept, content.size()) << "the download ended before the kill";
    EXPECT_FALSE(fs::exists(target));

    // Same arguments and the same errPath: the truncation leaves only the second run's output
    // there.
    const pid_t second = startCli(get, errPath);
    ASSERT_GT(second, 0);
    EXPECT_EQ(exitStatus(second), 0) << test::readFile(errPath);
    // The whole of standard error must be this one line, naming exactly the size kept after the
    // kill.
    EXPECT_EQ(test::readFile(errPath),
              "lumaro-ftp: continued from byte " + std::to_string(kept) + "\n");
    EXPECT_TRUE(test::readFile(target) == content) << "not byte for byte";
    EXPECT_FALSE(fs::exists(partial));
}

}  // namespace
}  // namespace lumaro::ftp
