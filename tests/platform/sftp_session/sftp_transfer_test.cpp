// SftpSession's downloads and uploads against OpenSSH's sftp-server: byte for byte, continued,
// refused, aborted and cut by a dying server.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sftp_fixture.h"
#include "support/files.h"

namespace lumaro::test {
namespace {

namespace fs = std::filesystem;
using ftp_session::FtpErrorKind;

// The default flags create the file or empty an existing one, so a download starts from nothing.
int openLocal(const std::string& path, int flags = O_CREAT | O_RDWR | O_TRUNC) {
    return ::open(path.c_str(), flags, 0600);
}

// What a session did on its transport: its writes (the round trips an operation costs), the
// longest of them, and the smallest size a receive asked for.
struct TransportCounts {
    // Counted over the session's transport calls and read by the test afterwards.
    std::atomic<int> sends{0};
    std::atomic<std::size_t> largestSend{0};
    // Starts at SIZE_MAX, so the first receive always lowers it; it stays SIZE_MAX if nothing is
    // ever received.
    std::atomic<std::size_t> smallestAsked{SIZE_MAX};
};

// Wraps the session's real transport, records each send and receive size, then passes the call on
// unchanged.
class CountingTransport final : public sftp_session::SftpTransport {
public:
    CountingTransport(std::unique_ptr<SftpTransport> inner, TransportCounts& counts)
        : m_inner(std::move(inner)), m_counts(counts) {}
    bool send(std::string_view data) override {
        ++m_counts.sends;
        // Keeps the largest single send; the test bounds it to show that big writes are split.
        m_counts.largestSend = std::max(m_counts.largestSend.load(), data.size());
        return m_inner->send(data);
    }
    long receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout) override {
        // Records the buffer room the session offers, before the inner transport fills any of it.
        m_counts.smallestAsked = std::min(m_counts.smallestAsked.load(), size);
        return m_inner->receive(buffer, size, timeout);
    }
    bool isOpen() override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    std::string why() const override { return m_inner->why(); }

private:
    std::unique_ptr<SftpTransport> m_inner;
    TransportCounts& m_counts;
};

// Reads what a download writes into a pipe, so the test decides how far it can get.
class PipeReader {
public:
    // If pipe fails, both ends stay -1, and the reading thread ends at once when its read fails.
    PipeReader() {
        int ends[2];
        if (::pipe(ends) == 0) {
            m_read = ends[0];
            m_write = ends[1];
        }
        // Reads until every write end is closed, adding each piece to m_total and waking waitFor.
        m_thread = std::thread([this] {
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(m_read, buffer, sizeof buffer)) > 0) {
                std::lock_guard lock(m_mutex);
                m_total += static_cast<std::uint64_t>(n);
                m_changed.notify_all();
            }
        });
    }
    // The write end must close before the join. The reader's read returns 0 only when no write end
    // is open, so otherwise the join would hang.
    ~PipeReader() {
        closeWriteEnd();
        m_thread.join();
        ::close(m_read);
    }
    int writeEnd() const { return m_write; }
    // Blocks until at least bytes have passed through the pipe in total.
    void waitFor(std::uint64_t bytes) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_total >= bytes; });
    }
    void closeWriteEnd() {
        if (m_write >= 0) {
            ::close(m_write);
            m_write = -1;
        }
    }
    std::uint64_t total() {
        std::lock_guard lock(m_mutex);
        return m_total;
    }

private:
    int m_read = -1;
    int m_write = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint64_t m_total = 0;
    std::thread m_thread;
};

class SftpTransferTest : public SftpFixture {
protected:
    // A session connected to a server of the root through a transport that counts.
    std::unique_ptr<sftp_session::SftpSession> countedSession() {
        // Unlike connectSession, this passes no server arguments and uses default timeouts.
        m_server = std::make_unique<SftpServerPipe>(m_root.str());
        auto session = std::make_unique<sftp_session::SftpSession>(
            ftp_session::FtpTimeouts{},
            [this](const sftp_session::SshLinkRequest& request, ftp_session::AbortSignal& abort) {
                // The server's own opener builds the link. Only its transport is swapped for the
                // counting wrapper; the rest of the result stays as it came.
                sftp_session::SshLinkResult link = m_server->opener()(request, abort);
                link.transport =
                    std::make_unique<CountingTransport>(std::move(link.transport), m_counts);
                return link;
            });
        EXPECT_TRUE(session->connect("localhost", 0, "", "")) << session->lastError().message;
        return session;
    }

    TransportCounts m_counts;
};

