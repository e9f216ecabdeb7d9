/*
 * Tests how FTP replies are framed and parsed. ReplyFramer takes bytes through feed(), and each
 * call to next() hands back one complete reply (Ready), asks for more bytes (NeedMore) or reports
 * an error (Failed), which then stays. The limits kMaxReplyLine and kMaxReplyBytes come from
 * ftp_limits.h. The frame and frameInPieces helpers feed a stream in pieces of a chosen size and
 * drain next() after each piece, so the same stream can be checked across every way of splitting
 * it. Single-reply parsers for PASV, EPSV, PWD, FEAT and the 150 size, and the PORT/EPRT
 * formatters, are checked against tables of texts.
 */
#include "platform/ftp_session/ftp_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ftp_session/ftp_limits.h"

namespace lumaro::ftp_session {
namespace {

using Status = ReplyFramer::Status;

// Feeds `bytes` in pieces of `piece` bytes and collects every complete reply.
std::vector<FtpReply> frame(const std::string& bytes, std::size_t piece, Status& last) {
    ReplyFramer framer;
    std::vector<FtpReply> replies;
    FtpError error;
    // An empty input never enters the loop, so it reports NeedMore with no replies.
    last = Status::NeedMore;
    for (std::size_t i = 0; i < bytes.size(); i += piece) {
        // substr clamps at the end, so the last piece may be short; 10 bytes in pieces of 4 feed
        // 4, 4 and 2.
        framer.feed(bytes.substr(i, piece));
        FtpReply reply;
        // One piece can finish several replies (a 4096-byte piece holds this whole stream), so
        // next() is drained until it stops returning Ready.
        while ((last = framer.next(reply, error)) == Status::Ready) {
            replies.push_back(reply);
        }
        // The replies collected before the failure are still returned.
        if (last == Status::Failed) {
            break;
        }
    }
    return replies;
}

TEST(ReplyFramer, FramesRealRepliesWhateverThePieces) {
    // vsftpd's FEAT, then a 150 and its 226 together, then a bare-LF reply.
    const std::string bytes =
        "211-Features:\r\n EPRT\r\n EPSV\r\n MDTM\r\n PASV\r\n REST STREAM\r\n SIZE\r\n"
        " TVFS\r\n211 End\r\n"
        "150 Opening BINARY mode data connection for a.txt (5 bytes).\r\n"
        "226 Transfer complete.\r\n"
        "220 ok\n";
    // Pieces of 1 split every CR from its LF. Pieces of 7 land on varied offsets. 4096 is larger
    // than the stream, so it all goes in one feed.
    for (std::size_t piece : {1u, 2u, 7u, 4096u}) {
        Status last;
        std::vector<FtpReply> replies = frame(bytes, piece, last);
        ASSERT_EQ(replies.size(), 4u) << "piece " << piece;
        EXPECT_EQ(replies[0].code, 211);
        // The header, the eight feature lines and "211 End" are all kept as lines, so the first
        // and last lines count too.
        EXPECT_EQ(replies[0].lines.size(), 9u);
        EXPECT_EQ(replies[1].code, 150);
        EXPECT_EQ(replies[2].code, 226);
        // lastText() is the final line's text after the code and its space, with the line end
        // removed.
        EXPECT_EQ(replies[2].lastText(), "Transfer complete.");
        // The bare-LF line still ends a reply.
        EXPECT_EQ(replies[3].code, 220);
        // Every byte was used, so the framer waits for more instead of failing.
        EXPECT_EQ(last, Status::NeedMore);
    }
}

TEST(ReplyFramer, MultiLineEndsOnlyOnItsOwnCodeWithSpace) {
    // Inner lines that look like other codes do not end the reply (RFC 959 4.2).
    Status last;
    std::vector<FtpReply> replies =
        frame("230-Welcome\r\n230-still\r\n220 not the end\r\n230 Login ok.\r\n", 4096, last);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].code, 230);
    // The "220 not the end" line is kept as an inner line, which makes four.
    EXPECT_EQ(replies[0].lines.size(), 4u);
}

