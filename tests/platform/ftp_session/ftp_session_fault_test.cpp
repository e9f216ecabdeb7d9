// The engine against servers that lie about a transfer, fall silent, never answer QUIT or
// report a transfer before its data connection: each ends in the failure it should, within
// the short timeouts passed in; a wait that only an abort could end fails the test instead
// of hanging it (see Watchdog). Time is never measured against a tight bound.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/ftp_session/ftp_session.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp_session {
namespace {

using test::HostileFault;
using test::ScriptedFtpServer;
using test::ScriptedServerConfig;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far beyond every bound in these tests: only a wait that never ends reaches it.
constexpr auto kGenerous = 10s;
constexpr std::uint64_t kFileSize = 300000;

ScriptedServerConfig serving(std::set<HostileFault> faults) {
    ScriptedServerConfig c;
    c.faults = std::move(faults);
    c.files = {{"b.bin", test::patternBytes(kFileSize, 7)}};
    return c;
}

// Timeouts of ten minutes except the one a test is about.
FtpTimeouts longExcept(std::chrono::milliseconds FtpTimeouts::*which,
                       std::chrono::milliseconds value) {
    FtpTimeouts t{600000ms, 600000ms, 600000ms, 600000ms};
    t.*which = value;
    return t;
}

// Aborts the session when an operation still runs after `limit`, so that a wait which
// would never end fails the test (with Aborted) rather than hanging it.
class Watchdog {
public:
    Watchdog(FtpSession& session, std::chrono::milliseconds limit)
        : m_thread([this, &session, limit] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_stopped; })) {
                  session.abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopped = false;
    std::thread m_thread;
};

std::chrono::nanoseconds threadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Retrieves into a fresh file of `dir`; returns the result and leaves the file's bytes.
bool retrieveInto(FtpSession& session, const test::TempDir& dir, const std::string& path,
                  std::optional<std::uint64_t> knownSize = std::nullopt) {
    FILE* file = std::fopen((dir.path() / "out").c_str(), "wb");
    const bool ok = file && session.retrieve(path, fileno(file), knownSize);
    if (file) {
        std::fclose(file);
    }
    return ok;
}

std::size_t countOf(const std::vector<std::string>& verbs, const char* verb) {
    return static_cast<std::size_t>(std::count(verbs.begin(), verbs.end(), verb));
}

TEST(FtpTimeoutsDefaults, NoSilenceLastsLongerThanTwentySeconds) {
    const FtpTimeouts defaults;
    for (auto timeout :
         {defaults.connect, defaults.reply, defaults.dataConnect, defaults.transfer}) {
        EXPECT_GT(timeout, 0ms);
        EXPECT_LE(timeout, 20s);
    }
    EXPECT_LE(kQuitReplyWait, 1s);
}

// A download that ends short fails even when the server says 226, as long as some size is
// known: from the 150 reply, from the caller, or from SIZE. Only when nothing tells the
// size does the server's 226 decide.
TEST(ShortDownloads, FailWheneverTheSizeIsKnown) {
    using F = HostileFault;
    struct Case {
        const char* what;
        std::set<HostileFault> faults;
        std::optional<std::uint64_t> knownSize;
        bool ok;
        bool asksSize;
    };
    const Case cases[] = {
        {"size in the 150 reply", {F::ShortTransferAcked}, std::nullopt, false, true},
        {"size from SIZE only",
         {F::ShortTransferAcked, F::NoSizeAnnounced},
         std::nullopt,
         false,
         true},
        {"size from the caller",
         {F::ShortTransferAcked, F::NoSizeAnnounced, F::NoSizeCommand},
         kFileSize,
         false,
         false},
        {"the caller's size saves the SIZE command", {F::NoSizeAnnounced}, kFileSize, true, false},
        {"whole file, size from SIZE", {F::NoSizeAnnounced}, std::nullopt, true, true},
        {"whole file, no size anywhere",
         {F::NoSizeAnnounced, F::NoSizeCommand},
         std::nullopt,
         true,
         false},
        {"nothing tells the size: the 226 decides",
         {F::ShortTransferAcked, F::NoSizeAnnounced, F::NoSizeCommand},
         std::nullopt,
         true,
         false},
    };
    for (bool passive : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (passive ? ", passive" : ", active"));
            ScriptedFtpServer server(serving(c.faults));
            FtpSession session(longExcept(&FtpTimeouts::reply, 5000ms));
            session.setPassiveOnly(passive);
            ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
            test::TempDir dir;
            EXPECT_EQ(retrieveInto(session, dir, "b.bin", c.knownSize), c.ok)
                << session.lastError().message;
            if (!c.ok) {
                EXPECT_EQ(session.lastError().kind, FtpErrorKind::TransferIncomplete);
                EXPECT_EQ(session.bytesTransferred(), kFileSize / 2);
                EXPECT_TRUE(session.isOpen());  // the conversation stays in step
                EXPECT_EQ(session.printDirectory(), "/");
            }
            EXPECT_EQ(countOf(server.verbs(), "SIZE"), c.asksSize ? 1u : 0u);
        }
    }
}

