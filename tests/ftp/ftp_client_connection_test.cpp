// FtpClient's connections under stress and loss: connect racing disconnect, a worker's login
// that hangs, idle worker connections at disconnect, each thread's own last error, and the
// primary connection logging in again after the server or the network dropped it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>

#include "ftp/ftp_client.h"
#include "ftp/ftp_client_test_support.h"
#include "support/ftp_server_process.h"
#include "support/scripted_ftp_server.h"
#include "support/temp_dir.h"

namespace lumaro::ftp {
namespace {

namespace fs = std::filesystem;
using ftp_session::FtpErrorKind;
using ftp_session::FtpTimeouts;
using test::FtpServerProcess;
using test::TempDir;
using test_support::connectionsTo;
using namespace std::chrono_literals;

// Generous bounds for things that happen at once when the client works.
constexpr auto kPrompt = 30s;

std::unique_ptr<FtpServerProcess> startPyftpdlib(const TempDir& root, const TempDir& work,
                                                 test::ServerOptions options = {}) {
    std::string error;
    auto server = FtpServerProcess::startPyftpdlib(root.str(), work.str(), options, error);
    EXPECT_TRUE(server) << error;
    return server;
}

bool connectTo(FtpClient& client, const FtpServerProcess& server) {
    return client.connect("127.0.0.1", server.user(), server.password(), server.port());
}

// Waits until this process holds `count` connections to the port; false after kPrompt.
bool waitForConnections(std::uint16_t port, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + kPrompt;
    while (connectionsTo(port).size() != count) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Main and one worker thread taking turns: each waits for the step the other gives it.
class Turns {
public:
    void waitFor(int step) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_step >= step; });
    }
    void give(int step) {
        std::lock_guard lock(m_mutex);
        m_step = step;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_step = 0;
};

// isConnected() must tell whether a working primary exists, whichever of a connect and a
// disconnect on two threads comes first. One of them starts a little later in each round,
// so that over the rounds the disconnect lands before, at every stage of, and after the
// connect.
TEST(FtpClientRace, ConnectRacingDisconnectLeavesAConsistentState) {
    TempDir root, work;
    auto server = startPyftpdlib(root, work);
    ASSERT_TRUE(server);
    FtpClient client(FtpTimeouts{5000ms, 10000ms, 3000ms, 10000ms});
    constexpr int kRounds = 300;
    int connectedRounds = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds hold the disconnect back, odd rounds the connect, by 0 to 3 ms.
        const auto delay = std::chrono::microseconds((round / 2 % 50) * 60);
        const bool delayConnect = round % 2 == 1;
        std::latch start(2);
        bool connectResult = false;
        std::thread connector([&] {
            start.arrive_and_wait();
            std::this_thread::sleep_for(delayConnect ? delay : 0us);
            connectResult = connectTo(client, *server);
        });
        std::thread disconnector([&] {
            start.arrive_and_wait();
            std::this_thread::sleep_for(delayConnect ? 0us : delay);
            client.disconnect();
        });
        connector.join();
        disconnector.join();
        const bool connected = client.isConnected();
        const std::string directory = client.getCurrentDirectory();
        ASSERT_EQ(connected, !directory.empty())
            << "round " << round << ": connect gave " << connectResult << ", "
            << client.lastError().message;
        ASSERT_TRUE(!connected || connectResult) << "round " << round;
        connectedRounds += connected;
    }
    // Both orders happened; had one side always won, the race was not tried.
    EXPECT_GT(connectedRounds, 0);
    EXPECT_LT(connectedRounds, kRounds);
}

