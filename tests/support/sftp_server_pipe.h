#pragma once
// OpenSSH's real sftp-server, started by a test as a child process and spoken to over a
// socketpair: the link an SftpSession runs over in the tests, in place of an SSH connection.
// Each connect starts a server of its own, in the directory the test gives.
//
// Threads: opener() may be called from the session's thread while the test's thread kills the
// servers; the destructor ends every server still running.

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ftp_session/abort_signal.h"
#include "platform/sftp_session/sftp_session.h"
#include "platform/sftp_session/sftp_transport.h"

namespace lumaro::test {

class SftpServerPipe {
public:
    // `arguments` go to sftp-server after its start directory ("-R": read-only).
    explicit SftpServerPipe(std::string startDirectory, std::vector<std::string> arguments = {});
    ~SftpServerPipe();
    SftpServerPipe(const SftpServerPipe&) = delete;
    SftpServerPipe& operator=(const SftpServerPipe&) = delete;

    // Opens a link to a new sftp-server process; the request's host and user are not used.
    sftp_session::LinkOpener opener();
    // Kills every server started so far at once (SIGKILL), as a crash would.
    void killServers();

private:
    sftp_session::SshLinkResult open(ftp_session::AbortSignal& abort);

    std::string m_startDirectory;
    std::vector<std::string> m_arguments;
    std::mutex m_mutex;
    std::vector<pid_t> m_pids;
};

// A transport over one end of a connected stream socket, whatever serves the other end (a
// scripted fake server too). Stopped by `abort` as the real link is: the socket is shut down.
std::unique_ptr<sftp_session::SftpTransport> socketTransport(int fd,
                                                             ftp_session::AbortSignal& abort);

}  // namespace lumaro::test