// A continued download whose server takes REST and then sends the whole file would end as
// the kept half followed by the whole file. Longer than the file (its size from SIZE, or as
// the 150 reply announced it), it is emptied and fetched once more from the start.
TEST(ContinuedDownloads, LongerThanTheFileTheyAreFetchedAgainFromTheStart) {
    using F = HostileFault;
    struct Case {
        const char* what;
        std::set<HostileFault> faults;
        std::uint64_t offsetAfter;  // where the file was continued in the end
        std::size_t retrieves;
    };
    const Case cases[] = {
        {"REST kept", {}, kFileSize / 2, 1},
        {"size from SIZE", {F::RestIgnored, F::NoSizeAnnounced}, 0, 2},
        {"size from the 150 reply only", {F::RestIgnored, F::NoSizeCommand}, 0, 2},
    };
    const std::string content = test::patternBytes(kFileSize, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServerConfig config = serving(c.faults);
        config.mdtmAndRest = true;
        ScriptedFtpServer server(config);
        FtpSession session(longExcept(&FtpTimeouts::reply, 5000ms));
        ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
        test::TempDir dir;
        const std::string path = (dir.path() / "out").string();
        ASSERT_TRUE(test::writeFile(path, content.substr(0, kFileSize / 2)));
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        std::uint64_t offset = kFileSize / 2;
        EXPECT_TRUE(session.retrieveFrom("b.bin", fd, offset)) << session.lastError().message;
        ::close(fd);
        EXPECT_EQ(offset, c.offsetAfter);
        EXPECT_TRUE(test::readFile(path) == content) << "not byte for byte";
        EXPECT_EQ(countOf(server.verbs(), "RETR"), c.retrieves);
        EXPECT_EQ(countOf(server.verbs(), "REST"), 1u);  // the fetch again starts at 0
    }
}

TEST(Silence, AGreetingThatNeverComesTimesOut) {
    ScriptedFtpServer server(serving({HostileFault::NoGreeting}));
    FtpSession session(longExcept(&FtpTimeouts::reply, 300ms));
    Watchdog watchdog(session, kGenerous);
    EXPECT_FALSE(session.connect("127.0.0.1", server.port(), "u", "p"));
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::Timeout) << session.lastError().message;
    EXPECT_FALSE(session.isOpen());
    EXPECT_TRUE(server.waitForEndedSessions(1, kGenerous));  // we hung up
}

// The server sends half the file and falls silent with both connections open: the transfer
// timeout ends it, counted from the last byte.
TEST(Silence, AStallInTheMiddleOfARetrieveTimesOut) {
    for (bool passive : {false, true}) {
        ScriptedFtpServer server(serving({HostileFault::StallMidTransfer}));
        FtpSession session(longExcept(&FtpTimeouts::transfer, 300ms));
        session.setPassiveOnly(passive);
        ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
        Watchdog watchdog(session, kGenerous);
        test::TempDir dir;
        EXPECT_FALSE(retrieveInto(session, dir, "b.bin")) << passive;
        EXPECT_EQ(session.lastError().kind, FtpErrorKind::Timeout) << session.lastError().message;
        EXPECT_EQ(session.bytesTransferred(), kFileSize / 2);
        EXPECT_FALSE(session.isOpen());
        EXPECT_TRUE(server.waitForEndedSessions(1, kGenerous));
    }
}

