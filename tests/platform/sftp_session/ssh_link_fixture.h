#pragma once
// A test sshd on loopback and a home of the test's own for the code under test: a user key
// authorized by the server, the server's host key known or not, an agent when asked.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ftp_session/abort_signal.h"
#include "platform/sftp_session/ssh_link.h"
#include "support/ssh_test_setup.h"
#include "support/sshd_process.h"
#include "support/temp_dir.h"

namespace lumaro::test {

class SshLinkTest : public ::testing::Test {
protected:
    // Starts sshd with `options`; the user's key (~/.ssh/id_ed25519) is made and authorized,
    // and the server's host key is put in known_hosts when `known`.
    void startServer(const SshdOptions& options = {}, bool known = true);

    // A request for 127.0.0.1 on the server's port, as the current user.
    sftp_session::SshLinkRequest request() const;
    // Opens the link with HOME (and SSH_AUTH_SOCK, when agentSocket is set) of the test.
    sftp_session::SshLinkResult open(const sftp_session::SshLinkRequest& request);

    // A judge that answers `verdict` and counts how often it was asked.
    ftp_session::SshSettings judgeAnswering(ftp_session::HostKeyVerdict verdict);

    TempDir m_work{"lumaro-ssh-link"};
    SshTestHome m_home;
    std::unique_ptr<SshdProcess> m_sshd;
    std::string m_agentSocket;
    int m_judged = 0;
    // Declared last: a transport still open at the end goes before its signal.
    ftp_session::AbortSignal m_abort;
};

// Sends SFTP's INIT (version 3) and reads the VERSION reply; the version the server
// answered, -1 when no proper reply came.
int sftpVersionOver(sftp_session::SftpTransport& transport);

}  // namespace lumaro::test