// A worker's login that the server never answers: disconnect() and the destructor end it at
// once, though the client would wait ten minutes for the greeting.
TEST(FtpClientRace, HangingWorkerLoginIsAbortedByDisconnectAndDestruction) {
    enum class End { Disconnect, Destroy };
    for (End end : {End::Disconnect, End::Destroy}) {
        SCOPED_TRACE(end == End::Disconnect ? "disconnect" : "destroy");
        test::ScriptedServerConfig config;
        config.files = {{"data.bin", "content"}};
        // It serves one client at a time: a second connection is never greeted meanwhile.
        auto server = std::make_unique<test::ScriptedFtpServer>(config);
        const std::uint16_t port = server->port();
        TempDir dir;
        auto client = std::make_unique<FtpClient>(FtpTimeouts{2000ms, 600000ms, 2000ms, 2000ms});
        ASSERT_TRUE(client->connect("127.0.0.1", "u", "p", port));
        // Queued before the worker's, this silent connection is served next once the primary
        // has gone, so the worker's is never greeted.
        test_support::RawConnection queuedFirst(port);
        ASSERT_TRUE(queuedFirst.isOpen());
        auto result = std::make_shared<std::promise<bool>>();
        std::future<bool> done = result->get_future();
        const std::string target = (dir.path() / "data.bin").string();
        std::thread worker([raw = client.get(), result, target] {
            result->set_value(raw->downloadFile("/data.bin", target));
        });
        // The worker's own connection is open and waits for its greeting.
        EXPECT_TRUE(waitForConnections(port, 3));
        if (end == End::Disconnect) {
            client->disconnect();
        } else {
            client.reset();
        }
        if (done.wait_for(kPrompt) != std::future_status::ready) {
            // Still blocked in its login: it keeps what it uses, so the failure is reported
            // rather than turned into a crash.
            worker.detach();
            server.release();
            client.release();
            FAIL() << "the worker's call is still waiting for its greeting";
        }
        EXPECT_FALSE(done.get());
        worker.join();
        EXPECT_TRUE(waitForConnections(port, 1));  // only the silent one
        EXPECT_FALSE(fs::exists(dir.path() / "data.bin"));
        // At most the bytes that came, kept to be continued.
        for (const std::string& name : test_support::tempFilesIn(dir.path())) {
            EXPECT_NE(name.find(".lumaro-part-r"), std::string::npos) << name;
            const std::string bytes = test::readFile(dir.path() / name);
            EXPECT_EQ(std::string("content").compare(0, bytes.size(), bytes), 0) << bytes;
        }
    }
}

// An idle worker connection goes with disconnect(), not when its thread ends: a server that
// counts connections per address would refuse the next login. The worker thread then logs
// in again for the new session.
TEST(FtpClientWorkers, DisconnectClosesIdleWorkerConnections) {
    TempDir root, work;
    test::ServerOptions options;
    options.maxConnectionsPerIp = 2;
    auto server = startPyftpdlib(root, work, options);
    ASSERT_TRUE(server);
    test::writeFile(root.path() / "a.bin", test::patternBytes(60000, 4));
    FtpClient client;
    client.setPassive(true);
    ASSERT_TRUE(connectTo(client, *server));
    Turns turns;
    bool first = false, second = false;
    std::size_t heldDuringSecond = 0;
    std::thread worker([&] {
        first = client.downloadFile("/a.bin", (work.path() / "1.bin").string());
        turns.give(1);
        turns.waitFor(2);
        second = client.downloadFile("/a.bin", (work.path() / "2.bin").string());
        heldDuringSecond = connectionsTo(server->port()).size();
        turns.give(3);
        turns.waitFor(4);
    });
    turns.waitFor(1);
    EXPECT_TRUE(first);
    EXPECT_EQ(connectionsTo(server->port()).size(), 2u);  // the primary and the worker's
    client.disconnect();
    // The idle worker's one goes too, the primary's once QUIT is said (closing lingers a
    // moment for the server's answer).
    EXPECT_TRUE(waitForConnections(server->port(), 0));
    ASSERT_TRUE(connectTo(client, *server)) << client.lastError().message;
    turns.give(2);
    turns.waitFor(3);
    EXPECT_TRUE(second) << "worker failed";
    EXPECT_LE(heldDuringSecond, 2u);  // never the stale one beside a new one
    EXPECT_EQ(test::readFile(work.path() / "2.bin"), test::patternBytes(60000, 4));
    turns.give(4);
    worker.join();
    EXPECT_TRUE(waitForConnections(server->port(), 1));  // the worker's closed with its thread
}

