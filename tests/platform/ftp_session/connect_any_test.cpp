// Connecting to a host with several addresses: the families take turns, a refused address
// moves on at once, a silent one costs the stagger and not the whole timeout, and only when
// every address fails does the connect fail. Real sockets on the loopback addresses: a
// listener, a closed port (refused), and a listener whose queue is full (silent: the SYN is
// dropped, as on a route that leads nowhere).

#include "platform/ftp_session/connect_any.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/ftp_session/ftp_session.h"
#include "support/scripted_ftp_server.h"

namespace lumaro::ftp_session {
namespace {

using namespace std::chrono_literals;

SocketAddress addressOf(const char* host, std::uint16_t port) {
    SocketAddress a;
    if (std::strchr(host, ':') != nullptr) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
        in6->sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, host, &in6->sin6_addr);
        a.length = sizeof(sockaddr_in6);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&a.storage);
        in4->sin_family = AF_INET;
        ::inet_pton(AF_INET, host, &in4->sin_addr);
        a.length = sizeof(sockaddr_in);
    }
    a.setPort(port);
    return a;
}

// A listening socket on `host`; port 0 picks a free one.
Fd listenOn(const char* host, std::uint16_t port, int backlog) {
    SocketAddress a = addressOf(host, port);
    Fd fd(::socket(a.family(), SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&a.storage), a.length) != 0 ||
        ::listen(fd.get(), backlog) != 0) {
        return {};
    }
    return fd;
}

// Where nothing listens: a port that was just free.
std::uint16_t closedPort() {
    Fd probe = listenOn("127.0.0.1", 0, 1);
    return localAddress(probe.get()).port();
}

// A listener that never accepts and whose queue is full, so a new connect hears nothing.
struct SilentListener {
    Fd listener = listenOn("127.0.0.2", 0, 0);
    std::vector<Fd> fillers;
    SilentListener() {
        for (int i = 0; i < 3; ++i) {
            WaitResult r;
            std::string e;
            Fd fd = connectToAny({address()}, deadlineAfter(200ms), -1, r, e);
            if (fd.valid()) {
                fillers.push_back(std::move(fd));
            }
        }
    }
    SocketAddress address() const { return localAddress(listener.get()); }
};

std::string textOf(const SocketAddress& a) {
    return a.hostText() + ":" + std::to_string(a.port());
}

TEST(InterleaveFamilies, FamiliesTakeTurnsStartingWithTheFirst) {
    const SocketAddress v6a = addressOf("::1", 1), v6b = addressOf("::1", 2);
    const SocketAddress v4a = addressOf("127.0.0.1", 3), v4b = addressOf("127.0.0.1", 4);
    struct Case {
        std::vector<SocketAddress> in, out;
    };
    const Case cases[] = {
        {{v6a, v6b, v4a, v4b}, {v6a, v4a, v6b, v4b}},
        {{v4a, v6a, v6b}, {v4a, v6a, v6b}},
        {{v4a, v4b}, {v4a, v4b}},
        {{v6a, v4a, v4b}, {v6a, v4a, v4b}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got, want;
        for (const SocketAddress& a : interleaveFamilies(c.in))
            got.push_back(textOf(a));
        for (const SocketAddress& a : c.out)
            want.push_back(textOf(a));
        EXPECT_EQ(got, want);
    }
}

// "localhost" answers ::1 and 127.0.0.1 on most machines; a server may listen on either only.
TEST(ConnectToAny, ReachesTheServerOnWhicheverLoopbackItListens) {
    for (const char* listening : {"::1", "127.0.0.1"}) {
        SCOPED_TRACE(listening);
        const std::uint16_t port = closedPort();
        Fd server = listenOn(listening, port, 4);
        ASSERT_TRUE(server.valid());
        for (const auto& order :
             {std::vector{addressOf("::1", port), addressOf("127.0.0.1", port)},
              std::vector{addressOf("127.0.0.1", port), addressOf("::1", port)}}) {
            WaitResult result = WaitResult::Error;
            std::string error;
            Fd fd = connectToAny(order, deadlineAfter(5s), -1, result, error);
            ASSERT_TRUE(fd.valid()) << error;
            EXPECT_EQ(result, WaitResult::Ready);
            EXPECT_EQ(peerAddress(fd.get()).hostText(), listening);
        }
    }
}

// With one attempt at a time, the silent address would take the whole timeout and fail.
TEST(ConnectToAny, ASilentAddressDoesNotHoldUpTheNext) {
    SilentListener silent;
    ASSERT_TRUE(silent.listener.valid());
    Fd server = listenOn("127.0.0.1", 0, 4);
    const SocketAddress good = localAddress(server.get());
    WaitResult result = WaitResult::Error;
    std::string error;
    Fd fd = connectToAny({silent.address(), good}, deadlineAfter(3s), -1, result, error, 100ms);
    ASSERT_TRUE(fd.valid()) << error;
    EXPECT_EQ(peerAddress(fd.get()).port(), good.port());
}

TEST(ConnectToAny, FailsOnlyWhenEveryAddressFails) {
    const std::uint16_t refusedPort = closedPort();
    const SocketAddress refused4 = addressOf("127.0.0.1", refusedPort);
    const SocketAddress refused6 = addressOf("::1", refusedPort);
    {
        WaitResult result = WaitResult::Ready;
        std::string error;
        Fd fd = connectToAny({refused6, refused4}, deadlineAfter(3s), -1, result, error);
        EXPECT_FALSE(fd.valid());
        EXPECT_EQ(result, WaitResult::Error);
        EXPECT_EQ(error, std::strerror(ECONNREFUSED));
    }
    {
        SilentListener silent;
        WaitResult result = WaitResult::Ready;
        std::string error;
        Fd fd = connectToAny({refused4, silent.address()}, deadlineAfter(600ms), -1, result, error,
                             100ms);
        EXPECT_FALSE(fd.valid());
        EXPECT_EQ(result, WaitResult::Timeout);
    }
}

TEST(ConnectToAny, AnAbortEndsTheWaitAtOnce) {
    SilentListener silent;
    Fd abortFd(::eventfd(1, EFD_CLOEXEC));  // already signalled
    WaitResult result = WaitResult::Ready;
    std::string error;
    Fd fd = connectToAny({silent.address()}, deadlineAfter(30s), abortFd.get(), result, error);
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(result, WaitResult::Aborted);
}

// The session logs in through whichever address answers, the resolver's first one silent.
TEST(FtpSessionAddresses, LogsInPastASilentFirstAddress) {
    test::ScriptedFtpServer server(test::ScriptedServerConfig{});
    SilentListener silent;
    FtpTimeouts timeouts;
    timeouts.connect = 5s;
    FtpSession session(timeouts);
    session.setNameLookup([&](const std::string&, std::uint16_t port) {
        return LookupResult{{silent.address(), addressOf("127.0.0.1", port)}, ""};
    });
    ASSERT_TRUE(session.connect("ftp.example", server.port(), "user", "secret"))
        << session.lastError().message;
    session.close();
}

}  // namespace
}  // namespace lumaro::ftp_session
