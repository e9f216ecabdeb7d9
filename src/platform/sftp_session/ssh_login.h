#pragma once
// Logging in over a connected libssh session whose host key was accepted: the SSH agent,
// the given identity files, the user's own keys, then the password (password and
// keyboard-interactive), each only when the server lists its method.

#include <string>
#include <vector>

#include "platform/ftp_session/ftp_error.h"
#include "platform/sftp_session/ssh_handles.h"

namespace lumaro::sftp_session {

struct SshLogin {
    // Private key files in the order to offer them (missing or unreadable ones are passed).
    std::vector<std::string> keyFiles;
    std::string passwordUtf8;  // empty: no password login
};

// None when the server let the user in, else the failure (LoginRefused when every way was
// refused, Aborted, ConnectionClosed).
ftp_session::FtpError logIn(ssh_session session, const SshLogin& login);

}  // namespace lumaro::sftp_session