TEST_F(SftpTransferTest, StoresAndRetrievesByteForByte) {
    auto session = connectSession();
    TempDir local;
    // The sizes are zero, five, and 6291533 bytes; the last needs many WRITEs and READs.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{5}, std::size_t{6 * 1024 * 1024 + 77}}) {
        SCOPED_TRACE(size);
        // The size is also the pattern's seed, so each round's content differs.
        const std::string bytes = patternBytes(size, static_cast<unsigned>(size));
        ASSERT_TRUE(writeFile(local.child("up"), bytes));
        const int up = openLocal(local.child("up"), O_RDONLY);
        ASSERT_TRUE(session->store(up, "stored.bin")) << session->lastError().message;
        ::close(up);
        EXPECT_EQ(readFile(disk("stored.bin")), bytes);
        EXPECT_EQ(session->bytesTransferred(), size);

        // Starting the counter at 12345 shows that retrieve sets it to the size, rather than
        // leaving it or adding to it.
        std::atomic<std::uint64_t> received{12345};
        const int down = openLocal(local.child("down"));
        ASSERT_TRUE(session->retrieve("stored.bin", down, std::nullopt, &received))
            << session->lastError().message;
        ::close(down);
        EXPECT_EQ(readFile(local.child("down")), bytes);
        EXPECT_EQ(received.load(), size);
        EXPECT_EQ(session->bytesTransferred(), size);
    }
}

TEST_F(SftpTransferTest, ASmallStoreSendsItsWritesAndCloseTogetherAfterOpen) {
    auto session = countedSession();
    TempDir local;
    ASSERT_TRUE(writeFile(local.child("small"), "small file"));
    const int fd = openLocal(local.child("small"), O_RDONLY);
    // Counting starts here, so the sends made by connect are left out.
    const int before = m_counts.sends.load();
    ASSERT_TRUE(session->store(fd, "small.txt")) << session->lastError().message;
    ::close(fd);
    EXPECT_EQ(m_counts.sends.load() - before, 2);  // OPEN; then WRITE and CLOSE in one
    EXPECT_EQ(readFile(disk("small.txt")), "small file");
}

// libssh opens the channel's window as wide as a read asks for: small reads would hold a
// download far away to a small window's worth per round trip.
TEST_F(SftpTransferTest, EveryReceiveAsksForAWideWindow) {
    auto session = countedSession();
    // 5242883 bytes, many READs long.
    const std::string bytes = patternBytes(5 * 1024 * 1024 + 3, 7);
    ASSERT_TRUE(writeFile(disk("big.bin"), bytes));
    TempDir local;
    const int fd = openLocal(local.child("big.bin"));
    ASSERT_TRUE(session->retrieve("big.bin", fd)) << session->lastError().message;
    ::close(fd);
    EXPECT_EQ(readFile(local.child("big.bin")), bytes);
    // Every receive offered at least 2097152 bytes of room.
    EXPECT_GE(m_counts.smallestAsked.load(), std::size_t{2 * 1024 * 1024});
}

// A big store's first WRITEs leave in pieces of about a MiB, not all 64 in one piece.
TEST_F(SftpTransferTest, ABigStoreSendsItsFirstWritesInPieces) {
    auto session = countedSession();
    const std::string bytes = patternBytes(6 * 1024 * 1024 + 5, 9);
    TempDir local;
    ASSERT_TRUE(writeFile(local.child("big.bin"), bytes));
    const int fd = openLocal(local.child("big.bin"), O_RDONLY);
    ASSERT_TRUE(session->store(fd, "big.bin")) << session->lastError().message;
    ::close(fd);
    EXPECT_EQ(readFile(disk("big.bin")), bytes);
    // No single send may exceed kSendAtOnce plus one kMaxChunk plus 64 bytes.
    EXPECT_LE(m_counts.largestSend.load(),
              sftp_session::kSendAtOnce + sftp_session::kMaxChunk + 64);
}

// The READ of the file's bytes and the one that finds its end go out together.
TEST_F(SftpTransferTest, ASmallRetrieveReadsTheFileAndItsEndInOneRoundTrip) {
    auto session = countedSession();
    const std::string bytes = patternBytes(1024, 3);
    ASSERT_TRUE(writeFile(disk("small.bin"), bytes));
    TempDir local;
    const int fd = openLocal(local.child("small.bin"));
    const int before = m_counts.sends.load();
    ASSERT_TRUE(session->retrieve("small.bin", fd)) << session->lastError().message;
    ::close(fd);
    EXPECT_EQ(m_counts.sends.load() - before, 3);  // STAT and OPEN; the READs; CLOSE, not awaited
    EXPECT_EQ(readFile(local.child("small.bin")), bytes);
}

