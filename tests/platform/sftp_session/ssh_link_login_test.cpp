// Logins over the SSH link: the user's own key, a key file given in the settings, the agent,
// a Host alias of the user's config, the password and keyboard-interactive, and refusal.

#include <filesystem>

#include "ssh_link_fixture.h"

namespace lumaro::test {
namespace {

using ftp_session::FtpErrorKind;

TEST_F(SshLinkTest, LogsInWithTheUsersOwnKeyAndCarriesSftp) {
    startServer();
    auto link = open(request());
    ASSERT_TRUE(link.transport) << link.error.message;
    EXPECT_EQ(3, sftpVersionOver(*link.transport));
}

// Keys elsewhere than ~/.ssh/id_ed25519: the agent's, and one given in the settings.
TEST_F(SshLinkTest, LogsInWithAKeyOfTheAgentOrOfTheSettings) {
    startServer();
    const std::string key = m_work.child("moved_key");
    std::filesystem::rename(m_home.sshFolder() + "/id_ed25519", key);
    std::filesystem::rename(m_home.sshFolder() + "/id_ed25519.pub", key + ".pub");
    ASSERT_EQ(FtpErrorKind::LoginRefused, open(request()).error.kind);

    auto withSettings = request();
    withSettings.settings.identityFiles = {key};
    auto link = open(withSettings);
    EXPECT_TRUE(link.transport) << link.error.message;
    link.transport.reset();

    SshAgentProcess agent(m_work.str(), key);
    ASSERT_TRUE(agent.ok()) << agent.error();
    m_agentSocket = agent.socket();
    link = open(request());
    EXPECT_TRUE(link.transport) << link.error.message;
}

// "Host shelf" with HostName, Port, User and IdentityFile (written with "~") is followed;
// nothing in the request names them.
TEST_F(SshLinkTest, FollowsAHostAliasOfTheUsersConfig) {
    startServer();
    const std::string key = m_home.sshFolder() + "/shelf_key";
    std::filesystem::rename(m_home.sshFolder() + "/id_ed25519", key);
    std::filesystem::rename(m_home.sshFolder() + "/id_ed25519.pub", key + ".pub");
    const char* user = std::getenv("USER");
    ASSERT_TRUE(m_home.writeConfig(
        "Host shelf\n  HostName 127.0.0.1\n  Port " + std::to_string(m_sshd->port()) + "\n  User " +
        (user != nullptr ? user : "root") + "\n  IdentityFile ~/.ssh/shelf_key\n"));
    sftp_session::SshLinkRequest alias;
    alias.host = "shelf";
    auto link = open(alias);
    ASSERT_TRUE(link.transport) << link.error.message;
    ASSERT_TRUE(link.hostKey);
    EXPECT_EQ("shelf", link.hostKey->host);
    EXPECT_EQ(m_sshd->port(), link.hostKey->port);
    EXPECT_EQ(ftp_session::ServerHostKey::Standing::Known, link.hostKey->standing);
}

TEST_F(SshLinkTest, RefusedWhenTheServerTakesNothingOffered) {
    startServer({.passwordLogin = true});
    std::filesystem::remove(m_home.sshFolder() + "/id_ed25519");
    auto refused = request();
    refused.password = "wrong";
    auto link = open(refused);
    EXPECT_FALSE(link.transport);
    EXPECT_EQ(FtpErrorKind::LoginRefused, link.error.kind) << link.error.message;
    EXPECT_TRUE(link.hostKey);
}

// The password is the system's GB18030 text; the account's password is its UTF-8 spelling.
struct PasswordCase {
    const char* name;
    SshdOptions options;
};
void PrintTo(const PasswordCase& method, std::ostream* out) {
    *out << method.name;
}

class SshPasswordTest : public SshLinkTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(SshPasswordTest, LogsInWithTheRightPasswordOnly) {
    LocalAccount account("\xe5\xaf\x86\xe7\xa0\x81-pass");  // 密码-pass in UTF-8
    if (!account.unavailable().empty()) {
        GTEST_SKIP() << account.unavailable();
    }
    startServer(GetParam().options);
    auto login = request();
    login.user = account.name();
    login.password = "\xc3\xdc\xc2\xeb-pass";  // 密码-pass in GB18030
    auto link = open(login);
    ASSERT_TRUE(link.transport) << link.error.message;
    EXPECT_EQ(3, sftpVersionOver(*link.transport));
    link.transport.reset();

    login.password = "\xc3\xdc\xc2\xeb-wrong";
    EXPECT_EQ(FtpErrorKind::LoginRefused, open(login).error.kind);
}

INSTANTIATE_TEST_SUITE_P(Methods, SshPasswordTest,
                         ::testing::Values(PasswordCase{"Password", {.passwordLogin = true}},
                                           PasswordCase{"KeyboardInteractive",
                                                        {.keyboardInteractive = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumaro::test
