// The link's stream: an abort from another thread ends a handshake with a silent server,
// and the end of the connection is told apart from a quiet moment.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <thread>

#include "platform/ftp_session/socket_io.h"
#include "ssh_link_fixture.h"
#include "support/loopback_ports.h"

namespace lumaro::test {
namespace {

using ftp_session::FtpErrorKind;

// A listener that takes the TCP connection and never says a word.
TEST_F(SshLinkTest, AbortFromAnotherThreadEndsAHandshakeWithASilentServer) {
    ftp_session::Fd listener(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(freeLoopbackPort());
    ASSERT_EQ(0, ::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(listener.get(), 4));
    std::thread aborter([&] {
        // Once the connection is waiting in the queue, the link is in its handshake.
        pollfd waiting{listener.get(), POLLIN, 0};
        ::poll(&waiting, 1, 60000);
        m_abort.trigger();
    });
    sftp_session::SshLinkRequest silent;
    silent.host = "127.0.0.1";
    silent.port = ntohs(address.sin_port);
    silent.timeouts.connect = std::chrono::minutes(10);
    silent.timeouts.reply = std::chrono::minutes(10);
    auto link = open(silent);
    aborter.join();
    EXPECT_FALSE(link.transport);
    EXPECT_EQ(FtpErrorKind::Aborted, link.error.kind) << link.error.message;
}

// How the stream ends: the SFTP server quits on a packet over its length bound (the channel
// ends, the connection stays), or the whole server goes away.
struct EndCase {
    const char* name;
    bool stopServer;
};
void PrintTo(const EndCase& end, std::ostream* out) {
    *out << end.name;
}

class SshStreamEndTest : public SshLinkTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SshStreamEndTest, ReceiveTellsAQuietMomentFromTheEnd) {
    startServer();
    auto link = open(request());
    ASSERT_TRUE(link.transport) << link.error.message;
    char buffer[64];
    EXPECT_EQ(0, link.transport->receive(buffer, sizeof buffer, std::chrono::milliseconds(1)));
    EXPECT_TRUE(link.transport->isOpen());
    if (GetParam().stopServer) {
        m_sshd->stop();
    } else {
        ASSERT_TRUE(link.transport->send(std::string("\xff\xff\xff\xff\x01", 5)));
    }
    EXPECT_EQ(-1, link.transport->receive(buffer, sizeof buffer, std::chrono::seconds(30)));
    EXPECT_FALSE(link.transport->isOpen());
}

INSTANTIATE_TEST_SUITE_P(Ends, SshStreamEndTest,
                         ::testing::Values(EndCase{"ChannelEnded", false},
                                           EndCase{"ServerGone", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SshLinkTest, AbortEndsAnOpenTransport) {
    startServer();
    auto link = open(request());
    ASSERT_TRUE(link.transport) << link.error.message;
    std::thread aborter([&] { m_abort.trigger(); });
    aborter.join();
    char buffer[64];
    EXPECT_EQ(-1, link.transport->receive(buffer, sizeof buffer, std::chrono::minutes(10)));
    EXPECT_FALSE(link.transport->send("more"));
}

}  // namespace
}  // namespace lumaro::test
