// A download cut short keeps its bytes, and the next download of the same remote file into
// the same place continues after them with REST, byte for byte; it starts over when the
// server refuses REST or the file changed meanwhile, and two downloads never share the
// partial file. A server that sends more than the file after REST has the file fetched again
// from the start, and one without modification times has nothing continued. Against the
// scripted server (drops, refusals, changes) and real servers.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "ftp/download_temp_file.h"
#include "ftp/download_temp_path.h"
#include "ftp/ftp_client.h"
#include "ftp/ftp_client_test_support.h"
#include "ftp/resumed_download.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::HostileFault;
using test_support::tempFilesIn;
using NoNames = std::vector<std::string>;

constexpr std::size_t kSize = 400000;  // the scripted server drops after half of it

int count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A server that takes REST, tells MDTM, and holds the download of data.bin halfway.
test::ScriptedServerConfig holdingDataHalfway() {
    test::ScriptedServerConfig config;
    config.mdtmAndRest = true;
    config.files = {{"data.bin", test::patternBytes(kSize, 5)}};
    config.holdVerb = "RETR";
    config.holdMidTransfer = true;
    return config;
}

TEST(ResumeKey, ChangesWithEveryPartOfTheIdentity) {
    const ftp_session::FileStamp stamp{1000, "20240101000000"};
    const std::string key = resumeKey("h:21 u", "/a.bin", "a.bin", stamp);
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(key, resumeKey("h:21 u", "/a.bin", "a.bin", stamp));
    const std::string others[] = {
        resumeKey("h:2121 u", "/a.bin", "a.bin", stamp),
        resumeKey("h:21 u", "/b.bin", "a.bin", stamp),
        resumeKey("h:21 u", "/a.bin", "b.bin", stamp),
        resumeKey("h:21 u", "/a.bin", "a.bin", {1001, "20240101000000"}),
        resumeKey("h:21 u", "/a.bin", "a.bin", {1000, "20240101000001"}),
        resumeKey("h:21 u", "/a.bin", "a.bin", {1000, ""}),
        // Parts never run together.
        resumeKey("h:21 u/", "a.bin", "a.bin", stamp),
    };
    for (const std::string& other : others) {
        EXPECT_NE(other, key);
    }
}

// The first download is dropped halfway by the server, then something may happen to the
// server's file or its REST, and a second download follows.
struct Resume {
    const char* what;
    std::function<void(test::ScriptedServerConfig&)> configure;
    std::function<void(test::ScriptedFtpServer&)> between;
    std::string expected;         // the second download's file
    std::uint64_t continuedFrom;  // where it continued; 0: from the start
    bool restSent;
};

