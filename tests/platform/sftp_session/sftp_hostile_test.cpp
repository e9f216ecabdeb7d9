// SftpSession against a scripted peer that breaks the protocol: every case fails the
// operation cleanly and leaves the session closed.

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sftp_session/sftp_packet.h"
#include "platform/sftp_session/sftp_session.h"
#include "support/sftp_server_pipe.h"

namespace lumaro::test {
namespace {

using ftp_session::FtpErrorKind;
using namespace sftp_session;

bool readExactly(int fd, std::string& out, std::size_t size) {
    out.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out.data() + got, size - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// A fake server on the far end of a socketpair: answers INIT with VERSION 3, then answers the
// first request (REALPATH ".") with what `answer` makes of its id, and waits for the end.
class FakePeer {
public:
    // nullopt: hang up instead of answering.
    using Answer = std::function<std::optional<std::string>(std::uint32_t id)>;

    explicit FakePeer(Answer answer) : m_answer(std::move(answer)) {}
    ~FakePeer() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    LinkOpener opener() {
        return [this](const SshLinkRequest&, ftp_session::AbortSignal& abort) {
            int ends[2];
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
            m_thread = std::thread([this, fd = ends[1]] { serve(fd); });
            SshLinkResult link;
            link.transport = socketTransport(ends[0], abort);
            return link;
        };
    }

private:
    void serve(int fd) {
        std::string packet;
        if (readExactly(fd, packet, 9)) {
            const std::string version = PacketWriter(packet::kVersion).u32(3).finish();
            ::write(fd, version.data(), version.size());
            if (readExactly(fd, packet, 9)) {  // length, type, id of the next request
                const std::uint32_t id = (std::uint32_t(std::uint8_t(packet[5])) << 24) |
                                         (std::uint32_t(std::uint8_t(packet[6])) << 16) |
                                         (std::uint32_t(std::uint8_t(packet[7])) << 8) |
                                         std::uint8_t(packet[8]);
                const std::optional<std::string> answer = m_answer(id);
                if (!answer) {
                    ::close(fd);
                    return;
                }
                ::write(fd, answer->data(), answer->size());
            }
        }
        char rest[4096];
        while (::read(fd, rest, sizeof rest) > 0) {
        }
        ::close(fd);
    }

    Answer m_answer;
    std::thread m_thread;
};

TEST(SftpHostileTest, BrokenRepliesFailTheConnectCleanly) {
    struct Case {
        const char* what;
        FakePeer::Answer answer;
        FtpErrorKind kind;
    };
    const std::vector<Case> cases{
        {"a length of two gigabytes",
         [](std::uint32_t) { return std::string("\x7f\xff\xff\xf0\x68\0\0\0\1", 9); },
         FtpErrorKind::ReplyTooLong},
        {"a reply to a request never sent",
         [](std::uint32_t id) {
             return PacketWriter(packet::kName, id + 1000)
                 .u32(1)
                 .string("/")
                 .string("/")
                 .attributes()
                 .finish();
         },
         FtpErrorKind::ReplyMalformed},
        {"a name running past its packet",
         [](std::uint32_t id) {
             return PacketWriter(packet::kName, id).u32(1).u32(100).u32(0).finish();
         },
         FtpErrorKind::ReplyMalformed},
        {"a request instead of a reply",
         [](std::uint32_t id) { return PacketWriter(packet::kOpen, id).string("/").finish(); },
         FtpErrorKind::ReplyMalformed},
        {"an empty packet", [](std::uint32_t) { return std::string(4, '\0'); },
         FtpErrorKind::ReplyMalformed},
        {"silence", [](std::uint32_t) { return std::string(); }, FtpErrorKind::Timeout},
        {"hanging up", [](std::uint32_t) { return std::nullopt; }, FtpErrorKind::ConnectionClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePeer peer(c.answer);
        ftp_session::FtpTimeouts timeouts;
        timeouts.reply = std::chrono::milliseconds(300);
        SftpSession session(timeouts, peer.opener());
        EXPECT_FALSE(session.connect("fake", 0, "", ""));
        EXPECT_EQ(session.lastError().kind, c.kind) << session.lastError().message;
        EXPECT_FALSE(session.isOpen());
    }
}

TEST(SftpHostileTest, ALinkThatCannotBeMadeFailsWithTheLinksError) {
    SftpSession session({}, [](const SshLinkRequest& request, ftp_session::AbortSignal&) {
        SshLinkResult link;
        link.error = {FtpErrorKind::HostKeyChanged, "the host key of " + request.host + " changed"};
        link.hostKey = ftp_session::ServerHostKey{request.host, 22, "ssh-ed25519", "SHA256:x"};
        return link;
    });
    EXPECT_FALSE(session.connect("far.example", 0, "me", "secret"));
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::HostKeyChanged);
    ASSERT_TRUE(session.hostKey());
    EXPECT_EQ(session.hostKey()->host, "far.example");
    EXPECT_FALSE(session.isOpen());
}

}  // namespace
}  // namespace lumaro::test
