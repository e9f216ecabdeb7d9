// FtpSession: opening data connections (active first, passive as the fallback), waiting on
// them while watching the control connection, and the final reply of a transfer.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/ftp_session/ftp_session.h"

namespace lumaro::ftp_session {
namespace {

bool isDataRefusal(int code) {
    return code == 425 || code == 426;  // "can't open data connection", "transfer aborted"
}

}  // namespace

// PORT for IPv4, EPRT for IPv6, naming the address and port we listen on.
std::string FtpSession::portCommandFor(const SocketAddress& bound) {
    if (bound.family() == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(bound.storage);
        return formatPortCommand(reinterpret_cast<const std::uint8_t*>(&in.sin_addr), bound.port());
    }
    return formatEprtCommand(2, bound.hostText(), bound.port());
}

bool FtpSession::openData(const std::string& commandLine, DataChannel& channel) {
    m_conn.lastDataActive = false;
    if (!m_passiveOnly && !m_conn.activeFailed) {
        const OpenResult result = openActive(commandLine, channel);
        if (result != OpenResult::TryPassive) {
            m_conn.lastDataActive = result == OpenResult::Ok;
            return result == OpenResult::Ok;
        }
        m_conn.activeFailed = true;  // this server cannot do active mode; do not try again
    }
    return openPassive(commandLine, channel);
}

// The transfer command, after REST when the channel continues a file, as lines to send
// together. REST comes last before the command, as RFC 3659 asks.
std::string FtpSession::transferLines(const std::string& commandLine,
                                      const DataChannel& channel) const {
    std::string lines;
    if (channel.restartAt > 0) {
        lines = "REST " + std::to_string(channel.restartAt) + "\r\n";
    }
    return lines + commandLine + "\r\n";
}

// The answer to the REST sent before the transfer command: a server that refuses it
// (anything but 350) sends the whole file, which the channel then says.
bool FtpSession::readRestartReply(DataChannel& channel) {
    if (channel.restartAt == 0) {
        return true;
    }
    FtpReply reply;
    if (!readFinalReply(reply)) {
        return false;
    }
    if (reply.code != 350) {
        channel.restartAt = 0;
    }
    return true;
}

// A server may accept the port command and connect, and then answer 425 all the same
// (vsftpd under load): active mode is as good as refused then, and the operation is worth
// one more try in passive mode, which later operations use from the start.
bool FtpSession::retryPassively() {
    if (!m_conn.lastDataActive || m_conn.error.replyCode != 425 || !isOpen() ||
        m_abort.triggered()) {
        return false;
    }
    m_conn.lastDataActive = false;
    m_conn.activeFailed = true;
    return true;
}

// Active mode: we listen on the control connection's local address and the server connects
// to us. Only a connection from the server's own address is accepted. Once the server has
// taken a port command on this connection, the next ones go out together with their transfer
// commands, one round trip each. The first waits for its answer: some servers (pyftpdlib)
// keep a transfer command that came without a data connection and carry it out over the
// next one, which a refused port command followed by passive mode would then open.
FtpSession::OpenResult FtpSession::openActive(const std::string& commandLine,
                                              DataChannel& channel) {
    Fd listener = listenBesideControl();
    if (!listener.valid()) {
        return OpenResult::TryPassive;
    }
    const std::string port = portCommandFor(localAddress(listener.get())) + "\r\n";
    const bool together = m_conn.portTaken;
    if (!sendLines(together ? port + transferLines(commandLine, channel) : port)) {
        return OpenResult::Failed;
    }
    FtpReply reply;
    if (!readFinalReply(reply)) {
        return OpenResult::Failed;
    }
    if (reply.code / 100 != 2) {
        return together ? refusedPort(channel) : OpenResult::TryPassive;
    }
    m_conn.portTaken = true;
    if ((!together && !sendLines(transferLines(commandLine, channel))) ||
        !readRestartReply(channel)) {
        return OpenResult::Failed;
    }
    const OpenResult result = awaitServerConnection(listener, channel);
    if (result == OpenResult::Ok && !secureData(channel)) {
        return OpenResult::Failed;
    }
    return result;
}

// A port command sent together with its transfer command was refused: the answers to the
// REST and the transfer command are read, so that the conversation stays in step, and passive
// mode is tried.
FtpSession::OpenResult FtpSession::refusedPort(DataChannel& channel) {
    FtpReply reply;
    if (channel.restartAt > 0 && !readFinalReply(reply)) {
        return OpenResult::Failed;
    }
    if (!readFinalReply(reply)) {
        return OpenResult::Failed;
    }
    return OpenResult::TryPassive;
}

Fd FtpSession::listenBesideControl() const {
    SocketAddress address = m_conn.local;
    address.setPort(0);
    Fd listener(::socket(address.family(), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener.valid() ||
        ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address.storage),
               address.length) != 0 ||
        ::listen(listener.get(), 4) != 0) {
        return Fd();
    }
    return listener;
}