TEST(ReplyFramer, RejectsBrokenReplies) {
    struct Case {
        const char* name;
        std::string bytes;
        FtpErrorKind kind;
    };
    const Case cases[] = {
        {"garbage", "hello there\r\n", FtpErrorKind::ReplyMalformed},
        {"code too small", "099 what\r\n", FtpErrorKind::ReplyMalformed},
        {"code too large", "600 what\r\n", FtpErrorKind::ReplyMalformed},
        {"two digits", "22 ok\r\n", FtpErrorKind::ReplyMalformed},
        {"huge line", "220 " + std::string(1 << 20, 'x'), FtpErrorKind::ReplyTooLong},
        {"endless",
         [] {
             // Every line is short, but the reply never ends, so only the bound on a whole reply
             // can stop it, here once it passes 1 MiB.
             std::string s = "220-start\r\n";
             while (s.size() < (1 << 20))
                 s += "220-more and more\r\n";
             return s;
         }(),
         FtpErrorKind::ReplyTooLong},
    };
    for (const Case& c : cases) {
        ReplyFramer framer;
        framer.feed(c.bytes);
        FtpReply reply;
        FtpError error;
        EXPECT_EQ(framer.next(reply, error), Status::Failed) << c.name;
        EXPECT_EQ(error.kind, c.kind) << c.name;
        // A failed framer stays failed.
        framer.feed("220 ok\r\n");
        EXPECT_EQ(framer.next(reply, error), Status::Failed) << c.name;
    }
}

// What a framer made of a byte stream: the replies, then how it stopped.
struct Framed {
    std::vector<FtpReply> replies;
    Status last = Status::NeedMore;
    FtpErrorKind errorKind = FtpErrorKind::None;
    // This is compared with the stream length to show that each byte was scanned once.
    std::size_t bytesScanned = 0;
};

Framed frameInPieces(const std::string& bytes, std::size_t piece) {
    ReplyFramer framer;
    Framed framed;
    FtpError error;
    // Feeding stops after a failure, so the bytes after it are never scanned.
    for (std::size_t i = 0; i < bytes.size() && framed.last != Status::Failed; i += piece) {
        framer.feed(std::string_view(bytes).substr(i, piece));
        FtpReply reply;
        while ((framed.last = framer.next(reply, error)) == Status::Ready) {
            framed.replies.push_back(reply);
        }
    }
    // error is only filled in on Failed. Otherwise None is recorded, so runs that did not fail
    // compare equal.
    framed.errorKind = framed.last == Status::Failed ? error.kind : FtpErrorKind::None;
    framed.bytesScanned = framer.bytesScanned();
    return framed;
}

// Codes, lines, final status and error kind must match. bytesScanned is not compared.
void expectSameFraming(const Framed& whole, const Framed& pieces, const std::string& what) {
    ASSERT_EQ(pieces.replies.size(), whole.replies.size()) << what;
    for (std::size_t i = 0; i < whole.replies.size(); ++i) {
        EXPECT_EQ(pieces.replies[i].code, whole.replies[i].code) << what << " reply " << i;
        EXPECT_EQ(pieces.replies[i].lines, whole.replies[i].lines) << what << " reply " << i;
    }
    EXPECT_EQ(pieces.last, whole.last) << what;
    EXPECT_EQ(pieces.errorKind, whole.errorKind) << what;
}

// Each stream is framed once as a whole and then in every piece size from 1 to its length, and
// each split must give the same result.
TEST(ReplyFramer, EveryPieceSizeFramesAsTheWholeStream) {
    const struct {
        const char* name;
        std::string bytes;
        std::size_t replies;
        Status last;
    } cases[] = {
        {"feat, a 150 with its 226, bare LF",
         "211-Features:\r\n EPRT\r\n MLST type*;size*;\r\n UTF8\r\n211 End\r\n"
         "150 Opening BINARY mode data connection for a.txt (5 bytes).\r\n"
         "226 Transfer complete.\r\n220 ok\n",
         4, Status::NeedMore},
        {"inner lines with other codes and an unfinished tail",
         "230-Welcome\r\n230-still\r\n220 not the end\r\n\r\n230 Login ok.\r\n"
         "257 \"/pub\" is cur",
         1, Status::NeedMore},
        {"garbage after a good reply", "200 ok\r\nhello there\r\n220 never\r\n", 1, Status::Failed},
        {"a line over the bound",
         "200 ok\r\n220-" + std::string(kMaxReplyLine, 'x') + "\r\n220 end\r\n", 1, Status::Failed},
        {"a line just within the bound, bare LF",
         "220-" + std::string(kMaxReplyLine - 4, 'x') + "\n220 end\r\n", 1, Status::NeedMore},
        {"a line one byte over the bound, bare LF",
         "220-" + std::string(kMaxReplyLine - 3, 'x') + "\n220 end\r\n", 0, Status::Failed},
        {"a line just within the bound, CR LF",
         "220-" + std::string(kMaxReplyLine - 4, 'x') + "\r\n220 end\r\n", 1, Status::NeedMore},
    };
    // For the bound cases: "220-" plus kMaxReplyLine-4 x's is a line of exactly kMaxReplyLine
    // bytes without its line end, which is accepted with LF or with CR LF. One more x makes
    // kMaxReplyLine+1 and fails before any reply.
    for (const auto& c : cases) {
        // A piece as long as the stream is one single feed.
        const Framed whole = frameInPieces(c.bytes, c.bytes.size());
        EXPECT_EQ(whole.replies.size(), c.replies) << c.name;
        EXPECT_EQ(whole.last, c.last) << c.name;
        for (std::size_t piece = 1; piece <= c.bytes.size(); ++piece) {
            expectSameFraming(whole, frameInPieces(c.bytes, piece),
                              std::string(c.name) + ", pieces of " + std::to_string(piece));
        }
    }
}

