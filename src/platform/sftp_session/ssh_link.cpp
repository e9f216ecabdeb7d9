#include "platform/sftp_session/ssh_link.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/ftp_session/connect_any.h"
#include "platform/ftp_session/name_lookup.h"
#include "platform/sftp_session/ssh_channel_transport.h"
#include "platform/sftp_session/ssh_handles.h"
#include "platform/sftp_session/ssh_host_key_check.h"
#include "platform/sftp_session/ssh_login.h"
#include "platform/text/encoding.h"

namespace lumaro::sftp_session {
namespace {

using ftp_session::AbortSignal;
using ftp_session::ConnectFailure;
using ftp_session::Fd;
using ftp_session::FtpError;
using ftp_session::FtpErrorKind;
using ftp_session::TrackedSocket;
using ftp_session::WaitResult;

FtpError failure(FtpErrorKind kind, std::string message) {
    FtpError error;
    error.kind = kind;
    error.message = std::move(message);
    return error;
}

FtpError aborted() {
    return failure(FtpErrorKind::Aborted, "aborted");
}

// Where the link goes once the user's SSH configuration had its say.
struct Target {
    std::string host;  // the HostName for an alias, else the host as given
    std::uint16_t port = 22;
};

std::string optionText(ssh_session session, ssh_options_e option) {
    char* value = nullptr;
    if (ssh_options_get(session, option, &value) != SSH_OK || value == nullptr) {
        return {};
    }
    std::string text(value);
    ssh_string_free_char(value);
    return text;
}

// The user's setup read from $HOME: the SSH folder, known-hosts files and the config file;
// then what the request names itself, which wins over the config.
Target configure(ssh_session session, const SshLinkRequest& request, const std::string& home) {
    const bool no = false;
    ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(session, SSH_OPTIONS_HOST, request.host.c_str());
    if (!home.empty()) {
        const std::string folder = home + "/.ssh";
        ssh_options_set(session, SSH_OPTIONS_SSH_DIR, folder.c_str());
        ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, (folder + "/known_hosts").c_str());
        ssh_options_parse_config(session, (folder + "/config").c_str());
    }
    ssh_options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/etc/ssh/ssh_known_hosts");
    ssh_options_parse_config(session, "/etc/ssh/ssh_config");
    if (request.port != 0) {
        const unsigned port = request.port;
        ssh_options_set(session, SSH_OPTIONS_PORT, &port);
    }
    if (!request.user.empty()) {
        ssh_options_set(session, SSH_OPTIONS_USER, request.user.c_str());
    }
    Target target;
    target.host = optionText(session, SSH_OPTIONS_HOST);
    unsigned port = 0;
    if (ssh_options_get_port(session, &port) == SSH_OK && port != 0 && port <= 65535) {
        target.port = static_cast<std::uint16_t>(port);
    }
    return target;
}

// The keys to offer after the agent's: the request's, the user's usual ones, the config's.
std::vector<std::string> keyFiles(ssh_session session, const SshLinkRequest& request,
                                  const std::string& home) {
    std::vector<std::string> files;
    for (const std::string& file : request.settings.identityFiles) {
        files.push_back(expandUserPath(file, home));
    }
    if (home.empty()) {
        return files;
    }
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        files.push_back(home + "/.ssh/" + name);
    }
    // libssh keeps the config's IdentityFile first in its list, ahead of its own defaults.
    const std::string configured = optionText(session, SSH_OPTIONS_IDENTITY);
    if (!configured.empty()) {
        const std::string path = expandUserPath(configured, home);
        bool known = false;
        for (const std::string& file : files) {
            known = known || file == path;
        }
        if (!known) {
            files.push_back(path);
        }
    }
    return files;
}

// Name lookup and TCP connect within the connect timeout, ours so that the abort signal
// knows the socket.
FtpError connectSocket(const Target& target, const SshLinkRequest& request, AbortSignal& abort,
                       TrackedSocket& socket) {
    FtpError failure;
    Fd fd = ftp_session::connectToHost(target.host, target.port, request.timeouts.connect,
                                       abort.eventFd(), ftp_session::systemLookup, failure);
    if (!fd.valid()) {
        return failure;
    }
    socket = TrackedSocket(abort, std::move(fd));
    return {};
}