// Waits for the server's data connection; its replies may come before or after it connects.
// One deadline bounds the whole wait, however the server chatters meanwhile, and once its
// final reply is in the control connection is no longer watched.
FtpSession::OpenResult FtpSession::awaitServerConnection(Fd& listener, DataChannel& channel) {
    const Deadline deadline = deadlineAfter(m_timeouts.dataConnect);
    bool controlReady = false;
    while (!channel.socket.valid()) {
        if (controlReady || m_conn.framer.hasPartial()) {
            // A connection the server made already is taken first: its data is there to be
            // read even when the server has closed the control connection since.
            pollfd waiting{listener.get(), POLLIN, 0};
            if (::poll(&waiting, 1, 0) > 0) {
                acceptFromServer(listener, channel);
                continue;
            }
            std::optional<FtpReply> refusal;
            if (!takeEarlyReplies(channel, refusal)) {
                return OpenResult::Failed;
            }
            if (refusal) {
                return refusedActive(*refusal);
            }
        }
        pollfd fds[3] = {{listener.get(), POLLIN, 0},
                         {m_abort.eventFd(), POLLIN, 0},
                         {channel.finalSeen ? -1 : m_control.get(), POLLIN, 0}};
        const int n = pollUntil(fds, 3, deadline);
        if (n < 0 || (fds[1].revents & POLLIN)) {
            failedWait(n);
            return OpenResult::Failed;
        }
        if (n == 0) {
            return serverNeverConnected(listener, channel);
        }
        controlReady = fds[2].revents != 0;
        if (fds[0].revents & POLLIN) {
            acceptFromServer(listener, channel);
        }
    }
    return OpenResult::Ok;
}

// The server refused the command instead of connecting: 425 says it cannot reach us.
FtpSession::OpenResult FtpSession::refusedActive(const FtpReply& refusal) {
    if (refusal.code == 425) {
        return OpenResult::TryPassive;
    }
    fail(FtpErrorKind::CommandRefused, refusal.joined(), refusal.code);
    return OpenResult::Failed;
}

// A wait that poll() failed (n < 0) or abort() ended.
bool FtpSession::failedWait(int pollResult) {
    return pollResult < 0 ? fatal(FtpErrorKind::ConnectionClosed, std::strerror(errno))
                          : fatal(FtpErrorKind::Aborted, "aborted");
}

FtpSession::OpenResult FtpSession::serverNeverConnected(Fd& listener, const DataChannel& channel) {
    listener.reset();  // a late attempt of the server's now fails
    if (channel.finalSeen) {
        // The server called the transfer done without ever sending its data: nothing more
        // it says on this connection can be trusted.
        fatal(FtpErrorKind::Timeout, "the server reported a transfer but never connected");
        return OpenResult::Failed;
    }
    FtpReply reply;
    if (!readFinalReply(reply)) {  // its answer to the command, typically 425
        return OpenResult::Failed;
    }
    return OpenResult::TryPassive;
}

