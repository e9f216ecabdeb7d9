// ftp:// links as desktops hand them over and users type them: what each part becomes, and
// which links are refused and why.
#include "ftp/ftp_url.h"

#include <gtest/gtest.h>

#include <string>

namespace lumaro::ftp {
namespace {

constexpr auto kSftp = ftp_session::Protocol::Sftp;

struct Good {
    const char* link;
    FtpUrl url;
};

// Plain literals are GB18030 texts: "资料" here is the system text the path must become.
const Good kGood[] = {
    {"ftp://example.org", {"anonymous", "lumaro@", "example.org", 21, ""}},
    {"ftp://example.org/", {"anonymous", "lumaro@", "example.org", 21, ""}},
    {"FTP://Example.org:2121/pub", {"anonymous", "lumaro@", "Example.org", 2121, "/pub"}},
    {"ftp://user@host/pub/", {"user", "", "host", 21, "/pub"}},
    {"ftp://user:pass@host:21/a/b", {"user", "pass", "host", 21, "/a/b"}},
    {"ftp://user:@host", {"user", "", "host", 21, ""}},
    {"ftp://@host", {"anonymous", "lumaro@", "host", 21, ""}},
    {"ftp://host:/x", {"anonymous", "lumaro@", "host", 21, "/x"}},
    {"ftp://127.0.0.1:65535/", {"anonymous", "lumaro@", "127.0.0.1", 65535, ""}},
    {"ftp://[::1]:2121/pub", {"anonymous", "lumaro@", "::1", 2121, "/pub"}},
    {"ftp://u:p@[2001:db8::7]/", {"u", "p", "2001:db8::7", 21, ""}},
    {"ftp://[::ffff:127.0.0.1]", {"anonymous", "lumaro@", "::ffff:127.0.0.1", 21, ""}},
    // Escapes in the account: ":" "@" "/" "|" and a space belong to the user or password.
    {"ftp://a%3Ab:p%40ss%2F%7C%20x@host", {"a:b", "p@ss/| x", "host", 21, ""}},
    // An unescaped "@" in the password: the last "@" ends the account.
    {"ftp://u:p@ss@host", {"u", "p@ss", "host", 21, ""}},
    // UTF-8 escapes, as desktops write links, and raw UTF-8 as typed in a terminal.
    {"ftp://host/%E8%B5%84%E6%96%99/%E5%AD%90", {"anonymous", "lumaro@", "host", 21, "/资料/子"}},
    {"ftp://host/\xE8\xB5\x84\xE6\x96\x99", {"anonymous", "lumaro@", "host", 21, "/资料"}},
    // GBK escapes, as older Chinese programs write them.
    {"ftp://host/%D7%CA%C1%CF", {"anonymous", "lumaro@", "host", 21, "/资料"}},
    {"ftp://%E7%94%A8%E6%88%B7:%E5%AF%86@host", {"用户", "密", "host", 21, ""}},
    {"ftp://host/a%20b/%25", {"anonymous", "lumaro@", "host", 21, "/a b/%"}},
    // Query, fragment and the transfer type say nothing about where to go.
    {"ftp://host/pub?x=1#top", {"anonymous", "lumaro@", "host", 21, "/pub"}},
    {"ftp://host/pub/file.txt;type=i", {"anonymous", "lumaro@", "host", 21, "/pub/file.txt"}},
    {"ftp://host//srv/ftp", {"anonymous", "lumaro@", "host", 21, "//srv/ftp"}},
    // sftp:// links: port 22 unless they say, and no anonymous account (ssh's own user).
    {"sftp://user:pw@host/home/user", {"user", "pw", "host", 22, "/home/user", kSftp}},
    {"SFTP://Host", {"", "", "Host", 22, "", kSftp}},
    {"sftp://u@[::1]:2222/", {"u", "", "::1", 2222, "", kSftp}},
    {"sftp://%E7%94%A8%E6%88%B7@host/%E8%B5%84", {"用户", "", "host", 22, "/资", kSftp}},
};

class FtpUrlGood : public ::testing::TestWithParam<Good> {};

TEST_P(FtpUrlGood, ReadsEveryPart) {
    const FtpUrlParse parsed = parseFtpUrl(GetParam().link);
    ASSERT_EQ(parsed.error, FtpUrlError::None) << ftpUrlErrorText(parsed.error);
    ASSERT_TRUE(parsed.url);
    const FtpUrl& want = GetParam().url;
    EXPECT_EQ(parsed.url->user, want.user);
    EXPECT_EQ(parsed.url->password, want.password);
    EXPECT_EQ(parsed.url->host, want.host);
    EXPECT_EQ(parsed.url->port, want.port);
    EXPECT_EQ(parsed.url->path, want.path);
    EXPECT_EQ(parsed.url->protocol, want.protocol);
}

INSTANTIATE_TEST_SUITE_P(Links, FtpUrlGood, ::testing::ValuesIn(kGood));

struct Bad {
    const char* link;
    FtpUrlError error;
};

const Bad kBad[] = {
    {"", FtpUrlError::NotFtp},
    {"example.org", FtpUrlError::NotFtp},
    {"http://example.org/", FtpUrlError::NotFtp},
    {"ftps://example.org/", FtpUrlError::NotFtp},
    {"ftp:/example.org", FtpUrlError::NotFtp},
    {"ftp://", FtpUrlError::NoHost},
    {"ftp:///pub", FtpUrlError::NoHost},
    {"ftp://user:pass@/pub", FtpUrlError::NoHost},
    {"ftp://:21/", FtpUrlError::NoHost},
    {"ftp://[]/", FtpUrlError::NoHost},
    {"ftp://ho st/", FtpUrlError::BadHost},
    {"ftp://host%41/", FtpUrlError::BadHost},
    {"ftp://[::1/", FtpUrlError::BadHost},
    {"ftp://[::1]x/", FtpUrlError::BadHost},
    {"ftp://[example.org]/", FtpUrlError::BadHost},
    {"ftp://::1/", FtpUrlError::NoHost},
    {"ftp://host:0/", FtpUrlError::BadPort},
    {"ftp://host:65536/", FtpUrlError::BadPort},
    {"ftp://host:99999999999999999999/", FtpUrlError::BadPort},
    {"ftp://host:21a/", FtpUrlError::BadPort},
    {"ftp://host:-1/", FtpUrlError::BadPort},
    {"ftp://host/%", FtpUrlError::BadEscape},
    {"ftp://host/%4", FtpUrlError::BadEscape},
    {"ftp://host/%zz", FtpUrlError::BadEscape},
    {"ftp://u:%G0@host/", FtpUrlError::BadEscape},
    // CR and LF would end the FTP command early and start another one.
    {"ftp://host/a%0D%0ADELE%20x", FtpUrlError::ControlCharacter},
    {"ftp://u%0A:p@host/", FtpUrlError::ControlCharacter},
    {"ftp://u:p%00@host/", FtpUrlError::ControlCharacter},
    {"ftp://host/a\tb", FtpUrlError::ControlCharacter},
    {"ftp://host/%7F", FtpUrlError::ControlCharacter},
    {"ftp://host/%FF%FF", FtpUrlError::NotText},
    {"sftp:/host", FtpUrlError::NotFtp},
    {"ssh://host/", FtpUrlError::NotFtp},
    {"sftp://", FtpUrlError::NoHost},
    {"sftp://host:0/", FtpUrlError::BadPort},
    {"sftp://host/a%0Ab", FtpUrlError::ControlCharacter},
};

class FtpUrlBad : public ::testing::TestWithParam<Bad> {};

TEST_P(FtpUrlBad, IsRefusedWithItsReason) {
    const FtpUrlParse parsed = parseFtpUrl(GetParam().link);
    EXPECT_FALSE(parsed.url);
    EXPECT_EQ(parsed.error, GetParam().error);
    EXPECT_FALSE(ftpUrlErrorText(parsed.error).empty());
}

INSTANTIATE_TEST_SUITE_P(Links, FtpUrlBad, ::testing::ValuesIn(kBad));

TEST(FtpUrlConnection, ConnectsAsTheLinkSaysAndShowsTheHost) {
    const FtpUrl url = *parseFtpUrl("ftp://u:p%7Cq@[::1]:2121/pub").url;
    const ConnectionString c = connectionStringFor(url);
    EXPECT_EQ(c.name, "::1");
    EXPECT_EQ(c.host, "::1");
    EXPECT_EQ(c.port, 2121);
    EXPECT_EQ(c.user, "u");
    EXPECT_EQ(c.password, "p|q");
    EXPECT_EQ(c.protocol, ftp_session::Protocol::Ftp);
    const ConnectionString s = connectionStringFor(*parseFtpUrl("sftp://u@h:2200/x").url);
    EXPECT_EQ(s.port, 2200);
    EXPECT_EQ(s.protocol, ftp_session::Protocol::Sftp);
}

}  // namespace
}  // namespace lumaro::ftp
