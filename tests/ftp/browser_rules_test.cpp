// The pure rules of connecting and browsing: the stored connection string, the log line of a
// failed connect, the rows of a remote listing, and the back button's parent rule.
#include <gtest/gtest.h>

#include "ftp/connect_failure_line.h"
#include "ftp/connection_string.h"
#include "ftp/remote_rows.h"
#include "platform/text/encoding.h"

namespace lumaro::ftp {
namespace {

// Table-driven check of parseConnectionString; each row gives the stored value, whether it parses,
// and the five pieces it must yield.
TEST(ConnectionStringTest, PiecesAndPorts) {
    struct Case {
        std::string value;
        bool parsed;
        std::string name, host;
        int port;
        std::string user, password;
    };
    // The rows show the port piece read as its leading digits, with 0 when there are none. Values
    // above 65535 become kInvalidPort instead of being taken modulo, and the password is
    // everything after the fourth separator. For example, "a|b|21|c||" leaves "|" as the password.
    const Case cases[] = {
        {"home|10.0.0.1|2121|bob|pw", true, "home", "10.0.0.1", 2121, "bob", "pw"},
        {"a|b|abc|c|d", true, "a", "b", 0, "c", "d"},     // no digits: 0, which is 21
        {"a|b||c|d", true, "a", "b", 0, "c", "d"},        // empty port: 0
        {"a|b|21abc|c|d", true, "a", "b", 21, "c", "d"},  // leading digits only
        {"a|b|65535|c|d", true, "a", "b", 65535, "c", "d"},
        {"a|b|99999|c|d", true, "a", "b", kInvalidPort, "c", "d"},  // never wraps around
        {"a|b|65536|c|d", true, "a", "b", kInvalidPort, "c", "d"},
        {"a|b|123456789012345678901|c|d", true, "a", "b", kInvalidPort, "c", "d"},
        {"a|b|21|anonymous|", true, "a", "b", 21, "anonymous", ""},  // empty password
        {"a|b|21|c|p|w|x", true, "a", "b", 21, "c", "p|w|x"},        // the password is the rest
        {"a|b|21|c||", true, "a", "b", 21, "c", "|"},
        {"a|b|21|c", false, "", "", 0, "", ""},  // four pieces: nothing
        {"", false, "", "", 0, "", ""},
        // "\x81\x7C" is one character whose trail byte is "|": no split inside it.
        {"\x81\x7C|h|21|u|p", true, "\x81\x7C", "h", 21, "u", "p"},
        {"演示服务器|127.0.0.1|21|用户|密码", true, "演示服务器", "127.0.0.1", 21, "用户", "密码"},
    };
    // A row that fails has no pieces to compare; the ASSERT stops the test, rather than letting a
    // mismatched row dereference an empty optional.
    for (const Case& c : cases) {
        const auto parsed = parseConnectionString(c.value);
        ASSERT_EQ(parsed.has_value(), c.parsed) << c.value;
        if (!parsed) {
            continue;
        }
        EXPECT_EQ(parsed->name, c.name) << c.value;
        EXPECT_EQ(parsed->host, c.host) << c.value;
        EXPECT_EQ(parsed->port, c.port) << c.value;
        EXPECT_EQ(parsed->user, c.user) << c.value;
        EXPECT_EQ(parsed->password, c.password) << c.value;
    }
}

// An SFTP server is marked after its port, where a version that knows only FTP reads the
// leading digits as the port; an FTP server's pieces are the five they always were.
TEST(ConnectionStringTest, TheProtocolRidesOnThePortPiece) {
    using ftp_session::Protocol;
    // port and protocol are what the parser must derive from the third piece alone.
    struct Case {
        const char* value;
        int port;
        Protocol protocol;
    };
    // Only an exact "/sftp" suffix, in either letter case, selects SFTP. "/sftpx", a space before
    // the slash, or "/ftp" leave the protocol as Ftp, although the port is still the leading
    // digits, 22.
    const Case cases[] = {
        {"s|h|22/sftp|u|p", 22, Protocol::Sftp},
        {"s|h|2222/SFTP|u|p", 2222, Protocol::Sftp},
        {"s|h|/sftp|u|p", 0, Protocol::Sftp},  // no port: SFTP's default
        {"s|h|99999/sftp|u|p", kInvalidPort, Protocol::Sftp},
        {"s|h|22|u|p", 22, Protocol::Ftp},
        {"s|h|21|u|p/sftp", 21, Protocol::Ftp},  // a password is a password
        {"s|h|22/sftpx|u|p", 22, Protocol::Ftp},
        {"s|h|22 /sftp|u|p", 22, Protocol::Ftp},
        {"s|h|22/ftp|u|p", 22, Protocol::Ftp},
    };
    for (const Case& c : cases) {
        const auto parsed = parseConnectionString(c.value);
        ASSERT_TRUE(parsed) << c.value;
        EXPECT_EQ(parsed->port, c.port) << c.value;
        EXPECT_EQ(parsed->protocol, c.protocol) << c.value;
        // The expected password is the raw text after "|u|", which proves that a "/sftp" inside
        // the password is neither stripped nor read as a protocol.
        EXPECT_EQ(parsed->password,
                  std::string(c.value).substr(std::string(c.value).find("|u|") + 3))
            << c.value;
    }
    struct Written {
        ConnectionFields fields;
        const char* stored;
    };
    // An FTP port is written exactly as typed, even "abc". An SFTP port keeps only its leading
    // digits before "/sftp", so "2222x" becomes "2222/sftp" and an empty port becomes "/sftp".
    const Written written[] = {
        {{"home", "10.0.0.1", "2121", "user", "pw", Protocol::Ftp}, "home|10.0.0.1|2121|user|pw"},
        {{"s", "h", "abc", "u", "p|q", Protocol::Ftp}, "s|h|abc|u|p|q"},  // as typed
        {{"s", "h", "22", "u", "p|q", Protocol::Sftp}, "s|h|22/sftp|u|p|q"},
        {{"s", "h", "", "u", "p", Protocol::Sftp}, "s|h|/sftp|u|p"},
        {{"s", "h", "2222x", "u", "p", Protocol::Sftp}, "s|h|2222/sftp|u|p"},
    };
    for (const Written& w : written) {
        EXPECT_EQ(formatConnectionString(w.fields), w.stored);
        // Round trip: whatever format writes, parse must read back with the same protocol and the
        // same password, including one that contains "|".
        const auto back = parseConnectionString(formatConnectionString(w.fields));
        ASSERT_TRUE(back) << w.stored;
        EXPECT_EQ(back->protocol, w.fields.protocol) << w.stored;
        EXPECT_EQ(back->password, w.fields.password) << w.stored;
    }
}

// No escaping is applied, so "p|w" yields six pieces; this still reads back correctly because the
// parser gives the whole remainder to the password.
TEST(ConnectionStringTest, FormatJoinsTheFivePiecesUnescaped) {
    EXPECT_EQ(formatConnectionString({"home", "10.0.0.1", "2121", "user", "pw"}),
              "home|10.0.0.1|2121|user|pw");
    EXPECT_EQ(formatConnectionString({"", "h", "", "u", "p"}), "|h||u|p");
    EXPECT_EQ(formatConnectionString({"中文", "h", "21", "u", "p|w"}), "中文|h|21|u|p|w");
}

TEST(ConnectionStringTest, FormatReadsBackAsTheSamePieces) {
    // An IPv6 host contains colons but no "|", so it survives as one piece; the port text "2121"
    // parses back as the number 2121.
    const ConnectionFields c{"名", "::1", "2121", "u", ""};
    const auto back = parseConnectionString(formatConnectionString(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "名");
    EXPECT_EQ(back->host, "::1");
    EXPECT_EQ(back->port, 2121);
    EXPECT_EQ(back->password, "");
}

// Directories by the name rule alone, icons by a marker, so the order and the texts show.
std::vector<RemoteRow> rowsOf(const std::vector<std::string>& names,
                              const std::vector<std::uint64_t>& sizes) {
    // A name counts as a directory when it has no dot, so "a", "b" and "c" are directories and
    // "x.txt" is not.
    const auto isDirectory = [](std::string_view n) {
        return n.find('.') == std::string_view::npos;
    };
    // The icon is the name's length, so the expected numbers show which name the icon was computed
    // for.
    const auto iconFor = [](std::string_view n) { return static_cast<int>(n.size()); };
    return remoteRows(names, sizes, isDirectory, iconFor);
}

// The dot-led names ".", ".." and ".profile" are dropped, and the directories a, b, c come out
// reversed. Directory rows get icon 0 and an empty size even though iconFor("c") would be 1. The
// file "x.txt" gets icon 5, its length. Sizes are in kilobytes: 1536/1024 gives "1.5", and
// 1000/1024 = 0.9765… gives "0.977".
TEST(RemoteRowsTest, DirectoriesReversedThenFilesInServerOrderWithoutDotNames) {
    const auto rows = rowsOf({".", "..", ".profile", "a", "x.txt", "b", "y.doc", "c"},
                             {0, 0, 10, 0, 1536, 0, 1000, 0});
    std::vector<std::string> names;
    for (const auto& r : rows) {
        names.push_back(r.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a", "x.txt", "y.doc"}));
    EXPECT_EQ(rows[0].icon, 0);
    EXPECT_EQ(rows[0].sizeText, "");
    EXPECT_EQ(rows[3].icon, 5);
    EXPECT_EQ(rows[3].sizeText, "1.5");
    EXPECT_EQ(rows[4].sizeText, "0.977");
}

TEST(RemoteRowsTest, SizeTextsAreTrue64BitKilobytes) {
    // Sizes are divided by 1024 and shown with up to three decimals, trailing zeros dropped. 1
    // byte gives 0.000977, shown as "0.001". 4294967297 bytes give 4194304.00098, shown as
    // "4194304.001". The values above 2^32 would be wrong if the size were truncated to 32 bits.
    const std::uint64_t sizes[] = {0, 2048, 1, 2147483648ULL, 5368709120ULL, 4294967297ULL};
    const char* texts[] = {"0", "2", "0.001", "2097152", "5242880", "4194304.001"};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const auto rows = rowsOf({"f.bin"}, {sizes[i]});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].sizeText, texts[i]) << sizes[i];
    }
}

// Table of remoteParent results. A one-character box, whether "/" or "x", gives Nothing; a box
// with no "/" gives NoSeparator, as the empty box does. The trailing-slash rows fix the exact
// results: "/a" for "/a/b/" and an empty path for "/pub/".
TEST(RemoteParentTest, BackButtonRule) {
    using Kind = RemoteParent::Kind;
    struct Case {
        std::string box;
        Kind kind;
        std::string parent;
    };
    const Case cases[] = {
        {"/pub/x", Kind::Parent, "/pub"},
        {"/pub", Kind::Parent, "/"},
        {"/", Kind::Nothing, ""},
        {"x", Kind::Nothing, ""},
        {"/a/b/", Kind::Parent, "/a"},
        {"/pub/", Kind::Parent, ""},
        {"pub", Kind::NoSeparator, ""},
        {"", Kind::NoSeparator, ""},
        {"/中文/目录", Kind::Parent, "/中文"},
    };
    for (const Case& c : cases) {
        const RemoteParent p = remoteParent(c.box);
        EXPECT_EQ(p.kind, c.kind) << c.box;
        EXPECT_EQ(p.path, c.parent) << c.box;
    }
}

// The child is joined with "/" without normalising, except that the root "/" adds no second slash;
// a box that already ends in "/" therefore yields "//".
TEST(RemoteParentTest, ChildPathKeepsTheBoxAsItIs) {
    EXPECT_EQ(remoteChildPath("/", "pub"), "/pub");
    EXPECT_EQ(remoteChildPath("/pub", "x"), "/pub/x");
    EXPECT_EQ(remoteChildPath("/pub/", "x"), "/pub//x");
}

// Each row pairs an error with the log line connectFailedLine must make, or nullopt for encryption
// kinds. The rows show a leading "greeting: " dropped, a multi-line reply joined with a space, and
// ConnectFailed worded by its ConnectFailure, with Other falling back to the message. Timeout and
// ConnectionClosed get fixed texts.
TEST(ConnectFailedLineTest, SaysWhyAsTheServerOrTheSystemGaveIt) {
    using ftp_session::ConnectFailure;
    using ftp_session::FtpError;
    using K = ftp_session::FtpErrorKind;
    struct Case {
        FtpError error;
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {{K::LoginRefused, "530 Login incorrect.", 530}, "连接服务器失败：530 Login incorrect."},
        {{K::LoginRefused, "greeting: 421 Too many users", 421},
         "连接服务器失败：421 Too many users"},
        {{K::LoginRefused, "530-Sorry.\n530 Bye.", 530}, "连接服务器失败：530-Sorry. 530 Bye."},
        // UTF-8 from the server becomes the system's text; GBK bytes stay what they are.
        {{K::LoginRefused, text::toUtf8("530 密码错误"), 530}, "连接服务器失败：530 密码错误"},
        {{K::LoginRefused, "530 密码错误", 530}, "连接服务器失败：530 密码错误"},
        {{K::ConnectFailed, "x", 0, ConnectFailure::Refused}, "连接服务器失败：连接被拒绝"},
        {{K::ConnectFailed, "x", 0, ConnectFailure::TimedOut}, "连接服务器失败：连接超时"},
        {{K::ConnectFailed, "x", 0, ConnectFailure::HostNotFound}, "连接服务器失败：找不到主机"},
        {{K::ConnectFailed, "x", 0, ConnectFailure::NetworkUnreachable},
         "连接服务器失败：网络不可达"},
        {{K::ConnectFailed, "cannot connect to h: Permission denied", 0, ConnectFailure::Other},
         "连接服务器失败：cannot connect to h: Permission denied"},
        {{K::Timeout, "timed out waiting for the greeting"}, "连接服务器失败：服务器没有应答"},
        {{K::ConnectionClosed, "closed"}, "连接服务器失败：服务器关闭了连接"},
        // Encryption failures have lines of their own.
        {{K::TlsFailed, "handshake"}, std::nullopt},
        {{K::CertificateUntrusted, "unknown"}, std::nullopt},
        {{K::EncryptionUnavailable, "500"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Streaming the message names the failing row, since several rows share one kind.
        EXPECT_EQ(connectFailedLine(c.error), c.line) << c.error.message;
    }
}

}  // namespace
}  // namespace lumaro::ftp
