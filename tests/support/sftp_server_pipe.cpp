/*
 * Gives each opened link its own SFTP server subprocess, reached over one end of a Unix socket
 * pair that is wrapped as an SftpTransport. open spawns the binary with the other end as its stdin
 * and stdout and records its pid. The local end goes into SocketTransport, whose send and receive
 * loop over a non-blocking socket and wait through ftp_session::waitFor, so the shared AbortSignal
 * can interrupt them. Each failure stores its reason for why(). killServers, also run by the
 * destructor, kills and reaps every recorded server, and the opener captures `this`, so the pipe
 * must outlive its links.
 */
#include "support/sftp_server_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ftp_session/socket_io.h"

extern char** environ;

namespace lumaro::test {

namespace {

using ftp_session::AbortSignal;
using ftp_session::Fd;
using ftp_session::FtpError;
using ftp_session::FtpErrorKind;
using ftp_session::TrackedSocket;
using ftp_session::WaitResult;

constexpr char kSftpServer[] = "/usr/lib/openssh/sftp-server";
constexpr std::chrono::milliseconds kSendWait{20000};

class SocketTransport final : public sftp_session::SftpTransport {
public:
    // The non-blocking socket makes send and recv return EAGAIN, so all waiting goes through
    // waitFor with the abort's event descriptor.
    SocketTransport(Fd fd, AbortSignal& abort) : m_abort(abort), m_socket(abort, std::move(fd)) {
        ftp_session::setNonBlocking(m_socket.get());
    }

    // Loops until every byte is sent; a short write trims the view and tries again.
    bool send(std::string_view data) override {
        while (!data.empty()) {
            if (!m_socket.valid()) {
                return failed("closed");
            }
            const ssize_t n = ::send(m_socket.get(), data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0) {
                data.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno != EAGAIN) {
                return failed(std::strerror(errno));
            }
            // On EAGAIN it waits up to kSendWait, 20 s, for room; a timeout, an abort or a failed
            // wait all fail the send.
            if (ftp_session::waitFor(m_socket.get(), POLLOUT, kSendWait, m_abort.eventFd()) !=
                WaitResult::Ready) {
                return failed(m_abort.triggered() ? "aborted" : "the peer stopped reading");
            }
        }
        return true;
    }

    // Returns a byte count, 0 when `timeout` passes with nothing to read, and -1 when the stream
    // ended, broke or was closed.
    long receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout) override {
        while (m_socket.valid()) {
            const ssize_t n = ::recv(m_socket.get(), buffer, size, 0);
            if (n > 0) {
                return n;
            }
            if (n == 0) {
                m_why = "the server ended the stream";
                return -1;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                // failed returns false, so this yields -1 with the reason stored.
                return failed(std::strerror(errno)) ? 0 : -1;
            }
            const WaitResult waited =
                ftp_session::waitFor(m_socket.get(), POLLIN, timeout, m_abort.eventFd());
            // A timeout stores no reason, so the caller can simply call again.
            if (waited == WaitResult::Timeout) {
                return 0;
            }
            if (waited != WaitResult::Ready) {
                return failed(m_abort.triggered() ? "aborted" : "wait failed") ? 0 : -1;
            }
        }
        return -1;
    }

    bool isOpen() override {
        if (!m_socket.valid() || m_abort.triggered()) {
            return false;
        }
        // A zero-timeout poll that finds nothing readable means the socket is still open. When
        // something is readable, a peek returning bytes means data is waiting, while 0 (end of
        // stream) or an error means closed. MSG_PEEK leaves the data for receive.
        pollfd look{m_socket.get(), POLLIN, 0};
        if (::poll(&look, 1, 0) <= 0) {
            return true;
        }
        char byte;
        return ::recv(m_socket.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    void close() override {
        // shutdown before the reset lets the server see end of stream.
        if (m_socket.valid()) {
            ::shutdown(m_socket.get(), SHUT_RDWR);
        }
        m_socket.reset();
    }

    std::string why() const override { return m_why; }

private:
    bool failed(std::string why) {
        m_why = std::move(why);
        return false;
    }

    AbortSignal& m_abort;
    TrackedSocket m_socket;
    std::string m_why;
};

}  // namespace

std::unique_ptr<sftp_session::SftpTransport> socketTransport(int fd, AbortSignal& abort) {
    return std::make_unique<SocketTransport>(Fd(fd), abort);
}

SftpServerPipe::SftpServerPipe(std::string startDirectory, std::vector<std::string> arguments)
    : m_startDirectory(std::move(startDirectory)), m_arguments(std::move(arguments)) {}

SftpServerPipe::~SftpServerPipe() {
    killServers();
}

void SftpServerPipe::killServers() {
    std::lock_guard lock(m_mutex);
    // SIGKILL, then a blocking waitpid, so each server is gone and reaped before its pid is
    // dropped.
    for (pid_t pid : m_pids) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    m_pids.clear();
}

sftp_session::LinkOpener SftpServerPipe::opener() {
    // The link request is ignored; every call starts a new server.
    return [this](const sftp_session::SshLinkRequest&, AbortSignal& abort) { return open(abort); };
}

sftp_session::SshLinkResult SftpServerPipe::open(AbortSignal& abort) {
    sftp_session::SshLinkResult result;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        result.error = FtpError{FtpErrorKind::ConnectFailed, "socketpair failed", 0};
        return result;
    }
    // Both ends are owned by Fd, so the early returns below close them.
    Fd ours(ends[0]);
    Fd theirs(ends[1]);
    // "-d" gives the server its start directory; the extra arguments follow it.
    std::vector<std::string> args{kSftpServer, "-d", m_startDirectory};
    args.insert(args.end(), m_arguments.begin(), m_arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // The non-const pointers point into `args`, which lives until posix_spawn returns.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, theirs.get(), 1);
    // The server's stderr is discarded.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // SOCK_CLOEXEC keeps both original ends out of the server, while the dup2 copies on 0 and 1
    // survive exec. `theirs` closes in the parent when open returns, so when the server exits,
    // `ours` sees end of stream.
    const int spawned = posix_spawn(&pid, kSftpServer, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = FtpError{FtpErrorKind::ConnectFailed, "cannot start sftp-server", 0};
        return result;
    }
    {
        std::lock_guard lock(m_mutex);
        // The pid is recorded under m_mutex, the same lock killServers takes.
        m_pids.push_back(pid);
    }
    // release hands the local end to the transport, which owns it from here on.
    result.transport = socketTransport(ours.release(), abort);
    return result;
}

}  // namespace lumaro::test