// Lends libssh the socket: libssh never closes a descriptor it was given, so the tracked
// socket stays the one owner, known to the abort signal until it is closed.
bool lendSocket(ssh_session session, const TrackedSocket& socket) {
    const int one = 1;
    ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ftp_session::enableKeepAlive(socket.get());
    const socket_t fd = socket.get();
    return ssh_options_set(session, SSH_OPTIONS_FD, &fd) == SSH_OK;
}

void setTimeout(ssh_session session, std::chrono::milliseconds timeout) {
    const long seconds = static_cast<long>(timeout.count() / 1000);
    const long micro = static_cast<long>((timeout.count() % 1000) * 1000);
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT_USEC, &micro);
}

// A libssh failure as ours: the abort that caused it, a timeout, or what libssh said.
FtpError sshFailure(ssh_session session, AbortSignal& abort, FtpErrorKind kind,
                    const std::string& what) {
    if (abort.triggered()) {
        return aborted();
    }
    const std::string said = ssh_get_error(session);
    if (said.find("imeout") != std::string::npos || said.find("timed out") != std::string::npos) {
        return failure(FtpErrorKind::Timeout, what + ": " + said);
    }
    return failure(kind, what + ": " + said);
}

}  // namespace

SshLinkResult openSshLink(const SshLinkRequest& request, AbortSignal& abort) {
    SshLinkResult out;
    if (abort.triggered()) {
        out.error = aborted();
        return out;
    }
    TrackedSocket socket;  // before the session: closed after libssh let go of it
    SessionHandle session(ssh_new());
    if (!session) {
        out.error = failure(FtpErrorKind::ConnectFailed, "cannot start an SSH session");
        return out;
    }
    const std::string home = userHome();
    const Target target = configure(session.get(), request, home);
    // Read before the handshake, while libssh still holds the config's IdentityFile as
    // written (it expands "~" from the password file later).
    SshLogin login{keyFiles(session.get(), request, home), text::toUtf8(request.password)};
    out.error = connectSocket(target, request, abort, socket);
    if (out.error) {
        return out;
    }
    if (!lendSocket(session.get(), socket)) {
        out.error = failure(FtpErrorKind::ConnectFailed, "cannot hand the socket to libssh");
        return out;
    }
    setTimeout(session.get(), request.timeouts.reply);
    if (ssh_connect(session.get()) != SSH_OK) {
        out.error = sshFailure(session.get(), abort, FtpErrorKind::ConnectFailed,
                               "the SSH handshake with " + target.host + " failed");
        return out;
    }
    out.hostKey = shownHostKey(session.get(), request.host, target.port);
    if (!out.hostKey) {
        out.error = sshFailure(session.get(), abort, FtpErrorKind::ConnectFailed,
                               "the server showed no host key");
        return out;
    }
    out.error = judgeHostKey(session.get(), *out.hostKey, request.settings);
    if (!out.error && abort.triggered()) {
        out.error = aborted();
    }
    if (out.error) {
        ssh_disconnect(session.get());
        return out;
    }
    out.error = logIn(session.get(), login);
    if (out.error) {
        if (abort.triggered()) {
            out.error = aborted();
        }
        return out;
    }
    ChannelHandle channel(ssh_channel_new(session.get()));
    if (!channel || ssh_channel_open_session(channel.get()) != SSH_OK) {
        out.error = sshFailure(session.get(), abort, FtpErrorKind::ConnectionClosed,
                               "cannot open an SSH channel");
        channel.reset();
        return out;
    }
    if (ssh_channel_request_subsystem(channel.get(), "sftp") != SSH_OK) {
        out.error = sshFailure(session.get(), abort, FtpErrorKind::CommandRefused,
                               "the server offers no SFTP");
        channel.reset();
        return out;
    }
    out.transport = std::make_unique<SshChannelTransport>(abort, std::move(socket),
                                                          std::move(session), std::move(channel));
    return out;
}

}  // namespace lumaro::sftp_session
