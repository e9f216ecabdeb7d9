// The program's command line: options, a link, a bad link and a bad option.
#include "frame/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/encoding.h"

namespace lumaro::frame {
namespace {

using Action = CommandLine::Action;

struct Case {
    std::vector<std::string> arguments;
    Action action;
    const char* host;     // of the link, "" for none
    const char* message;  // a part of the message, "" when there is none
};

const Case kCases[] = {
    {{}, Action::Run, "", ""},
    {{"--help"}, Action::Help, "", ""},
    {{"-h"}, Action::Help, "", ""},
    {{"--version"}, Action::Version, "", ""},
    {{"-V"}, Action::Version, "", ""},
    {{"--help", "--frob"}, Action::Help, "", ""},
    {{"ftp://127.0.0.1:2121/pub"}, Action::Run, "127.0.0.1", ""},
    {{"--", "ftp://[::1]/"}, Action::Run, "::1", ""},
    // After "--" an option's spelling is a link, and not an FTP one.
    {{"--", "--help"}, Action::BadLink, "", "只能打开以 ftp:// 或 sftp:// 开头的链接。"},
    {{"ftp://host:99999/"}, Action::BadLink, "", "无法打开链接“ftp://host:99999/”：\n"},
    {{"ftp://host:99999/"}, Action::BadLink, "", "端口无效"},
    {{"http://example.org/"}, Action::BadLink, "", "ftp://"},
    {{"/home/user/file.txt"}, Action::BadLink, "", "只能打开以 ftp:// 或 sftp:// 开头的链接。"},
    {{"ftp://host/%E8%B5%84"}, Action::Run, "host", ""},
    {{"sftp://user@sftp.example.org/home"}, Action::Run, "sftp.example.org", ""},
    {{"sftp://host:0/"}, Action::BadLink, "", "端口无效"},
    // The link is shown as the user gave it, Chinese included.
    {{"ftp://主机/"}, Action::BadLink, "", "ftp://主机/"},
    {{"--frob"}, Action::BadUsage, "", "未知选项“--frob”。"},
    {{"-x", "ftp://host/"}, Action::BadUsage, "", "lumaro --help"},
    {{"ftp://a/", "ftp://b/"}, Action::BadUsage, "", "只能给出一个链接。"},
};

class CommandLineCases : public ::testing::TestWithParam<Case> {};

// Arguments arrive as UTF-8; the test's literals are GB18030 texts.
std::vector<std::string> asUtf8(const std::vector<std::string>& gb) {
    std::vector<std::string> out;
    for (const std::string& a : gb) {
        out.push_back(text::toUtf8(a));
    }
    return out;
}

TEST_P(CommandLineCases, ReadsTheArguments) {
    const Case& c = GetParam();
    const CommandLine line = readCommandLine(asUtf8(c.arguments));
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.link.has_value(), std::string(c.host) != "");
    if (line.link) {
        EXPECT_EQ(line.link->host, c.host);
    }
    if (std::string(c.message).empty()) {
        EXPECT_EQ(line.message, "");
    } else {
        EXPECT_NE(line.message.find(c.message), std::string::npos) << line.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineCases, ::testing::ValuesIn(kCases));

// The program started with an sftp:// link connects over SFTP, on port 22 unless it says.
TEST(CommandLineLinks, AnSftpLinkKeepsItsProtocolUpToTheConnect) {
    for (const auto& [link, port] :
         {std::pair{"sftp://u:p@h/dir", 22}, {"SFTP://u@h:2222", 2222}}) {
        const CommandLine line = readCommandLine({link});
        ASSERT_TRUE(line.link) << link;
        const ftp::ConnectionString server = ftp::connectionStringFor(*line.link);
        EXPECT_EQ(server.protocol, ftp_session::Protocol::Sftp) << link;
        EXPECT_EQ(server.port, port) << link;
    }
    const CommandLine ftp = readCommandLine({"ftp://h/"});
    ASSERT_TRUE(ftp.link);
    EXPECT_EQ(ftp::connectionStringFor(*ftp.link).protocol, ftp_session::Protocol::Ftp);
}

TEST(CommandLineTexts, HelpNamesEveryOptionAndVersionTheProgramsVersion) {
    const std::string help = helpText();
    for (const char* part :
         {"--help", "--version", "ftp://", "sftp://", "~/.config/lumaro", "wangluo.ini"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(text::isValidGb(help));
    EXPECT_EQ(versionText(), std::string("Lumaro ") + LUMARO_VERSION + "\n");
}

}  // namespace
}  // namespace lumaro::frame