TEST(ReplyFramer, LargeRepliesInSmallPiecesLookAtEachByteOnce) {
    // A long multi-line reply (a HELP or STAT listing) just within the reply bound, then the
    // next reply; fed 8 bytes at a time.
    std::string bytes = "211-Status of /pub:\r\n";
    // Starts at 1 for the header line. After the loop it counts the header plus the listing lines.
    std::size_t lines = 1;
    // Stopping 100 bytes short leaves room for the 19-byte end line within kMaxReplyBytes.
    while (bytes.size() < kMaxReplyBytes - 100) {
        bytes += " -rw-r--r--    1 ftp      ftp          4096 Jan 01 12:00 file" +
                 std::to_string(lines) + ".txt\r\n";
        ++lines;
    }
    bytes += "211 End of status\r\n";
    const std::size_t replyBytes = bytes.size();
    bytes += "226 Transfer complete.\r\n";
    const Framed framed = frameInPieces(bytes, 8);
    ASSERT_EQ(framed.replies.size(), 2u);
    EXPECT_EQ(framed.replies[0].code, 211);
    // The extra line is "211 End of status". lines[5] is file5 because lines[0] is the header and
    // file1 sits at index 1.
    EXPECT_EQ(framed.replies[0].lines.size(), lines + 1);
    EXPECT_EQ(framed.replies[0].lines[5],
              " -rw-r--r--    1 ftp      ftp          4096 Jan 01 "
              "12:00 file5.txt");
    EXPECT_EQ(framed.replies[1].lastText(), "Transfer complete.");
    EXPECT_EQ(framed.last, Status::NeedMore);
    // An equal count shows the framer did not rescan the buffered reply with each 8-byte piece.
    EXPECT_EQ(framed.bytesScanned, bytes.size());

    // The same reply grown past the bound fails, in pieces as whole.
    std::string tooLong = bytes.substr(0, replyBytes - 21);
    // Grows to just past kMaxReplyBytes before the end line is added, so the reply is over the
    // bound even though it is finished.
    while (tooLong.size() <= kMaxReplyBytes) {
        tooLong += " more\r\n";
    }
    tooLong += "211 End\r\n";
    for (std::size_t piece : {std::size_t{8}, tooLong.size()}) {
        const Framed failed = frameInPieces(tooLong, piece);
        EXPECT_TRUE(failed.replies.empty()) << piece;
        EXPECT_EQ(failed.last, Status::Failed) << piece;
        EXPECT_EQ(failed.errorKind, FtpErrorKind::ReplyTooLong) << piece;
        // Feeding stops at the failure, so the count cannot pass the stream's length.
        EXPECT_LE(failed.bytesScanned, tooLong.size()) << piece;
    }
}