// close() says QUIT and returns without waiting for the answer, even when the reply timeout
// is ten minutes; the connection goes kQuitReplyWait later at most, and the reason of an
// earlier failure is kept.
TEST(Disconnect, AnUnansweredQuitHoldsNothingUp) {
    ScriptedFtpServer server(serving({HostileFault::QuitUnanswered}));
    FtpSession session(longExcept(&FtpTimeouts::connect, 5000ms));
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
    EXPECT_FALSE(session.deleteFile("missing.txt"));
    const Clock::time_point start = Clock::now();
    session.close();
    EXPECT_LT(Clock::now() - start, kGenerous);
    EXPECT_FALSE(session.isOpen());
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::CommandRefused);
    ASSERT_TRUE(server.waitForStalls(1, kGenerous));  // the server has read QUIT
    EXPECT_EQ(server.verbs().back(), "QUIT");
    EXPECT_TRUE(server.waitForEndedSessions(1, kQuitReplyWait + kGenerous));
}

// In active mode the server reports the transfer done (150 and 226) without ever
// connecting, then closes the control connection, chatters on it, or stays quiet. The wait
// for the data connection ends at its one deadline, however the control connection
// behaves, and never spins: it costs next to no processor time.
TEST(ActiveMode, AFinalReplyBeforeTheDataConnectionFailsWithoutSpinning) {
    using F = HostileFault;
    const std::set<HostileFault> variants[] = {
        {F::FinalBeforeDataConnection},
        {F::FinalBeforeDataConnection, F::CloseAfterFinal},
        {F::FinalBeforeDataConnection, F::ChatterAfterFinal},
    };
    const std::chrono::milliseconds dataConnect = 1000ms;
    for (const auto& faults : variants) {
        for (bool listing : {false, true}) {
            SCOPED_TRACE(std::to_string(faults.size()) + (listing ? " LIST" : " RETR"));
            ScriptedFtpServer server(serving(faults));
            FtpSession session(longExcept(&FtpTimeouts::dataConnect, dataConnect));
            ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
            Watchdog watchdog(session, kGenerous);
            test::TempDir dir;
            std::vector<RemoteEntry> entries;
            const auto cpuBefore = threadCpuTime();
            EXPECT_FALSE(listing ? session.list("", entries) : retrieveInto(session, dir, "b.bin"));
            EXPECT_LT(threadCpuTime() - cpuBefore, dataConnect / 4);
            EXPECT_EQ(session.lastError().kind, FtpErrorKind::Timeout)
                << session.lastError().message;
            EXPECT_FALSE(session.isOpen());  // nothing the server says can be trusted now
        }
    }
}

// A pipe whose writing end blocks once it is full, and it is full from the start.
struct FullPipe {
    int fds[2] = {-1, -1};
    FullPipe() {
        if (::pipe2(fds, O_NONBLOCK) != 0) {
            return;
        }
        const std::string filler(4096, 'x');
        while (::write(fds[1], filler.data(), filler.size()) > 0) {
        }
        ::fcntl(fds[1], F_SETFL, 0);  // blocking from now on
    }
    ~FullPipe() {
        closeReadingEnd();
        ::close(fds[1]);
    }
    // Ends a write that blocks on the pipe (with EPIPE).
    void closeReadingEnd() {
        if (fds[0] >= 0) {
            ::close(fds[0]);
            fds[0] = -1;
        }
    }
};

// Where a thread of this process sleeps in the kernel ("anon_pipe_write"), as /proc tells;
// "0" while it runs, or always when the kernel does not say.
std::string sleepingIn(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/wchan");
    std::string where;
    std::getline(in, where);
    return where;
}

