/*
 * Implements the SshLinkTest helpers and a raw SFTP INIT/VERSION exchange. startServer must run
 * first, because request() and the host-key line read m_sshd. open() runs the link inside the
 * test's own HOME, and judgeAnswering() counts each host-key judgement in m_judged.
 */
#include "ssh_link_fixture.h"

#include <cstdint>

namespace lumaro::test {

void SshLinkTest::startServer(const SshdOptions& options, bool known) {
    std::string error;
    // A failed ASSERT returns from this void method at once, so key creation and known_hosts are
    // skipped when sshd did not start.
    m_sshd = SshdProcess::start(m_work.makeSubdir("sshd"), options, error);
    ASSERT_TRUE(m_sshd) << error;
    const std::string key = m_home.sshFolder() + "/id_ed25519";
    ASSERT_TRUE(makeSshKey(key, error)) << error;
    ASSERT_TRUE(m_sshd->authorize(publicKeyOf(key + ".pub")));
    if (known) {
        ASSERT_TRUE(m_home.addKnownHost(m_sshd->knownHostsLine()));
    }
}

sftp_session::SshLinkRequest SshLinkTest::request() const {
    sftp_session::SshLinkRequest request;
    request.host = "127.0.0.1";
    request.port = m_sshd->port();
    return request;
}

sftp_session::SshLinkResult SshLinkTest::open(const sftp_session::SshLinkRequest& request) {
    // The environment only lasts for this one call and is put back when openSshLink returns.
    ScopedSshEnvironment environment(m_home.path(), m_agentSocket);
    return sftp_session::openSshLink(request, m_abort);
}

ftp_session::SshSettings SshLinkTest::judgeAnswering(ftp_session::HostKeyVerdict verdict) {
    ftp_session::SshSettings settings;
    // The lambda captures this, so these settings must not outlive the fixture.
    settings.judge = [this, verdict](const ftp_session::ServerHostKey&) {
        ++m_judged;
        return verdict;
    };
    return settings;
}

int sftpVersionOver(sftp_session::SftpTransport& transport) {
    // uint32 length 5, byte SSH_FXP_INIT (1), uint32 version 3.
    const std::string init("\0\0\0\x05\x01\0\0\0\x03", 9);
    if (!transport.send(init)) {
        return -1;
    }
    std::string reply;
    char buffer[4096];
    // Short reads are added up until the 9 bytes of length, type and version are all there.
    while (reply.size() < 9) {
        const long got = transport.receive(buffer, sizeof buffer, std::chrono::seconds(10));
        // A timeout (0) fails the same way as an error does.
        if (got <= 0) {
            return -1;
        }
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    auto number = [&](std::size_t at) {
        // Reads four bytes at `at` as a big-endian uint32.
        std::uint32_t value = 0;
        for (std::size_t i = at; i < at + 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(reply[i]);
        }
        return value;
    };
    // SSH_FXP_VERSION is type 2; extensions may follow the version.
    if (number(0) + 4 < 9 || reply[4] != 2) {
        return -1;
    }
    return static_cast<int>(number(5));
}

}  // namespace lumaro::test
