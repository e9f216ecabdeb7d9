// Downloads write a temporary file of their own: two downloads to one local path never mix
// their bytes, a link planted at a temporary name is never written through, and nothing
// temporary is left behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "ftp/download_temp_file.h"
#include "ftp/download_temp_path.h"
#include "ftp/ftp_client.h"
#include "ftp/ftp_client_test_support.h"
#include "support/ftp_server_process.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test_support::tempFilesIn;
using NoNames = std::vector<std::string>;

class Downloads : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        m_server = test::FtpServerProcess::startPyftpdlib(m_root.str(), m_work.str(), {}, error);
        ASSERT_TRUE(m_server) << error;
        m_client.setPassive(true);
        ASSERT_TRUE(m_client.connect("127.0.0.1", m_server->user(), m_server->password(),
                                     m_server->port()));
    }

    TempDir m_root{"lumaro-ftp-root"};
    TempDir m_work{"lumaro-ftp-work"};
    std::unique_ptr<test::FtpServerProcess> m_server;
    FtpClient m_client;
};

// Two threads download two different files to one path at once. Sharing one temporary file,
// the second would cut and overwrite the first's bytes and the mix would be reported as a
// success; each writing its own, the path ends as one of the two whole files.
TEST_F(Downloads, TwoDownloadsToOnePathLeaveOneWholeFile) {
    const std::string large = test::patternBytes(3 * 1024 * 1024 + 5, 1);
    const std::string small = test::patternBytes(2 * 1024 * 1024 + 9, 2);
    test::writeFile(m_root.path() / "large.bin", large);
    test::writeFile(m_root.path() / "small.bin", small);
    const fs::path target = m_work.path() / "target.bin";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::latch start(2);
        bool gotLarge = false, gotSmall = false;
        std::thread first([&] {
            start.arrive_and_wait();
            gotLarge = m_client.downloadFile("/large.bin", target.string());
        });
        std::thread second([&] {
            start.arrive_and_wait();
            gotSmall = m_client.downloadFile("/small.bin", target.string());
        });
        first.join();
        second.join();
        EXPECT_TRUE(gotLarge && gotSmall);
        const std::string result = test::readFile(target);
        EXPECT_TRUE(result == large || result == small)
            << "a file of " << result.size() << " bytes that is neither download";
        EXPECT_EQ(tempFilesIn(m_work.path()), NoNames{});
    }
}

// A link at the name a download once wrote to, pointing at another file: the download
// neither follows nor removes it, and the file it points at keeps its content, whether the
// download succeeds or fails.
TEST_F(Downloads, LinkAtTheTemporaryNameIsNotWrittenThrough) {
    test::writeFile(m_root.path() / "remote.txt", "from the server");
    const fs::path victim = m_work.path() / "victim.txt";
    test::writeFile(victim, "not yours");
    const fs::path target = m_work.path() / "target.txt";
    const fs::path link = downloadTempStem(target.string());
    fs::create_symlink(victim, link);

    ASSERT_TRUE(m_client.downloadFile("/remote.txt", target.string()))
        << m_client.lastError().message;
    EXPECT_EQ(test::readFile(target), "from the server");
    EXPECT_FALSE(m_client.downloadFile("/absent.txt", target.string()));
    EXPECT_EQ(test::readFile(target), "from the server");

    EXPECT_EQ(test::readFile(victim), "not yours");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(tempFilesIn(m_work.path()), NoNames{});
}

// Nothing temporary is left after a success, a failure on the server's side, or a failure to
// write the local file.
TEST_F(Downloads, NoTemporaryFileIsLeftBehind) {
    test::writeFile(m_root.path() / "a.txt", "a");
    struct Case {
        const char* what;
        std::string remote;
        fs::path local;
        bool succeeds;
    };
    const Case cases[] = {
        {"success", "/a.txt", m_work.path() / "a.txt", true},
        {"remote file absent", "/absent.txt", m_work.path() / "absent.txt", false},
        {"local directory absent", "/a.txt", m_work.path() / "no dir" / "a.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_client.downloadFile(c.remote, c.local.string()), c.succeeds);
        EXPECT_EQ(fs::exists(c.local), c.succeeds);
        EXPECT_EQ(tempFilesIn(m_work.path()), NoNames{});
    }
}

// The process ends without waiting for its downloads: their temporary files are removed
// there, and a download caught halfway can no longer put its file in place, so the local
// file of that name stays as it was. A download committed before stays whole.
TEST(UnfinishedDownloads, EndOfTheProcessRemovesTheirFilesAndTheyCannotCommit) {
    const TempDir dir("lumaro-unfinished");
    ASSERT_TRUE(test::writeFile(dir.path() / "kept.bin", "precious"));
    DownloadTempFile done(dir.child("done.bin"));
    DownloadTempFile overKept(dir.child("kept.bin"));
    DownloadTempFile fresh(dir.child("fresh.bin"));
    for (DownloadTempFile* file : {&done, &overKept, &fresh}) {
        ASSERT_TRUE(file->isOpen()) << file->error();
        ASSERT_EQ(::write(file->fd(), "new", 3), 3);
    }
    ASSERT_TRUE(done.commit()) << done.error();
    ASSERT_EQ(tempFilesIn(dir.path()).size(), 2u);

    removeUnfinishedDownloads();
    EXPECT_EQ(tempFilesIn(dir.path()), NoNames{});
    EXPECT_FALSE(overKept.commit());
    EXPECT_FALSE(fresh.commit());
    EXPECT_EQ(test::readFile(dir.path() / "kept.bin"), "precious");
    EXPECT_FALSE(fs::exists(dir.path() / "fresh.bin"));
    EXPECT_EQ(test::readFile(dir.path() / "done.bin"), "new");
}

}  // namespace
}  // namespace lumaro::ftp
