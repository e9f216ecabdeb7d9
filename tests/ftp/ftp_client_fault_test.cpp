// FtpClient's downloads against servers that lie about a transfer or fall silent in it:
// each fails within the short timeouts passed in, an existing local file of that name stays
// as it was, and nothing partial stays behind. Disconnecting never waits long for QUIT.

#include <gtest/gtest.h>

#include <filesystem>

#include "ftp/ftp_client.h"
#include "ftp/ftp_client_test_support.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using ftp_session::FtpErrorKind;
using test::HostileFault;
using namespace std::chrono_literals;

constexpr auto kGenerous = 10s;  // far beyond every bound here

std::size_t filesIn(const fs::path& dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(FtpClientFaults, FailedDownloadsLeaveTheLocalDiskAsItWas) {
    using F = HostileFault;
    struct Case {
        const char* what;
        std::set<HostileFault> faults;
        FtpErrorKind kind;
    };
    const Case cases[] = {
        {"226 after half, size from SIZE only",
         {F::ShortTransferAcked, F::NoSizeAnnounced},
         FtpErrorKind::TransferIncomplete},
        {"silence in the middle", {F::StallMidTransfer}, FtpErrorKind::Timeout},
        {"226 before the data connection, then close",
         {F::FinalBeforeDataConnection, F::CloseAfterFinal},
         FtpErrorKind::Timeout},
        {"226 before the data connection, then chatter",
         {F::FinalBeforeDataConnection, F::ChatterAfterFinal},
         FtpErrorKind::Timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedServerConfig config;
        config.faults = c.faults;
        config.files = {{"data.bin", test::patternBytes(400000, 3)}};
        test::ScriptedFtpServer server(config);
        test::TempDir dir;
        FtpClient client(ftp_session::FtpTimeouts{5000ms, 5000ms, 300ms, 300ms});
        ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
        const fs::path existing = dir.path() / "data.bin";
        test::writeFile(existing, "precious");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.downloadFile("/data.bin", existing.string()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
        EXPECT_EQ(client.lastError().kind, c.kind) << client.lastError().message;
        EXPECT_EQ(test::readFile(existing), "precious");
        // Beside it at most the bytes that came, kept to be continued, and only what came.
        const std::vector<std::string> kept = test_support::tempFilesIn(dir.path());
        EXPECT_LE(kept.size(), 1u);
        EXPECT_EQ(filesIn(dir.path()), 1u + kept.size());
        for (const std::string& name : kept) {
            const std::string bytes = test::readFile(dir.path() / name);
            EXPECT_TRUE(test::patternBytes(400000, 3).compare(0, bytes.size(), bytes) == 0);
        }
    }
}

// A server that never answers QUIT cannot hold disconnect(), even with a reply timeout of
// ten minutes: QUIT is said, and the connection goes kQuitReplyWait later at most.
TEST(FtpClientFaults, AnUnansweredQuitHoldsNothingUp) {
    test::ScriptedServerConfig config;
    config.faults = {HostileFault::QuitUnanswered};
    test::ScriptedFtpServer server(config);
    FtpClient client(ftp_session::FtpTimeouts{5000ms, 600000ms, 600000ms, 600000ms});
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
    const auto start = std::chrono::steady_clock::now();
    client.disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
    EXPECT_FALSE(client.isConnected());
    ASSERT_TRUE(server.waitForStalls(1, kGenerous));  // the server has read QUIT
    EXPECT_EQ(server.verbs().back(), "QUIT");
    EXPECT_TRUE(server.waitForEndedSessions(1, ftp_session::kQuitReplyWait + kGenerous));
}

}  // namespace
}  // namespace lumaro::ftp