// Each thread reads the reason of its own last failure; another thread's success does not
// erase it, and a thread that never used the client sees none.
TEST(FtpClientWorkers, LastErrorBelongsToTheCallingThread) {
    TempDir root, work;
    auto server = startPyftpdlib(root, work);
    ASSERT_TRUE(server);
    FtpClient client;
    ASSERT_TRUE(connectTo(client, *server));
    Turns turns;
    FtpErrorKind afterFailure{}, afterOthersSuccess{};
    std::thread worker([&] {
        client.downloadFile("/absent.bin", (work.path() / "absent.bin").string());
        afterFailure = client.lastError().kind;
        turns.give(1);
        turns.waitFor(2);
        afterOthersSuccess = client.lastError().kind;
    });
    turns.waitFor(1);
    EXPECT_FALSE(client.getCurrentDirectory().empty());
    EXPECT_EQ(client.lastError().kind, FtpErrorKind::None);
    turns.give(2);
    worker.join();
    EXPECT_EQ(afterFailure, FtpErrorKind::CommandRefused);
    EXPECT_EQ(afterOthersSuccess, FtpErrorKind::CommandRefused);
    FtpErrorKind unused = FtpErrorKind::Aborted;
    std::thread([&] { unused = client.lastError().kind; }).join();
    EXPECT_EQ(unused, FtpErrorKind::None);
    // The main thread's own failure is its own.
    EXPECT_FALSE(client.deleteFile("/absent.bin"));
    EXPECT_EQ(client.lastError().kind, FtpErrorKind::CommandRefused);
}

// After the network drops the primary connection, the next operation logs in again with the
// same account and returns to the current directory. A connection found dead before the
// operation starts is replaced first, so every operation succeeds, a change on the server
// too (one lost halfway would not be repeated). isConnected() stays true throughout.
TEST(FtpClientLostPrimary, LogsInAgainAfterTheNetworkDroppedIt) {
    TempDir root, work;
    auto server = startPyftpdlib(root, work);
    ASSERT_TRUE(server);
    fs::create_directory(root.path() / "sub");
    test::writeFile(root.path() / "sub" / "f.txt", "f");
    FtpClient client(FtpTimeouts{5000ms, 10000ms, 3000ms, 10000ms});
    client.setPassive(true);
    ASSERT_TRUE(connectTo(client, *server));
    ASSERT_TRUE(client.setCurrentDirectory("/sub"));

    struct Case {
        const char* what;
        std::function<bool()> operation;
        bool succeeds;  // on the new connection, or fails without being repeated
    };
    std::vector<std::string> names;
    const Case cases[] = {
        {"current directory", [&] { return client.getCurrentDirectory() == "/sub"; }, true},
        {"relative listing", [&] { return client.listDirectory("*.*", names) == 1; }, true},
        {"change directory", [&] { return client.setCurrentDirectory("/sub"); }, true},
        {"create directory", [&] { return client.createDirectory("/made"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(test_support::cutConnectionsTo(server->port()), 1);
        EXPECT_EQ(c.operation(), c.succeeds) << client.lastError().message;
        EXPECT_TRUE(client.isConnected());
        EXPECT_EQ(client.getCurrentDirectory(), "/sub");  // logged in again by now
        EXPECT_TRUE(waitForConnections(server->port(), 1));
    }
    EXPECT_TRUE(fs::exists(root.path() / "made"));

    // Once the server is gone the second login fails, and so does the operation; the session
    // is still the one the user opened.
    ASSERT_EQ(test_support::cutConnectionsTo(server->port()), 1);
    server.reset();
    EXPECT_EQ(client.getCurrentDirectory(), "");
    EXPECT_EQ(client.lastError().kind, FtpErrorKind::ConnectFailed);
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.listDirectory("/*.*", names), 0);
}

// A server that closes the control connection after a failed transfer: the transfer is not
// repeated, and the next operation logs in again, once.
TEST(FtpClientLostPrimary, LogsInAgainAfterTheServerClosedIt) {
    test::ScriptedServerConfig config;
    config.faults = {test::HostileFault::DropMidTransfer};
    config.files = {{"data.bin", test::patternBytes(100000, 8)}};
    test::ScriptedFtpServer server(config);
    TempDir dir;
    FtpClient client(FtpTimeouts{2000ms, 2000ms, 2000ms, 2000ms});
    ASSERT_TRUE(client.connect("127.0.0.1", "u", "p", server.port()));
    EXPECT_FALSE(client.downloadFile("/data.bin", (dir.path() / "data.bin").string()));
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(client.getCurrentDirectory(), "/");
    EXPECT_EQ(client.getCurrentDirectory(), "/");
    const std::vector<std::string> verbs = server.verbs();
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "USER"), 2);
    EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "RETR"), 1);
}

}  // namespace
}  // namespace lumaro::ftp
