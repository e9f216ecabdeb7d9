#pragma once
// Owning handles for libssh's session and channel, and the pieces of the user's SSH setup
// that the link reads from the environment.

#include <libssh/libssh.h>

#include <memory>
#include <string>

namespace lumaro::sftp_session {

struct SessionFree {
    void operator()(ssh_session session) const { ssh_free(session); }
};
struct ChannelFree {
    void operator()(ssh_channel channel) const { ssh_channel_free(channel); }
};
struct KeyFree {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using SessionHandle = std::unique_ptr<ssh_session_struct, SessionFree>;
using ChannelHandle = std::unique_ptr<ssh_channel_struct, ChannelFree>;
using KeyHandle = std::unique_ptr<ssh_key_struct, KeyFree>;

// $HOME, never the account's entry in the password file, so that a test or a user can give
// the program a home of its own. Empty when HOME is not set.
std::string userHome();
// `path` with a leading "~" as $HOME and "%d" as the SSH folder ($HOME/.ssh), as OpenSSH
// reads IdentityFile.
std::string expandUserPath(const std::string& path, const std::string& home);

}  // namespace lumaro::sftp_session
