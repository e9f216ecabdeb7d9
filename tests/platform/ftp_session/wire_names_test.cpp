// WireNames: names between the system's GB18030 texts and the FTP wire, both ways. Plain
// literals are GB18030 texts in this build, so they are also the GBK bytes of their names;
// text::toUtf8 gives the UTF-8 bytes.

#include "platform/ftp_session/wire_names.h"

#include <gtest/gtest.h>

#include "platform/text/encoding.h"

namespace lumaro::ftp_session {
namespace {

using text::toUtf8;

// U+FFFD in GB18030: how a byte valid in no encoding shows.
const std::string kBad = "\x84\x31\xA4\x37";

std::vector<std::string> readNames(const WireNames& names, std::string_view directory,
                                   const std::vector<std::string>& wire) {
    std::vector<RemoteEntry> entries;
    for (const std::string& w : wire) {
        entries.push_back(RemoteEntry{w, false, 0});
    }
    names.readListing(directory, entries, 0);
    std::vector<std::string> texts;
    for (const RemoteEntry& e : entries) {
        texts.push_back(e.name);
    }
    return texts;
}

enum class Utf8Said { Nothing, Accepted, Announced };

WireNames wireNames(Utf8Said said, std::shared_ptr<ListedNameBook> book = {}) {
    WireNames names;
    names.setUtf8(said == Utf8Said::Announced);
    names.setUtf8Accepted(said == Utf8Said::Accepted);
    if (book) {
        names.setNameBook(std::move(book));
    }
    return names;
}

// With nothing listed yet: GBK unless the server said it takes UTF-8.
TEST(WireNames, NewNamesGoOutAsTheServerSaid) {
    struct Case {
        Utf8Said said;
        std::string text;
        std::optional<std::string> wire;  // nullopt: refused as InvalidArgument
    };
    const Case cases[] = {
        {Utf8Said::Nothing, "plain.txt", "plain.txt"},
        {Utf8Said::Nothing, "中文.txt", "中文.txt"},
        {Utf8Said::Accepted, "中文.txt", toUtf8("中文.txt")},
        {Utf8Said::Announced, "plain.txt", "plain.txt"},
        {Utf8Said::Announced, "中文.txt", toUtf8("中文.txt")},
        {Utf8Said::Announced, "/目录/中文.txt", toUtf8("/目录/中文.txt")},
        {Utf8Said::Nothing, "a\r\nDELE b", std::nullopt},
        {Utf8Said::Announced, "a\nb", std::nullopt},
        {Utf8Said::Nothing, std::string("a\0b", 3), std::nullopt},
        {Utf8Said::Announced, "half\x81", std::nullopt},  // not GB18030: no UTF-8 form
    };
    for (const Case& c : cases) {
        const WireNames names = wireNames(c.said);
        FtpError error;
        EXPECT_EQ(names.toWire(c.text, error), c.wire) << c.text;
        EXPECT_EQ(error.kind, c.wire ? FtpErrorKind::None : FtpErrorKind::InvalidArgument);
    }
}

// Each listed name is read in the encoding of its bytes; names valid both ways ("数据" in
// UTF-8 reads as GBK "鏁版嵁"; GBK "图片", "目录", "锟斤拷" are valid UTF-8) go with the other
// names of the listing, and with UTF-8 when those do not tell or the server announced UTF8.
TEST(WireNames, ListedNamesAreReadInTheirOwnEncoding) {
    struct Case {
        const char* what;
        Utf8Said said;
        std::vector<std::string> wire;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"one of each, two readings of 数据 left to UTF-8",
         Utf8Said::Nothing,
         {toUtf8("子目录"), "报告.txt", toUtf8("数据.bin"), "a.txt"},
         {"子目录", "报告.txt", "数据.bin", "a.txt"}},
        {"mostly GBK: short GBK names valid as UTF-8 are GBK",
         Utf8Said::Accepted,
         {"报告.txt", "资料.doc", "备份.zip", "图片.png", "目录", "锟斤拷", toUtf8("子目录"),
          toUtf8("新文件.txt")},
         {"报告.txt", "资料.doc", "备份.zip", "图片.png", "目录", "锟斤拷", "子目录",
          "新文件.txt"}},
        {"mostly UTF-8: two readings go to UTF-8",
         Utf8Said::Nothing,
         {toUtf8("子目录"), toUtf8("新文件.txt"), toUtf8("数据.bin"), "报告.txt"},
         {"子目录", "新文件.txt", "数据.bin", "报告.txt"}},
        {"announced UTF8: two readings are UTF-8 whatever the others are",
         Utf8Said::Announced,
         {"报告.txt", "资料.doc", "图片.png"},
         {"报告.txt", "资料.doc", text::utf8ToGbLossy("图片.png")}},
        {"valid in neither: marked, in the listing's leaning",
         Utf8Said::Nothing,
         {"\xFF\xFF"
          "x.bin",
          "报告\xFF.txt", "资料.doc"},
         {kBad + kBad + "x.bin", "报告" + kBad + ".txt", "资料.doc"}},
    };
    for (const Case& c : cases) {
        const WireNames names = wireNames(c.said);
        const std::vector<std::string>& expected = c.texts;
        EXPECT_EQ(readNames(names, "/d", c.wire), expected) << c.what;
        // Every name goes back in the bytes it was listed in, alone and below its directory.
        for (std::size_t i = 0; i < c.wire.size(); ++i) {
            FtpError error;
            EXPECT_EQ(names.toWire("/d//" + expected[i], error), "/d//" + c.wire[i]) << c.what;
            EXPECT_EQ(names.toWire(expected[i], error), c.wire[i]) << c.what;
        }
    }
}

// A listing whose own names do not tell goes with the server's earlier listings.
TEST(WireNames, TwoReadingsFollowTheServersOtherListings) {
    for (const auto& [earlier, text] : {std::pair{std::string("报告.txt"), std::string("图片")},
                                        std::pair{toUtf8("子目录"), text::utf8ToGbLossy("图片")}}) {
        const WireNames names = wireNames(Utf8Said::Nothing);
        readNames(names, "/", {earlier});
        EXPECT_EQ(readNames(names, "/pics", {"图片"}), std::vector<std::string>{text}) << text;
    }
}

// New names are written as the names of their directory are, else of the server, else
// UTF-8 when the server accepted OPTS UTF8 ON, else GBK; parts above keep their listed bytes.
TEST(WireNames, NewNamesAreWrittenAsTheServersNamesAre) {
    auto book = std::make_shared<ListedNameBook>();
    const WireNames names = wireNames(Utf8Said::Accepted, book);
    readNames(names, "/", {"旧目录", "报告.txt", toUtf8("子目录")});
    readNames(names, "/旧目录", {"资料.doc"});
    readNames(names, toUtf8("/子目录"), {toUtf8("数据.bin"), toUtf8("表.txt")});
    const WireNames announced = wireNames(Utf8Said::Announced, book);
    struct Case {
        const WireNames& names;
        std::string text;
        std::string wire;
    };
    const Case cases[] = {
        {names, "/新.txt", "/新.txt"},                        // "/" is mostly GBK
        {names, "/旧目录/新.txt", "/旧目录/新.txt"},          // so is /旧目录
        {names, "/子目录/新.txt", toUtf8("/子目录/新.txt")},  // /子目录 is UTF-8
        // /子目录/新 was never listed: the server's names so far are mostly GBK.
        {names, "/子目录/新/深.txt", toUtf8("/子目录/新/") + "深.txt"},
        {announced, "/旧目录/新.txt", "/旧目录/" + toUtf8("新.txt")},
    };
    for (const Case& c : cases) {
        FtpError error;
        EXPECT_EQ(c.names.toWire(c.text, error), c.wire) << c.text;
    }
}

// A path from PWD comes in part by part and goes back as it came.
TEST(WireNames, RepliedPathsGoBackAsTheyCame) {
    const WireNames names = wireNames(Utf8Said::Nothing);
    const std::string wire = "/报告/" + toUtf8("子目录") + "/x\xFF";
    const std::string path = names.fromWire(wire);
    EXPECT_EQ(path, "/报告/子目录/x" + kBad);
    FtpError error;
    EXPECT_EQ(names.toWire(path, error), wire);
}

// Names of different bytes that read alike (one name written by a UTF-8 client and by a GBK
// client; two names valid in no encoding) are shown apart: the lowest bytes keep the text,
// the others show their bytes before the extension; each text goes back as its own bytes.
TEST(WireNames, NamesThatReadAlikeAreShownApart) {
    struct Case {
        const char* what;
        Utf8Said said;
        std::vector<std::string> wire;
        std::vector<std::string> texts;
    };
    const std::string utf8Name = "中文 [%E4%B8%AD%E6%96%87].txt";
    const Case cases[] = {
        {"UTF-8 and GBK bytes of one file name",
         Utf8Said::Announced,
         {toUtf8("中文.txt"), "中文.txt", "a.txt"},
         {utf8Name, "中文.txt", "a.txt"}},
        {"UTF-8 and GBK bytes of one directory name, no extension",
         Utf8Said::Nothing,
         {toUtf8("子目录"), "子目录", toUtf8("数据.bin")},
         {"子目录 [%E5%AD%90%E7%9B%AE%E5%BD%95]", "子目录", "数据.bin"}},
        {"an extension that is not ASCII: every byte in the brackets",
         Utf8Said::Announced,
         {"报告.文", toUtf8("报告.文")},
         {"报告.文", "报告 [%E6%8A%A5%E5%91%8A%2E%E6%96%87].文"}},
        {"valid in neither encoding, both shown with U+FFFD",
         Utf8Said::Nothing,
         {"\xFF\xFF.bin", "\xFF\xFE.bin"},
         {kBad + kBad + " [%FF%FF].bin", kBad + kBad + ".bin"}},
        {"a real name that already reads like the set-apart one",
         Utf8Said::Announced,
         {"中文 [%E4%B8%AD%E6%96%87].txt", toUtf8("中文.txt"), "中文.txt"},
         {utf8Name, "中文 [%E4%B8%AD%E6%96%87] [%E4%B8%AD%E6%96%87].txt", "中文.txt"}},
        {"the same bytes listed twice keep one text",
         Utf8Said::Nothing,
         {"中文.txt", "中文.txt"},
         {"中文.txt", "中文.txt"}},
    };
    for (const Case& c : cases) {
        const WireNames names = wireNames(c.said);
        const std::vector<std::string>& expected = c.texts;
        EXPECT_EQ(readNames(names, "/d", c.wire), expected) << c.what;
        for (std::size_t i = 0; i < c.wire.size(); ++i) {
            FtpError error;
            EXPECT_EQ(names.toWire("/d/" + expected[i], error), "/d/" + c.wire[i]) << c.what;
        }
    }
}

// A directory told by PWD comes back as the text its listing showed, set apart or not; one
// never listed that reads like a listed one of other bytes is set apart too.
TEST(WireNames, RepliedPathsKeepTheTextsTheirListingShowed) {
    const WireNames names = wireNames(Utf8Said::Nothing);
    readNames(names, "/", {toUtf8("子目录"), "子目录", toUtf8("数据.bin")});
    const std::string utf8Dir = "/子目录 [%E5%AD%90%E7%9B%AE%E5%BD%95]";
    EXPECT_EQ(names.fromWire(toUtf8("/子目录")), utf8Dir);
    EXPECT_EQ(names.fromWire("/子目录"), "/子目录");
    readNames(names, "/m", {"子目录"});
    EXPECT_EQ(names.fromWire("/m/" + toUtf8("子目录")), "/m" + utf8Dir);
    // And back out: each text is still its own bytes.
    FtpError error;
    EXPECT_EQ(names.toWire(utf8Dir + "/x", error), toUtf8("/子目录") + "/x");
    EXPECT_EQ(names.toWire("/子目录/x", error), "/子目录/x");
    EXPECT_EQ(names.toWire("/m" + utf8Dir, error), "/m" + toUtf8("/子目录"));
    EXPECT_EQ(names.toWire("/m/子目录", error), "/m/子目录");
}

}  // namespace
}  // namespace lumaro::ftp_session