TEST_F(SftpTransferTest, RetrieveFromContinuesAndStartsOverWhenTheLocalPartIsLonger) {
    const std::string bytes = patternBytes(300000, 7);
    ASSERT_TRUE(writeFile(disk("file.bin"), bytes));
    auto session = connectSession();
    TempDir local;
    struct Case {
        std::string localPart;
        std::uint64_t offsetAfter;
    };
    for (const Case& c :
         {Case{bytes.substr(0, 100001), 100001}, Case{bytes + "longer than the file", 0}}) {
        ASSERT_TRUE(writeFile(local.child("part"), c.localPart));
        const int fd = openLocal(local.child("part"), O_RDWR);
        // The descriptor must sit at the end of the local part, where retrieveFrom's writes
        // continue.
        ASSERT_EQ(::lseek(fd, 0, SEEK_END), static_cast<off_t>(c.localPart.size()));
        // offset goes in as the local length and comes back as the place the download really
        // started.
        std::uint64_t offset = c.localPart.size();
        std::atomic<std::uint64_t> received{0};
        ASSERT_TRUE(session->retrieveFrom("file.bin", fd, offset, std::nullopt, &received))
            << session->lastError().message;
        ::close(fd);
        // This is 100001 when the part was kept, and 0 when the part was longer than the
        // 300000-byte file and the download started over.
        EXPECT_EQ(offset, c.offsetAfter);
        EXPECT_EQ(readFile(local.child("part")), bytes);
        // received counts the whole file, including the kept part.
        EXPECT_EQ(received.load(), bytes.size());
        // Only the bytes that crossed the link count: 300000 - 100001 = 199999 in the first case,
        // and all 300000 in the second.
        EXPECT_EQ(session->bytesTransferred(), bytes.size() - c.offsetAfter);
    }
}

TEST_F(SftpTransferTest, RetrieveWithStampGivesTheStampBeforeTheFile) {
    ASSERT_TRUE(writeFile(disk("f.txt"), "stamped"));
    auto session = connectSession();
    TempDir local;
    ftp_session::FileStamp seen;
    // The callback gets the stamp before any bytes come, and returns the descriptor the download
    // writes to.
    ASSERT_TRUE(session->retrieveWithStamp("f.txt", [&](const ftp_session::FileStamp& stamp) {
        seen = stamp;
        return openLocal(local.child("f"));
    })) << session->lastError().message;
    EXPECT_EQ(seen.size, 7u);
    // Only the length is checked, since the file's modified time is whatever writeFile left.
    EXPECT_EQ(seen.modified.size(), 14u);
    EXPECT_EQ(readFile(local.child("f")), "stamped");
    // No local file: nothing is read, and the session goes on.
    EXPECT_FALSE(
        session->retrieveWithStamp("f.txt", [](const ftp_session::FileStamp&) { return -1; }));
    // A -1 from the callback fails the call as LocalFile, and no bytes are read.
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::LocalFile);
    // The session is still usable after that failure.
    EXPECT_TRUE(session->deleteFile("f.txt"));
}

TEST_F(SftpTransferTest, RefusedStoresAndRetrievesFailWithTheServersWord) {
    ASSERT_TRUE(writeFile(disk("there.txt"), "x"));
    auto session = connectSession({"-R"});  // read-only: every write is refused
    TempDir local;
    ASSERT_TRUE(writeFile(local.child("up"), "data"));
    const int up = openLocal(local.child("up"), O_RDONLY);
    EXPECT_FALSE(session->store(up, "new.txt"));
    ::close(up);
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::CommandRefused);
    // The message is the server's own text.
    EXPECT_EQ(session->lastError().message, "Permission denied");
    EXPECT_FALSE(fs::exists(disk("new.txt")));

    const int down = openLocal(local.child("down"));
    EXPECT_FALSE(session->retrieve("missing.txt", down));
    ::close(down);
    EXPECT_EQ(session->lastError().kind, FtpErrorKind::CommandRefused);
    EXPECT_EQ(session->lastError().message, "No such file");
    EXPECT_TRUE(session->isOpen());
}

// The download writes into a pipe the test reads: once some bytes came, the transfer is
// stopped from this thread (abort) or by the server's death.
TEST_F(SftpTransferTest, ABigDownloadEndsAtOnceOnAbortOrWhenTheServerDies) {
    // 536870912 bytes, far more than can arrive before the test stops the transfer.
    constexpr std::uint64_t kSize = std::uint64_t{512} << 20;
    makeFile(disk("big.bin"), kSize, true);
    for (const bool killServer : {false, true}) {
        SCOPED_TRACE(killServer ? "server killed" : "aborted");
        auto session = connectSession();
        PipeReader pipe;
        std::atomic<std::uint64_t> received{0};
        bool ok = true;
        std::thread download(
            [&] { ok = session->retrieve("big.bin", pipe.writeEnd(), std::nullopt, &received); });
        // Waiting for 4194304 bytes makes sure the transfer is under way before it is stopped.
        pipe.waitFor(4 << 20);
        if (killServer) {
            m_server->killServers();
        } else {
            session->abort();
        }
        download.join();
        EXPECT_FALSE(ok);
        EXPECT_EQ(session->lastError().kind,
                  killServer ? FtpErrorKind::ConnectionClosed : FtpErrorKind::Aborted);
        EXPECT_LT(received.load(), kSize);
        EXPECT_FALSE(session->isOpen());
        // After the server dies, the next command finds no connection; after an abort, it fails as
        // Aborted again.
        EXPECT_FALSE(session->deleteFile("big.bin"));
        EXPECT_EQ(session->lastError().kind,
                  killServer ? FtpErrorKind::NotConnected : FtpErrorKind::Aborted);
    }
}

}  // namespace
}  // namespace lumaro::test
