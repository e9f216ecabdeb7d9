// WireNames: names between the system's GB18030 texts and the FTP wire, both ways. Plain
// literals are GB18030 texts in this build; text::toUtf8 gives their UTF-8 bytes.

#include "platform/ftp_session/wire_names.h"

#include <gtest/gtest.h>

#include "platform/text/encoding.h"

namespace lumaro::ftp_session {
namespace {

TEST(WireNames, NamesGoOutAsTheServerWantsThem) {
    struct Case {
        bool utf8;
        std::string text;
        std::optional<std::string> wire;  // nullopt: refused as InvalidArgument
    };
    const Case cases[] = {
        {false, "plain.txt", "plain.txt"},
        {false, "中文.txt", "中文.txt"},
        {true, "plain.txt", "plain.txt"},
        {true, "中文.txt", text::toUtf8("中文.txt")},
        {true, "/目录/中文.txt", text::toUtf8("/目录/中文.txt")},
        {false, "a\r\nDELE b", std::nullopt},
        {true, "a\nb", std::nullopt},
        {false, std::string("a\0b", 3), std::nullopt},
        {true, "half\x81", std::nullopt},  // not GB18030: no UTF-8 form
    };
    for (const Case& c : cases) {
        WireNames names;
        names.setUtf8(c.utf8);
        FtpError error;
        EXPECT_EQ(names.toWire(c.text, error), c.wire) << c.text;
        EXPECT_EQ(error.kind, c.wire ? FtpErrorKind::None : FtpErrorKind::InvalidArgument);
    }
}

TEST(WireNames, NamesComeInAsText) {
    struct Case {
        bool utf8;
        std::string wire;
        std::string text;
    };
    const Case cases[] = {
        {false, "plain.txt", "plain.txt"},
        {false, "中文.txt", "中文.txt"},  // a GBK server's bytes are the text
        {true, text::toUtf8("中文.txt"), "中文.txt"},
        {true, "中文.txt", "中文.txt"},  // GBK bytes on a UTF-8 server stay GBK
    };
    for (const Case& c : cases) {
        WireNames names;
        names.setUtf8(c.utf8);
        EXPECT_EQ(names.fromWire(c.wire), c.text) << c.text;
    }
}

// A GBK name listed by a UTF-8 server goes back in its own bytes, alone or as one part of a
// path, on every connection that shares the book; other parts still travel as UTF-8.
TEST(WireNames, ListedGbkNamesGoBackInTheirOwnBytes) {
    auto book = std::make_shared<RawNameBook>();
    WireNames lister, other;
    for (WireNames* names : {&lister, &other}) {
        names->setUtf8(true);
        names->setRawNameBook(book);
    }
    EXPECT_EQ(lister.fromWire("乙.txt"), "乙.txt");
    FtpError error;
    EXPECT_EQ(other.toWire("乙.txt", error), "乙.txt");
    EXPECT_EQ(other.toWire("/目录/乙.txt", error), text::toUtf8("/目录/") + "乙.txt");
    EXPECT_EQ(other.toWire("/目录/甲.txt", error), text::toUtf8("/目录/甲.txt"));
}

}  // namespace
}  // namespace lumaro::ftp_session