void FtpSession::acceptFromServer(const Fd& listener, DataChannel& channel) {
    SocketAddress from;
    from.length = sizeof from.storage;
    Fd data(::accept4(listener.get(), reinterpret_cast<sockaddr*>(&from.storage), &from.length,
                      SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (data.valid() && from.sameHost(m_conn.peer)) {
        channel.socket = TrackedSocket(m_abort, std::move(data));
    }
    // A connection from any other address is closed and the wait goes on.
}

// Passive mode: EPSV, else PASV; the data connection goes to the control connection's peer.
bool FtpSession::openPassive(const std::string& commandLine, DataChannel& channel) {
    std::optional<std::uint16_t> port;
    return passivePort(port) && openPassiveTo(*port, commandLine, channel);
}

// The data connection to the server's passive port, then the transfer command on it.
bool FtpSession::openPassiveTo(std::uint16_t port, const std::string& commandLine,
                               DataChannel& channel) {
    SocketAddress target = m_conn.peer;
    target.setPort(port);
    WaitResult result;
    std::string error;
    Fd socket =
        connectTo(target, deadlineAfter(m_timeouts.dataConnect), m_abort.eventFd(), result, error);
    if (!socket.valid()) {
        return result == WaitResult::Aborted
                   ? fatal(FtpErrorKind::Aborted, "aborted")
                   : fail(FtpErrorKind::DataConnection, "data connection failed: " + error);
    }
    channel.socket = TrackedSocket(m_abort, std::move(socket));
    if (!sendLines(transferLines(commandLine, channel)) || !readRestartReply(channel)) {
        return false;
    }
    // The handshake goes first: a server may answer only once it is done.
    if (m_conn.protectData) {
        if (!secureData(channel)) {
            return false;
        }
        if (channel.preliminarySeen || channel.finalSeen) {
            return true;
        }
    }
    FtpReply reply;
    if (!readReply(reply)) {
        return false;
    }
    if (!reply.isPreliminary()) {
        channel.close();
        return fail(
            isDataRefusal(reply.code) ? FtpErrorKind::DataConnection : FtpErrorKind::CommandRefused,
            reply.joined(), reply.code);
    }
    channel.announcedSize = parseAnnouncedSize(reply.lastText());
    return true;
}

bool FtpSession::passivePort(std::optional<std::uint16_t>& port) {
    FtpReply reply;
    if (!m_conn.epsvFailed) {
        if (!command("EPSV", reply)) {
            return false;
        }
        if (reply.code == 229) {
            port = parseEpsvPort(reply.lastText());
            return port || fail(FtpErrorKind::ReplyMalformed, "bad EPSV reply: " + reply.joined());
        }
        m_conn.epsvFailed = true;
    }
    if (!command("PASV", reply)) {
        return false;
    }
    if (reply.code != 227) {
        return fail(FtpErrorKind::DataConnection, "PASV refused: " + reply.joined(), reply.code);
    }
    port = parsePasvPort(reply.lastText());
    return port || fail(FtpErrorKind::ReplyMalformed, "bad PASV reply: " + reply.joined());
}

// Takes every whole reply that has come while a data connection is awaited or busy, up to
// the final one: a 1xx may announce the size; a 2xx is kept for finishTransfer, since the
// rest of the data may still be on its way; a 4xx/5xx is handed back in `refusal`. Never
// waits. False on failure.
bool FtpSession::takeEarlyReplies(DataChannel& channel, std::optional<FtpReply>& refusal) {
    FtpReply reply;
    bool got = true;
    while (got && !channel.finalSeen && !refusal) {
        if (!takeReply(reply, got)) {
            return false;
        }
        if (!got) {
            return true;
        }
        if (reply.isPreliminary()) {
            channel.preliminarySeen = true;
            if (!channel.announcedSize) {
                channel.announcedSize = parseAnnouncedSize(reply.lastText());
            }
        } else if (reply.code / 100 == 2) {
            channel.finalSeen = true;
            m_conn.pushedBack = std::move(reply);
        } else {
            refusal = std::move(reply);
        }
    }
    return true;
}

// Waits until the data connection is ready for `events`, watching the control connection
// meanwhile: a server may refuse the command (550) on the control connection while the data
// connection stays silent. The wait is bounded by the transfer timeout, however the server
// chatters on the control connection. False with the error set otherwise.
bool FtpSession::waitOnData(DataChannel& channel, short events, const char* what) {
    const Deadline deadline = deadlineAfter(m_timeouts.transfer);
    bool controlReady = false;
    while (true) {
        if (controlReady || m_conn.framer.hasPartial()) {
            std::optional<FtpReply> refusal;
            if (!takeEarlyReplies(channel, refusal)) {
                return false;
            }
            if (refusal) {
                return refusedTransfer(channel, *refusal);
            }
        }
        pollfd fds[3] = {{channel.socket.get(), events, 0},
                         {m_abort.eventFd(), POLLIN, 0},
                         {channel.finalSeen ? -1 : m_control.get(), POLLIN, 0}};
        const int n = pollUntil(fds, 3, deadline);
        if (n < 0 || (fds[1].revents & POLLIN)) {
            return failedWait(n);
        }
        if (n == 0) {
            return fatal(FtpErrorKind::Timeout, std::string("timed out waiting for ") + what);
        }
        if (fds[0].revents != 0) {
            return true;
        }
        controlReady = fds[2].revents != 0;
    }
}

// The server refused the transfer on the control connection while it was under way.
bool FtpSession::refusedTransfer(DataChannel& channel, const FtpReply& refusal) {
    channel.close();
    return fail(isDataRefusal(refusal.code) ? FtpErrorKind::TransferIncomplete
                                            : FtpErrorKind::CommandRefused,
                refusal.joined(), refusal.code);
}

// After the data has moved: the server's final reply must confirm the whole transfer, and a
// download must have brought every byte of the size it was known to have.
bool FtpSession::finishTransfer(DataChannel& channel, std::uint64_t moved, bool checkSize) {
    channel.close();
    FtpReply reply;
    if (!readFinalReply(reply, &channel.announcedSize)) {
        return false;
    }
    if (reply.code != 226 && reply.code != 250) {
        return fail(FtpErrorKind::TransferIncomplete, reply.joined(), reply.code);
    }
    return checkReceivedSize(channel, moved, checkSize);
}

// The bytes a download (`checkSize`) or listing brought, against what is known of its size.
// Encrypted data that ended without close_notify may have been cut by anyone on the path,
// after a 226 the server sent in good faith: only the exact size vouches for it then.
bool FtpSession::checkReceivedSize(const DataChannel& channel, std::uint64_t moved,
                                   bool checkSize) {
    const std::optional<std::uint64_t> expected =
        channel.announcedSize ? channel.announcedSize : channel.expectedSize;
    if (checkSize && expected && moved < *expected) {
        return fail(FtpErrorKind::TransferIncomplete, "received " + std::to_string(moved) + " of " +
                                                          std::to_string(*expected) + " bytes");
    }
    // A continued file is held to the whole file's size: the size asked before it, else the
    // one announced (a server that announces what is left gives a fetch from the start).
    const std::optional<std::uint64_t> whole =
        channel.expectedSize ? channel.expectedSize : channel.announcedSize;
    if (checkSize && channel.restartAt > 0 && whole && moved > *whole) {
        return fail(FtpErrorKind::TransferTooLong,
                    "continued at byte " + std::to_string(channel.restartAt) + ", the file ends " +
                        std::to_string(moved) + " bytes long instead of " + std::to_string(*whole));
    }
    if (channel.endUnannounced && !(checkSize && expected && moved == *expected)) {
        return fail(FtpErrorKind::EncryptedDataCut,
                    "the encrypted data connection ended without TLS close_notify after " +
                        std::to_string(moved) + " bytes, and no size confirms them");
    }
    return true;
}

}  // namespace lumaro::ftp_session