TEST(ResumedDownloads, ContinueOnlyAnUnchangedFileWhereTheServerTakesRest) {
    const std::string original = test::patternBytes(kSize, 5);
    const std::string longer = test::patternBytes(kSize + 10, 6);
    const std::string sameSize = test::patternBytes(kSize, 7);
    auto nothing = [](auto&) {};
    const Resume cases[] = {
        {"unchanged, REST taken", nothing, nothing, original, kSize / 2, true},
        {"REST refused",
         [](test::ScriptedServerConfig& c) { c.replies["REST"] = "502 Command not implemented."; },
         nothing, original, 0, true},
        {"REST answered 554", [](test::ScriptedServerConfig& c) { c.replies["REST"] = "554 No."; },
         nothing, original, 0, true},
        // The kept half and the whole file after it would be 1.5 times the file: the kept
        // bytes go, and the file comes once more from its start.
        {"REST taken, the file sent from its start all the same",
         [](test::ScriptedServerConfig& c) { c.faults.insert(HostileFault::RestIgnored); }, nothing,
         original, 0, true},
        {"size changed", nothing,
         [&](test::ScriptedFtpServer& s) { s.setFile("data.bin", longer, "20240101000000"); },
         longer, 0, false},
        {"same size, modified later", nothing,
         [&](test::ScriptedFtpServer& s) { s.setFile("data.bin", sameSize, "20250607080910"); },
         sameSize, 0, false},
    };
    for (const Resume& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScriptedServerConfig config;
        config.faults = {HostileFault::DropMidTransfer};
        config.faultyTransfers = 1;
        config.mdtmAndRest = true;
        config.files = {{"data.bin", original}};
        c.configure(config);
        test::ScriptedFtpServer server(config);
        test::TempDir dir;
        FtpClient client(ftp_session::FtpTimeouts{5000ms, 5000ms, 5000ms, 5000ms});
        ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
        const fs::path target = dir.path() / "data.bin";

        std::uint64_t continuedFrom = 99;
        EXPECT_FALSE(client.downloadFile("/data.bin", target.string(), nullptr, &continuedFrom));
        EXPECT_EQ(continuedFrom, 0u);
        EXPECT_FALSE(fs::exists(target));
        const NoNames kept = tempFilesIn(dir.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(fs::file_size(dir.path() / kept[0]), kSize / 2);
        EXPECT_EQ(test::readFile(dir.path() / kept[0]), original.substr(0, kSize / 2));

        c.between(server);
        ASSERT_TRUE(client.downloadFile("/data.bin", target.string(), nullptr, &continuedFrom))
            << client.lastError().message;
        EXPECT_EQ(continuedFrom, c.continuedFrom);
        EXPECT_TRUE(test::readFile(target) == c.expected) << "not byte for byte";
        EXPECT_EQ(count(server.commands(), "REST " + std::to_string(kSize / 2)),
                  c.restSent ? 1 : 0);
        // The partial file went with the success, or was given up for the new version.
        EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
    }
}

// A server that tells sizes but no modification times cannot show that its file was replaced
// by another of the same size: nothing of a download cut short is kept to be continued, and the
// next download takes the file whole, never half the old file and half the new.
TEST(ResumedDownloads, ASizeAloneIsNoProofOfTheSameFile) {
    const std::string original = test::patternBytes(kSize, 5);
    const std::string replaced = test::patternBytes(kSize, 7);
    test::ScriptedServerConfig config;
    config.faults = {HostileFault::DropMidTransfer, HostileFault::NoModificationTime};
    config.faultyTransfers = 1;
    config.mdtmAndRest = true;  // REST STREAM is offered, MDTM is not
    config.files = {{"data.bin", original}};
    test::ScriptedFtpServer server(config);
    test::TempDir dir;
    FtpClient client(ftp_session::FtpTimeouts{5000ms, 5000ms, 5000ms, 5000ms});
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
    const fs::path target = dir.path() / "data.bin";

    EXPECT_FALSE(client.downloadFile("/data.bin", target.string()));
    EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
    server.setFile("data.bin", replaced, "20240101000000");
    std::uint64_t continuedFrom = 99;
    ASSERT_TRUE(client.downloadFile("/data.bin", target.string(), nullptr, &continuedFrom))
        << client.lastError().message;
    EXPECT_EQ(continuedFrom, 0u);
    EXPECT_TRUE(test::readFile(target) == replaced) << "not the new file byte for byte";
    EXPECT_EQ(count(server.verbs(), "REST"), 0);
    EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
}

// A download after another on the same connection asks the file's stamp together with the
// file, in one round trip. Cut short halfway, it still keeps its bytes under the stamp's name,
// and the next download continues after them.
TEST(ResumedDownloads, AStampAskedWithTheFileStillNamesThePartialFile) {
    const std::string content = test::patternBytes(kSize, 9);
    test::ScriptedServerConfig config;
    config.mdtmAndRest = true;
    config.files = {{"first.bin", "first"}, {"data.bin", content}};
    config.holdVerb = "RETR";
    config.holdOccurrence = 2;
    config.holdMidTransfer = true;
    test::ScriptedFtpServer server(config);
    test::TempDir dir;
    FtpClient client(ftp_session::FtpTimeouts{5000ms, 5000ms, 5000ms, 5000ms});
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
    ASSERT_TRUE(client.downloadFile("/first.bin", (dir.path() / "first.bin").string()));
    const fs::path target = dir.path() / "data.bin";
    // Cut once the first half has arrived (bounded, for a broken build).
    std::atomic<std::uint64_t> received{0};
    std::thread cutter([&] {
        for (int i = 0; i < 1000 && received.load() < kSize / 2; ++i) {
            std::this_thread::sleep_for(10ms);
        }
        test_support::cutConnectionsTo(server.port());
    });
    EXPECT_FALSE(client.downloadFile("/data.bin", target.string(), &received));
    cutter.join();
    server.release();
    const NoNames kept = tempFilesIn(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    const std::string keptBytes = test::readFile(dir.path() / kept[0]);
    EXPECT_TRUE(keptBytes == content.substr(0, kSize / 2));
    // SIZE, MDTM, PORT and RETR arrived before the server had answered any of them.
    const std::vector<test::CommandArrival> arrivals = server.arrivals();
    const auto size = std::find_if(arrivals.begin(), arrivals.end(),
                                   [](const auto& a) { return a.line == "SIZE /data.bin"; });
    ASSERT_LE(size + 4, arrivals.end());
    EXPECT_EQ((size + 3)->line, "RETR /data.bin");
    EXPECT_EQ(test::roundTripsOf({size, size + 4}), 1u);

    std::uint64_t continuedFrom = 0;
    ASSERT_TRUE(client.downloadFile("/data.bin", target.string(), nullptr, &continuedFrom))
        << client.lastError().message;
    EXPECT_EQ(continuedFrom, kSize / 2);
    EXPECT_TRUE(test::readFile(target) == content);
    EXPECT_EQ(count(server.commands(), "REST " + std::to_string(kSize / 2)), 1);
    EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
}

// A partial file that already holds every byte (the program was ended just before its
// rename) is put in place without fetching it again.
TEST(ResumedDownloads, AWholePartialFileIsPutInPlaceWithoutATransfer) {
    test::ScriptedFtpServer server(holdingDataHalfway());
    test::TempDir dir;
    const fs::path target = dir.path() / "data.bin";
    {
        FtpClient client;
        ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
        std::thread first([&] { client.downloadFile("/data.bin", target.string()); });
        ASSERT_TRUE(server.waitUntilHeld(10s));
        client.disconnect();
        first.join();
    }
    server.release();
    const NoNames kept = tempFilesIn(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    test::writeFile(dir.path() / kept[0], test::patternBytes(kSize, 5));  // as if all came

    FtpClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
    std::uint64_t continuedFrom = 0;
    ASSERT_TRUE(client.downloadFile("/data.bin", target.string(), nullptr, &continuedFrom));
    EXPECT_EQ(continuedFrom, kSize);
    EXPECT_TRUE(test::readFile(target) == test::patternBytes(kSize, 5));
    EXPECT_EQ(count(server.verbs(), "RETR"), 1);  // the held one only
    EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
}

// While one download writes the partial file, a second one to the same path takes a file of
// its own: the two never write into one file, and each ends whole.
TEST(ResumedDownloads, TwoDownloadsToOnePathNeverShareThePartialFile) {
    test::ScriptedFtpServer server(holdingDataHalfway());
    test::TempDir dir;
    const fs::path target = dir.path() / "data.bin";
    FtpClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
    bool firstOk = false;
    std::thread first([&] { firstOk = client.downloadFile("/data.bin", target.string()); });
    ASSERT_TRUE(server.waitUntilHeld(10s));
    ASSERT_EQ(tempFilesIn(dir.path()).size(), 1u);

    EXPECT_TRUE(client.downloadFile("/data.bin", target.string())) << client.lastError().message;
    EXPECT_EQ(tempFilesIn(dir.path()).size(), 1u);  // the held one's file, untouched
    EXPECT_TRUE(test::readFile(target) == test::patternBytes(kSize, 5));
    server.release();
    first.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(test::readFile(target) == test::patternBytes(kSize, 5));
    EXPECT_EQ(count(server.verbs(), "REST"), 0);
    EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
}

// A link planted at the name of the partial file is neither followed nor removed: the
// download takes a file of its own, and the file the link points at keeps its content.
TEST(ResumedDownloads, ALinkAtThePartialFilesNameIsNotWrittenThrough) {
    const std::string content = test::patternBytes(kSize, 5);
    test::ScriptedServerConfig config;
    config.mdtmAndRest = true;
    config.files = {{"data.bin", content}};
    config.faults = {HostileFault::DropMidTransfer};
    config.faultyTransfers = 1;
    test::ScriptedFtpServer server(config);
    test::TempDir dir;
    const fs::path target = dir.path() / "data.bin";
    const fs::path victim = dir.path() / "victim.txt";
    test::writeFile(victim, "not yours");
    const std::string origin = "127.0.0.1:" + std::to_string(server.port()) + " u";
    const fs::path link = downloadTempPath(
        target.string(),
        "r" + resumeKey(origin, "/data.bin", "data.bin", {kSize, "20240101000000"}));
    FtpClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
    // The name is the one a download cut short leaves.
    EXPECT_FALSE(client.downloadFile("/data.bin", target.string()));
    ASSERT_EQ(tempFilesIn(dir.path()), NoNames{link.filename().string()});
    fs::remove(link);
    fs::create_symlink(victim, link);

    ASSERT_TRUE(client.downloadFile("/data.bin", target.string())) << client.lastError().message;
    EXPECT_TRUE(test::readFile(target) == content);
    EXPECT_EQ(test::readFile(victim), "not yours");
    EXPECT_TRUE(fs::is_symlink(link));
}

// The clean-up at start takes only files no download holds: a partial file being written,
// however old its last write, stays; one given up goes once it is old enough.
TEST(AbandonedDownloads, OnlyOldFilesNoDownloadHoldsGo) {
    test::TempDir dir;
    const auto now = std::chrono::system_clock::now();
    const std::string finalPath = (dir.path() / "a.bin").string();
    {
        DownloadTempFile held(finalPath, "0123456789abcdef");
        ASSERT_TRUE(held.isOpen() && held.resumable());
        ASSERT_EQ(::write(held.fd(), "abc", 3), 3);
        EXPECT_EQ(removeAbandonedDownloads(dir.str(), now + 24h * 30, kAbandonedDownloadAge), 0);
        EXPECT_EQ(tempFilesIn(dir.path()).size(), 1u);
    }
    EXPECT_EQ(tempFilesIn(dir.path()).size(), 1u);  // kept with its bytes
    EXPECT_EQ(removeAbandonedDownloads(dir.str(), now, kAbandonedDownloadAge), 0);
    EXPECT_EQ(removeAbandonedDownloads(dir.str(), now + 24h * 30, kAbandonedDownloadAge), 1);
    EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
}

// The end of the process removes the one-off files of downloads under way, never a partial
// file that can be continued; that one can still be put in place.
TEST(AbandonedDownloads, TheEndOfTheProcessKeepsResumableFiles) {
    test::TempDir dir;
    DownloadTempFile oneOff((dir.path() / "a.bin").string());
    DownloadTempFile resumable((dir.path() / "b.bin").string(), "0123456789abcdef");
    ASSERT_TRUE(oneOff.isOpen() && !oneOff.resumable());
    ASSERT_TRUE(resumable.isOpen() && resumable.resumable());
    ASSERT_EQ(::write(resumable.fd(), "abc", 3), 3);
    removeUnfinishedDownloads();
    EXPECT_EQ(tempFilesIn(dir.path()).size(), 1u);
    EXPECT_TRUE(resumable.commit()) << resumable.error();
    EXPECT_EQ(test::readFile(dir.path() / "b.bin"), "abc");
    EXPECT_FALSE(oneOff.commit());
}

// Real servers continue with REST too: a download stopped at about a quarter (the client
// disconnects, as when the user closes the program) is continued by the next one.
class RealServerResume : public testing::TestWithParam<test::ServerMake> {};

TEST_P(RealServerResume, AStoppedDownloadContinuesByteForByte) {
    if (const std::string why = test::serverMakeUnavailable(GetParam()); !why.empty()) {
        GTEST_SKIP() << why;
    }
    test::TempDir root("lumaro-resume-root");
    test::TempDir work("lumaro-resume-work");
    test::TempDir local("lumaro-resume-local");
    test::ServerOptions options;
    options.maxBytesPerSecond = 1024 * 1024;
    std::string error;
    auto server = test::FtpServerProcess::start(GetParam(), root.str(), work.str(), options, error);
    ASSERT_TRUE(server) << error;
    const std::string content = test::patternBytes(3 * 1024 * 1024 + 17, 9);
    ASSERT_TRUE(test::writeFile(fs::path(server->writableArea()) / "big.bin", content));
    ::chmod((server->writableArea() + "/big.bin").c_str(), 0644);
    const std::string remote = server->remoteArea() + "/big.bin";
    const fs::path target = local.path() / "big.bin";

    FtpClient client;
    client.setPassive(true);
    ASSERT_TRUE(client.connect("127.0.0.1", server->user(), server->password(), server->port()));
    std::atomic<std::uint64_t> received{0};
    std::thread first([&] { client.downloadFile(remote, target.string(), &received); });
    while (received.load() < content.size() / 4) {
        std::this_thread::sleep_for(1ms);
    }
    client.disconnect();
    first.join();
    ASSERT_FALSE(fs::exists(target)) << "the download ended before it was stopped";
    const NoNames kept = tempFilesIn(local.path());
    ASSERT_EQ(kept.size(), 1u) << client.lastError().message;
    const std::uint64_t keptBytes = fs::file_size(local.path() / kept[0]);
    ASSERT_GT(keptBytes, 0u);
    ASSERT_LT(keptBytes, content.size());

    ASSERT_TRUE(client.connect("127.0.0.1", server->user(), server->password(), server->port()));
    std::uint64_t continuedFrom = 0;
    ASSERT_TRUE(client.downloadFile(remote, target.string(), nullptr, &continuedFrom))
        << client.lastError().message;
    EXPECT_EQ(continuedFrom, keptBytes);
    EXPECT_TRUE(test::readFile(target) == content) << "not byte for byte";
    EXPECT_EQ(tempFilesIn(local.path()), NoNames{});
}

INSTANTIATE_TEST_SUITE_P(Servers, RealServerResume,
                         testing::Values(test::ServerMake::Pyftpdlib, test::ServerMake::Vsftpd,
                                         test::ServerMake::PureFtpd, test::ServerMake::Proftpd),
                         [](const auto& info) { return test::serverMakeName(info.param); });

}  // namespace
}  // namespace lumaro::ftp
