// The server's host key, judged before any login: known (plain or hashed), unknown (refused,
// accepted once, accepted and remembered) and changed.

#include "ssh_link_fixture.h"

namespace lumaro::test {
namespace {

using ftp_session::FtpErrorKind;
using ftp_session::HostKeyVerdict;
using Standing = ftp_session::ServerHostKey::Standing;

TEST_F(SshLinkTest, ReportsTheKnownKeyAsOpenSshPrintsIt) {
    startServer();
    auto link = open(request());
    ASSERT_TRUE(link.transport) << link.error.message;
    ASSERT_TRUE(link.hostKey);
    EXPECT_EQ("127.0.0.1", link.hostKey->host);
    EXPECT_EQ(m_sshd->port(), link.hostKey->port);
    EXPECT_EQ("ssh-ed25519", link.hostKey->type);
    EXPECT_EQ(m_sshd->hostKeyFingerprint(), link.hostKey->fingerprint);
    EXPECT_EQ(Standing::Known, link.hostKey->standing);
}

TEST_F(SshLinkTest, KnowsTheKeyFromAHashedKnownHostsFile) {
    startServer();
    ASSERT_TRUE(m_home.hashKnownHosts());
    auto ask = request();
    ask.settings = judgeAnswering(HostKeyVerdict::Refuse);
    auto link = open(ask);
    EXPECT_TRUE(link.transport) << link.error.message;
    EXPECT_EQ(0, m_judged);
}

// Refused by default, and before anything of the user's went to the server: the server
// never saw a login attempt.
TEST_F(SshLinkTest, RefusesAnUnknownKeyBeforeAnyLogin) {
    startServer({}, false);
    auto link = open(request());
    EXPECT_FALSE(link.transport);
    EXPECT_EQ(FtpErrorKind::HostKeyUnknown, link.error.kind) << link.error.message;
    ASSERT_TRUE(link.hostKey);
    EXPECT_EQ(Standing::Unknown, link.hostKey->standing);
    EXPECT_EQ(m_sshd->hostKeyFingerprint(), link.hostKey->fingerprint);
    EXPECT_NE(std::string::npos, link.error.message.find(m_sshd->hostKeyFingerprint()));
    ASSERT_TRUE(m_sshd->waitForLog("Connection closed by 127.0.0.1") ||
                m_sshd->waitForLog("Disconnected from"))
        << m_sshd->log();
    EXPECT_EQ(std::string::npos, m_sshd->log().find("userauth-request")) << m_sshd->log();
}

// The judge is asked once; only "remember" writes known_hosts, in OpenSSH's format, and a
// remembered key is known next time without asking.
TEST_F(SshLinkTest, AcceptsAnUnknownKeyOnceOrForGood) {
    startServer({}, false);
    const std::string host = "[127.0.0.1]:" + std::to_string(m_sshd->port());
    auto once = request();
    once.settings = judgeAnswering(HostKeyVerdict::Accept);
    auto link = open(once);
    ASSERT_TRUE(link.transport) << link.error.message;
    EXPECT_EQ(1, m_judged);
    EXPECT_FALSE(m_home.knowsHost(host));
    link.transport.reset();

    auto remember = request();
    remember.settings = judgeAnswering(HostKeyVerdict::AcceptAndRemember);
    link = open(remember);
    ASSERT_TRUE(link.transport) << link.error.message;
    EXPECT_EQ(2, m_judged);
    EXPECT_TRUE(m_home.knowsHost(host));
    link.transport.reset();

    link = open(request());
    ASSERT_TRUE(link.transport) << link.error.message;
    EXPECT_EQ(Standing::Known, link.hostKey->standing);
}

TEST_F(SshLinkTest, RefusesAChangedKeyWhateverTheJudgeSays) {
    startServer();
    std::string error;
    ASSERT_TRUE(m_sshd->newHostKey(error)) << error;
    auto ask = request();
    ask.settings = judgeAnswering(HostKeyVerdict::AcceptAndRemember);
    auto link = open(ask);
    EXPECT_FALSE(link.transport);
    EXPECT_EQ(FtpErrorKind::HostKeyChanged, link.error.kind) << link.error.message;
    EXPECT_EQ(0, m_judged);
    ASSERT_TRUE(link.hostKey);
    EXPECT_EQ(Standing::Changed, link.hostKey->standing);
    EXPECT_NE(std::string::npos, link.error.message.find(m_sshd->hostKeyFingerprint()));
}

}  // namespace
}  // namespace lumaro::test
