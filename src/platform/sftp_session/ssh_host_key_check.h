#pragma once
// Judging the server's host key against the known-hosts files, before anything of the
// user's is offered: a known key goes on, a changed one is refused without asking, an
// unknown one is put to the settings' judge (none refuses it).

#include <optional>

#include "platform/ftp_session/ftp_error.h"
#include "platform/ftp_session/ssh_types.h"
#include "platform/sftp_session/ssh_handles.h"

namespace lumaro::sftp_session {

// The key the connected `session` showed, as texts (host and port as the caller connected
// to them); nullopt when it showed none.
std::optional<ftp_session::ServerHostKey> shownHostKey(ssh_session session, const std::string& host,
                                                       std::uint16_t port);

// Judges the key (its standing filled in here). None when the link may go on, else the
// failure to report; an accepted key that should be remembered is written to the user's
// known_hosts.
ftp_session::FtpError judgeHostKey(ssh_session session, ftp_session::ServerHostKey& key,
                                   const ftp_session::SshSettings& settings);

}  // namespace lumaro::sftp_session
