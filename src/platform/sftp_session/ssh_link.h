#pragma once
// An SSH connection to a server, made and kept by libssh, carrying the "sftp" subsystem:
// the TCP connect (ours, so that an AbortSignal can shut its socket down), the user's SSH
// setup read from $HOME/.ssh/config (Host aliases, HostName, Port, User, IdentityFile), the
// host key judged against $HOME/.ssh/known_hosts and /etc/ssh/ssh_known_hosts (hashed
// entries too) before anything of the user's is offered, then the logins in order: the SSH
// agent ($SSH_AUTH_SOCK), the identity files of the settings, the user's keys
// ($HOME/.ssh/id_ed25519, id_ecdsa, id_rsa, and IdentityFile), the password (password and
// keyboard-interactive).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ftp_session/abort_signal.h"
#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/ftp_limits.h"
#include "platform/ftp_session/ssh_types.h"
#include "platform/sftp_session/sftp_transport.h"

namespace lumaro::sftp_session {

struct SshLinkRequest {
    std::string host;  // a Host alias of the user's SSH configuration, a name or an address
    std::uint16_t port = 0;  // 0: the configuration's Port for the host, else 22
    std::string user;        // empty: the configuration's User for the host, else the login name
    std::string password;    // the system's text (GB18030); sent as UTF-8
    ftp_session::SshSettings settings;
    ftp_session::FtpTimeouts timeouts;
};

struct SshLinkResult {
    std::unique_ptr<SftpTransport> transport;  // null when the link could not be made
    ftp_session::FtpError error;  // why not: ConnectFailed, HostKeyUnknown, HostKeyChanged,
                                  // LoginRefused, Timeout, Aborted, ...
    // The key the server showed, once it did (also when it was refused).
    std::optional<ftp_session::ServerHostKey> hostKey;
};

// Opens the link; `abort` ends it at any step (the name lookup and the handshake included)
// and later stops the transport.
SshLinkResult openSshLink(const SshLinkRequest& request, ftp_session::AbortSignal& abort);

}  // namespace lumaro::sftp_session