// Waits until `thread` sleeps in a kernel function whose name holds `where`, at most `limit`.
bool waitUntilSleepingIn(pid_t thread, const std::string& where, Clock::duration limit) {
    for (const auto end = Clock::now() + limit; Clock::now() < end;) {
        if (sleepingIn(thread).find(where) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// True when the kernel tells where a sleeping thread sleeps (asked of one that waits here).
bool kernelTellsWhereThreadsSleep() {
    std::atomic<pid_t> id{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread sleeper([&] {
        id = ::gettid();
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return done; });
    });
    while (id == 0) {
        std::this_thread::yield();
    }
    std::string where;
    for (const auto end = Clock::now() + kGenerous; Clock::now() < end && where.empty();) {
        where = sleepingIn(id) == "0" ? "" : sleepingIn(id);
        std::this_thread::sleep_for(1ms);
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_all();
    sleeper.join();
    return !where.empty();
}

// abort() shuts the sockets down itself: the server sees both connections go at once, even
// while the session's own thread is stuck elsewhere, here writing into a full pipe.
TEST(Abort, TheServerSeesTheConnectionsGoAtOnce) {
    if (!kernelTellsWhereThreadsSleep()) {
        GTEST_SKIP() << "this kernel does not tell where a thread sleeps";
    }
    std::signal(SIGPIPE, SIG_IGN);  // the stuck write ends with EPIPE, not the test
    ScriptedFtpServer server(serving({HostileFault::StallMidTransfer}));
    FtpSession session(longExcept(&FtpTimeouts::connect, 5000ms));
    ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
    FullPipe pipe;
    std::atomic<pid_t> workerId{0};
    bool ok = true;
    std::thread worker([&] {
        workerId = ::gettid();
        ok = session.retrieve("b.bin", pipe.fds[1]);
    });
    const bool stalled = server.waitForStalls(1, kGenerous);
    while (workerId == 0) {
        std::this_thread::yield();
    }
    // Only once the worker is stuck in the pipe does the abort show what it does itself.
    const bool stuck = waitUntilSleepingIn(workerId, "pipe_write", kGenerous);
    session.abort();
    const bool sawTheEnd = server.waitForEndedSessions(1, kGenerous);
    pipe.closeReadingEnd();
    worker.join();
    EXPECT_TRUE(stalled);
    EXPECT_TRUE(stuck);
    EXPECT_TRUE(sawTheEnd);
    EXPECT_FALSE(ok);
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::Aborted);
}

// A listing is bounded in entries and bytes; past a bound it fails, its entries are dropped,
// and the session stays usable. Within the bounds the whole listing arrives.
TEST(Listing, BoundsOnEntriesAndBytes) {
    struct Case {
        ListingLimits limits;
        bool ok;
    };
    const Case cases[] = {
        {{3000, 1 << 30}, true},       // exactly the entries there are
        {{2999, 1 << 30}, false},      // one entry too many
        {{5'000'000, 20'000}, false},  // far fewer bytes than the listing
        {{5'000'000, 1 << 30}, true},  // the defaults' entry bound
    };
    for (bool mlsd : {false, true}) {
        ScriptedServerConfig config;
        config.mlsd = mlsd;
        for (int i = 0; i < 3000; ++i) {
            config.files["/many/file-" + std::to_string(i) + ".dat"] = "x";
        }
        ScriptedFtpServer server(config);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.limits.entries) + " entries, " +
                         std::to_string(c.limits.bytes) + (mlsd ? " bytes, MLSD" : " bytes, LIST"));
            FtpSession session(longExcept(&FtpTimeouts::reply, 5000ms));
            session.setListingLimits(c.limits);
            ASSERT_TRUE(session.connect("127.0.0.1", server.port(), "u", "p"));
            std::vector<RemoteEntry> entries{{"kept", 1, false}};
            EXPECT_EQ(session.list("/many", entries), c.ok) << session.lastError().message;
            EXPECT_EQ(entries.size(), c.ok ? 3001u : 1u);
            if (!c.ok) {
                EXPECT_EQ(session.lastError().kind, FtpErrorKind::ListingTooLarge);
            }
            EXPECT_EQ(session.printDirectory(), "/");
        }
    }
}

TEST(Connect, HostNamesAreLookedUpAndUnknownOnesFail) {
    ScriptedFtpServer server(serving({}));
    FtpSession session(longExcept(&FtpTimeouts::connect, 5000ms));
    EXPECT_TRUE(session.connect("localhost", server.port(), "u", "p"))
        << session.lastError().message;
    EXPECT_FALSE(session.connect("no-such-host.invalid", server.port(), "u", "p"));
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::ConnectFailed);
}

}  // namespace
}  // namespace lumaro::ftp_session