// The port is the fifth number times 256 plus the sixth: 195*256+80 = 50000, 4*256+1 = 1025,
// 19*256+137 = 5001. Parentheses are optional. A number over 255, port 0, five numbers and an
// oversized field all give nullopt.
TEST(PassiveReplies, PasvPortIsRangeChecked) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {
        {"Entering Passive Mode (127,0,0,1,195,80).", 50000},
        {"Entering Passive Mode (10,1,2,3,4,1)", 1025},  // the address is never used
        {"Entering Passive Mode 192,168,1,2,19,137", 5001},
        {"=127,0,0,1,0,21", 21},
        {"Entering Passive Mode (127,0,0,1,256,1)", std::nullopt},
        {"Entering Passive Mode (127,0,0,1,1,999)", std::nullopt},
        {"Entering Passive Mode (127,0,0,1,0,0)", std::nullopt},
        {"Entering Passive Mode (127,0,0,1,195)", std::nullopt},
        {"Entering Passive Mode (1270,0,0,1,195,80)", std::nullopt},
        {"Entering Passive Mode (127,0,0,1,99999999999,80)", std::nullopt},
        {"no numbers", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsePasvPort(c.text), c.port) << c.text;
    }
}

// Any character works as the delimiter, as the "!!!" case shows. Port 0, 65536, a negative value,
// a missing closing delimiter and only two leading delimiters give nullopt.
TEST(PassiveReplies, EpsvPortIsRangeChecked) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> port;
    };
    const Case cases[] = {
        {"Entering Extended Passive Mode (|||6446|)", 6446},
        {"Entering extended passive mode (!!!65535!)", 65535},
        {"Entering Extended Passive Mode (|||0|)", std::nullopt},
        {"Entering Extended Passive Mode (|||65536|)", std::nullopt},
        {"Entering Extended Passive Mode (|||6446)", std::nullopt},
        {"Entering Extended Passive Mode (||6446|)", std::nullopt},
        {"Entering Extended Passive Mode (|||-1|)", std::nullopt},
        {"Entering Extended Passive Mode", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseEpsvPort(c.text), c.port) << c.text;
    }
}

// The path is the text between the opening quote and its closing quote, with each doubled quote
// inside read as one. High bytes pass unchanged. An unclosed quote, no quote at all, a control
// byte or a tab give nullopt.
TEST(PwdReply, QuotedPathWithDoubledQuotes) {
    struct Case {
        const char* text;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"\"/\" is the current directory", "/"},
        {"\"/pub/a b\" is current directory.", "/pub/a b"},
        {"\"/say \"\"hi\"\"\" is current", "/say \"hi\""},
        {"\"/\xe4\xb8\xad\xe6\x96\x87\"", "/\xe4\xb8\xad\xe6\x96\x87"},
        {"\"/unclosed", std::nullopt},
        {"no quote at all", std::nullopt},
        {"\"/bad\x01name\"", std::nullopt},
        {"\"/tab\there\"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsePwdPath(c.text), c.path) << c.text;
    }
}

// Each indented line gives its first word in upper case, so " rest STREAM" becomes REST. The
// header and end lines give no feature, and a non-211 reply gives an empty set.
TEST(FeatReply, FeatureNames) {
    FtpReply reply{211,
                   {"211-Features:", " MLST type*;size*;modify*;", " UTF8", " rest STREAM", " EPSV",
                    "211 End"}};
    std::set<std::string> expected = {"MLST", "UTF8", "REST", "EPSV"};
    EXPECT_EQ(parseFeatures(reply), expected);
    EXPECT_TRUE(parseFeatures(FtpReply{500, {"500 Unknown command."}}).empty());
}

TEST(PortCommands, Format) {
    const std::uint8_t address[4] = {127, 0, 0, 1};
    // 50000 is split as 195*256+80, the reverse of parsePasvPort.
    EXPECT_EQ(formatPortCommand(address, 50000), "PORT 127,0,0,1,195,80");
    EXPECT_EQ(formatEprtCommand(2, "::1", 6446), "EPRT |2|::1|6446|");
}

TEST(AnnouncedSize, FromPreliminaryReply) {
    // 5368709120 does not fit in 32 bits, so the announced size is read at full width. A text
    // without "(N bytes)" or with a non-number gives nullopt.
    EXPECT_EQ(parseAnnouncedSize("Opening BINARY mode data connection for a (5368709120 bytes)."),
              5368709120ull);
    EXPECT_EQ(parseAnnouncedSize("Data connection already open. Transfer starting."), std::nullopt);
    EXPECT_EQ(parseAnnouncedSize("Opening (x bytes)"), std::nullopt);
}

}  // namespace
}  // namespace lumaro::ftp_session
