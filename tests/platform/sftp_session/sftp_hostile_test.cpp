// SftpSession against a scripted peer that breaks the protocol: every case fails the
// operation cleanly and leaves the session closed.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "platform/sftp_session/sftp_packet.h"
#include "platform/sftp_session/sftp_session.h"
#include "support/sftp_server_pipe.h"
#include "support/temp_dir.h"

namespace lumaro::test {
namespace {

using ftp_session::FtpErrorKind;
using namespace sftp_session;

// Fills out with exactly size bytes, looping because a read on a socket may return fewer bytes
// than asked. It returns false on end of stream or on error, and then out keeps its new length
// with only part of it filled.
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

// Takes the request id from the first four bytes of a packet body; the body of each request the
// fake peer handles starts with that id.
std::uint32_t idOf(std::string_view body) {
    PacketReader reader(body);
    return reader.u32();
}

// A fake server on the far end of a socketpair: answers INIT with VERSION 3, then every
// request with what `answer` makes of its type, id and fields, until the session hangs up.
class FakePeer {
public:
    // The bytes to send (none: stay silent); nullopt: hang up instead of answering.
    using Answer = std::function<std::optional<std::string>(std::uint8_t type, std::uint32_t id,
                                                            std::string_view fields)>;

    explicit FakePeer(Answer answer) : m_answer(std::move(answer)) {}
    // The join waits until serve returns, which happens once a read from the session fails or an
    // answer asks to hang up. Each test declares the peer before its session, so the session is
    // destroyed first.
    ~FakePeer() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // The returned opener captures this, so the peer must stay alive while a session made from it
    // can still open a link. Each call starts the serving thread on one end of a new socket pair
    // and hands the other end to the session as its transport.
    LinkOpener opener() {
        return [this](const SshLinkRequest&, ftp_session::AbortSignal& abort) {
            int ends[2];
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
            // serve owns this end and closes it on its way out, which the session sees as the link
            // closing.
            m_thread = std::thread([this, fd = ends[1]] { serve(fd); });
            SshLinkResult link;
            link.transport = socketTransport(ends[0], abort);
            return link;
        };
    }

private:
    void serve(int fd) {
        std::string head;
        std::string body;
        // An INIT packet is a four-byte length, a type byte and a four-byte version, nine bytes in
        // all. They are read and dropped without any check, and VERSION 3 goes back.
        if (readExactly(fd, head, 9)) {  // INIT
            const std::string version = PacketWriter(packet::kVersion).u32(3).finish();
            ::send(fd, version.data(), version.size(), MSG_NOSIGNAL);
            // Each request starts with a four-byte length and its type byte. The length counts the
            // type byte, so the rest of the packet is length - 1 bytes.
            while (readExactly(fd, head, 5)) {
                PacketReader reader(head);
                const std::uint32_t length = reader.u32();
                const std::uint8_t type = reader.u8();
                // A length under 5 leaves no room for the four-byte id after the type byte, so
                // such a packet ends the conversation instead of being answered.
                if (length < 5 || !readExactly(fd, body, length - 1)) {
                    break;
                }
                const std::optional<std::string> answer =
                    m_answer(type, idOf(body), std::string_view(body).substr(4));
                // nullopt closes the socket without a reply. An empty string is sent as zero
                // bytes, so the session hears nothing back.
                if (!answer) {
                    break;
                }
                // MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE in the test
                // process; the send fails and the loop ends instead.
                if (::send(fd, answer->data(), answer->size(), MSG_NOSIGNAL) < 0) {
                    break;
                }
            }
        }
        ::close(fd);
    }

