#pragma once
// A folder on the disk served by a real sftp-server, and a session connected to it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sftp_session/sftp_session.h"
#include "support/sftp_server_pipe.h"
#include "support/temp_dir.h"

namespace lumaro::test {

class SftpFixture : public ::testing::Test {
protected:
    // Connects a new session to a new server of `root` (arguments: sftp-server's own).
    std::unique_ptr<sftp_session::SftpSession> connectSession(
        std::vector<std::string> arguments = {}, ftp_session::FtpTimeouts timeouts = {}) {
        m_server = std::make_unique<SftpServerPipe>(m_root.str(), std::move(arguments));
        auto session = std::make_unique<sftp_session::SftpSession>(timeouts, m_server->opener());
        EXPECT_TRUE(session->connect("localhost", 0, "", "")) << session->lastError().message;
        return session;
    }

    // The root as the server names it (the temporary folder may lie behind a link).
    std::string rootPath() const { return std::filesystem::canonical(m_root.path()).string(); }
    // A path on the disk below the root from its raw bytes.
    std::filesystem::path disk(const std::string& bytes) const { return m_root.path() / bytes; }

    TempDir m_root{"lumaro-sftp"};
    std::unique_ptr<SftpServerPipe> m_server;
};

}  // namespace lumaro::test