    Answer m_answer;
    std::thread m_thread;
};

std::string statusPacket(std::uint32_t id, std::uint32_t code, std::string_view message) {
    // A STATUS reply in the SFTP version 3 layout: the code, the message, then an empty language
    // tag.
    return PacketWriter(packet::kStatus, id).u32(code).string(message).string("").finish();
}

// What a well-behaved server says to REALPATH ".", so that connect passes.
std::optional<std::string> home(std::uint32_t id) {
    // One NAME entry answering ".", so connect learns a working directory: a count of 1, the name
    // "/home", an empty long name and the writer's attributes.
    return PacketWriter(packet::kName, id).u32(1).string("/home").string("").attributes().finish();
}

TEST(SftpHostileTest, BrokenRepliesFailTheConnectCleanly) {
    struct Case {
        const char* what;
        FakePeer::Answer answer;
        FtpErrorKind kind;
    };
    // Each answer replies to the first request after INIT, which is part of connect, so every case
    // breaks connect itself.
    const std::vector<Case> cases{
        {"a length of two gigabytes",
         [](std::uint8_t, std::uint32_t, std::string_view) {
             // The length is given because the literal holds zero bytes, where a plain C-string
             // constructor would stop; all nine bytes go out as the reply.
             return std::string("\x7f\xff\xff\xf0\x68\0\0\0\1", 9);
         },
         FtpErrorKind::ReplyTooLong},
        {"a reply to a request never sent",
         [](std::uint8_t, std::uint32_t id, std::string_view) {
             // The id is 1000 past the one the session waits for, so the reply matches no request
             // that is waiting.
             return PacketWriter(packet::kName, id + 1000)
                 .u32(1)
                 .string("/")
                 .string("/")
                 .attributes()
                 .finish();
         },
         FtpErrorKind::ReplyMalformed},
        {"a name running past its packet",
         [](std::uint8_t, std::uint32_t id, std::string_view) {
             // After the count of 1 comes a string length of 100, but only one more four-byte
             // field follows, so reading the name runs past the packet's end.
             return PacketWriter(packet::kName, id).u32(1).u32(100).u32(0).finish();
         },
         FtpErrorKind::ReplyMalformed},
        {"a request instead of a reply",
         [](std::uint8_t, std::uint32_t id, std::string_view) {
             // OPEN is a request type, which a client never expects to receive.
             return PacketWriter(packet::kOpen, id).string("/").finish();
         },
         FtpErrorKind::ReplyMalformed},
        {"an empty packet",
         [](std::uint8_t, std::uint32_t, std::string_view) { return std::string(4, '\0'); },
         FtpErrorKind::ReplyMalformed},
        {"silence", [](std::uint8_t, std::uint32_t, std::string_view) { return std::string(); },
         FtpErrorKind::Timeout},
        {"hanging up",
         [](std::uint8_t, std::uint32_t, std::string_view) -> std::optional<std::string> {
             // serve closes its socket at once, and the session sees ConnectionClosed.
             return std::nullopt;
         },
         FtpErrorKind::ConnectionClosed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePeer peer(c.answer);
        ftp_session::FtpTimeouts timeouts;
        // The short reply timeout holds the silent case, which can only end by timing out, to
        // about 300 ms.
        timeouts.reply = std::chrono::milliseconds(300);
        SftpSession session(timeouts, peer.opener());
        EXPECT_FALSE(session.connect("fake", 0, "", ""));
        EXPECT_EQ(session.lastError().kind, c.kind) << session.lastError().message;
        // Whatever the error kind, every case must leave the session closed.
        EXPECT_FALSE(session.isOpen());
    }
}

TEST(SftpHostileTest, ALinkThatCannotBeMadeFailsWithTheLinksError) {
    // The opener fails without a transport and reports a changed host key; connect must pass on
    // both the error kind and the host key.
    SftpSession session({}, [](const SshLinkRequest& request, ftp_session::AbortSignal&) {
        SshLinkResult link;
        link.error = {FtpErrorKind::HostKeyChanged, "the host key of " + request.host + " changed"};
        link.hostKey = ftp_session::ServerHostKey{request.host, 22, "ssh-ed25519", "SHA256:x"};
        return link;
    });
    EXPECT_FALSE(session.connect("far.example", 0, "me", "secret"));
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::HostKeyChanged);
    ASSERT_TRUE(session.hostKey());
    // The key's host comes from request.host, so this checks that connect puts its host argument
    // into the link request.
    EXPECT_EQ(session.hostKey()->host, "far.example");
    EXPECT_FALSE(session.isOpen());
}

// One file served by a fake peer, with the ways it may misbehave.
struct FakeFile {
    std::string bytes;                              // what READs give
    std::uint64_t statSize = 0;                     // what STAT tells
    std::size_t readAtMost = 1 << 20;               // no READ gives more
    std::size_t readExtra = 0;                      // bytes beyond what was asked
    std::uint32_t readIdShift = 0;                  // READs answered with another id
    std::optional<std::uint64_t> writeRefusedFrom;  // WRITEs from here fail: the disk is full
    std::string written;                            // what WRITEs put
};

// The answer holds file by reference, so the FakeFile must outlive the peer's thread; that thread
// changes written while the session runs.
FakePeer::Answer fileServer(FakeFile& file) {
    return [&file](std::uint8_t type, std::uint32_t id,
                   std::string_view fields) -> std::optional<std::string> {
        PacketReader reader(fields);
        switch (type) {
            case packet::kRealpath:
                return home(id);
            case packet::kStat:
                // ATTRS with flag bit 1, the SFTP size flag, so only statSize follows.
                return PacketWriter(packet::kAttrs, id).u32(1).u64(file.statSize).finish();
            case packet::kOpen:
                // Every OPEN gets the same handle "h"; later requests skip over the handle and
                // never compare it.
                return PacketWriter(packet::kHandle, id).string("h").finish();
            case packet::kRead: {
                reader.string();
                const std::uint64_t at = reader.u64();
                const std::size_t asked = reader.u32();
                // A READ at or past the end of bytes gets EOF whatever statSize says; this is how
                // a file shorter than its stated size runs out early.
                if (at >= file.bytes.size()) {
                    return statusPacket(id, status::kEof, "");
                }
                // The size is capped by the request, by readAtMost and by what is left, then grown
                // by readExtra. With readAtMost 1000 and a READ at offset 0 asking for more, the
                // reply holds bytes 0 to 999 and the session must ask again from 1000.
                const std::size_t size =
                    std::min({asked, file.readAtMost, file.bytes.size() - at}) + file.readExtra;
                // The string constructor stops at the end of bytes, and readExtra 'x' bytes are
                // added after it, so the data is at least readExtra bytes longer than the capped
                // size. A nonzero readIdShift sends it under an id the session never used.
                return PacketWriter(packet::kData, id + file.readIdShift)
                    .string(std::string(file.bytes, at, size) + std::string(file.readExtra, 'x'))
                    .finish();
            }
            case packet::kWrite: {
                reader.string();
                const std::uint64_t at = reader.u64();
                const std::string_view data = reader.string();
                // Only WRITEs whose offset is at or past the limit are refused. Earlier ones
                // succeed, so a refused store still leaves its first part in written.
                if (file.writeRefusedFrom && at >= *file.writeRefusedFrom) {
                    return statusPacket(id, status::kFailure, "No space left on device");
                }
                // Grows written to cover this write and fills any gap with zero bytes, so WRITEs
                // that arrive out of order still land at their offsets.
                file.written.resize(std::max<std::size_t>(file.written.size(), at + data.size()));
                file.written.replace(at, data.size(), data);
                return statusPacket(id, status::kOk, "");
            }
            case packet::kClose:
                return statusPacket(id, status::kOk, "");
            default:
                // Any other request type is answered as unsupported, not left unanswered.
                return statusPacket(id, status::kOpUnsupported, "");
        }
    };
}

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 251 term makes each byte differ from the one 256 places before it: i = 0 gives
        // 0, while i = 256 gives (1792 + 1) & 0xff = 1. A byte written at the wrong offset
        // therefore shows.
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

TEST(SftpHostileTest, DownloadsTakeShortRepliesAndRefuseBrokenOnes) {
    struct Case {
        const char* what;
        FakeFile file;
        FtpErrorKind kind;  // None: the download succeeds
        bool openAfter;
    };
    const std::string bytes = pattern(300000);
    // The braced initialisers fill bytes, statSize, readAtMost, readExtra and readIdShift in that
    // order. The four cases are: READs capped at 1000 bytes, a statSize 5000 past the bytes so EOF
    // comes early, one byte more than asked, and ids shifted by 5000. Only the last case leaves
    // the session closed.
    std::vector<Case> cases{
        {"short replies, asked again for the rest",
         {bytes, bytes.size(), 1000},
         FtpErrorKind::None,
         true},
        {"a file shorter than its size",
         {bytes, bytes.size() + 5000},
         FtpErrorKind::TransferIncomplete,
         true},
        {"more data than asked",
         {bytes, bytes.size(), 1 << 20, 1},
         FtpErrorKind::ReplyMalformed,
         true},
        {"data for a request never sent",
         {bytes, bytes.size(), 1 << 20, 0, 5000},
         FtpErrorKind::ReplyMalformed,
         false},
    };
    // Case is taken by non-const reference because fileServer needs a FakeFile it can change.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePeer peer(fileServer(c.file));
        SftpSession session({}, peer.opener());
        ASSERT_TRUE(session.connect("fake", 0, "", ""));
        TempDir local;
        const int fd = ::open(local.child("got").c_str(), O_CREAT | O_RDWR, 0600);
        const bool ok = session.retrieve("/file", fd);
        ::close(fd);
        EXPECT_EQ(ok, c.kind == FtpErrorKind::None);
        EXPECT_EQ(session.lastError().kind, c.kind) << session.lastError().message;
        if (ok) {
            EXPECT_EQ(readFile(local.child("got")), bytes);
        }
        EXPECT_EQ(session.isOpen(), c.openAfter);
    }
}

TEST(SftpHostileTest, AStoreOntoAFullDiskFailsWithTheServersMessage) {
    FakeFile file;
    // In the 400000-byte upload below, the WRITEs that start at offset 100000 or later are
    // refused.
    file.writeRefusedFrom = 100000;
    FakePeer peer(fileServer(file));
    SftpSession session({}, peer.opener());
    ASSERT_TRUE(session.connect("fake", 0, "", ""));
    TempDir local;
    ASSERT_TRUE(writeFile(local.child("up"), pattern(400000)));
    const int fd = ::open(local.child("up").c_str(), O_RDONLY);
    EXPECT_FALSE(session.store(fd, "/file"));
    ::close(fd);
    EXPECT_EQ(session.lastError().kind, FtpErrorKind::CommandRefused);
    // The server's status message becomes the error message unchanged.
    EXPECT_EQ(session.lastError().message, "No space left on device");
    // A refused WRITE is still an answered request, so unlike a broken reply it leaves the session
    // open.
    EXPECT_TRUE(session.isOpen());
}

}  // namespace
}  // namespace lumaro::test
