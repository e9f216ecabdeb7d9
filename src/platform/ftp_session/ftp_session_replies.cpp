// FtpSession: command lines out and replies in on the control connection.

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "platform/ftp_session/ftp_session.h"

namespace lumaro::ftp_session {
namespace {

constexpr std::size_t kControlReadChunk = 64 * 1024;

}  // namespace

bool FtpSession::sendLine(std::string_view line) {
    std::string out(line);
    out += "\r\n";
    return sendLines(out);
}

// Lines that go out together (each ended by CR LF) leave in one write, so that the server
// finds them all at once and a far server's replies follow one another without a wait.
bool FtpSession::sendLines(std::string_view out) {
    std::size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = controlEnd().send(out.data() + sent, out.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            const WaitResult w = waitFor(m_control.get(), controlEnd().waitEvents(POLLOUT),
                                         m_timeouts.reply, m_abort.eventFd());
            if (w != WaitResult::Ready) {
                return failFromWait(w, "the control connection");
            }
        } else {
            return fatal(FtpErrorKind::ConnectionClosed, "control connection lost while sending");
        }
    }
    return true;
}

// Moves what the control connection holds now into the framer, without waiting.
FtpSession::Arrival FtpSession::receiveControl() {
    char buffer[kControlReadChunk];
    while (true) {
        const ssize_t n = controlEnd().receive(buffer, sizeof buffer);
        if (n > 0) {
            m_conn.framer.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            return Arrival::Bytes;
        }
        if (n == 0) {
            fatal(FtpErrorKind::ConnectionClosed, "the server closed the connection");
            return Arrival::Failed;
        }
        if (errno == EAGAIN) {
            return Arrival::Nothing;
        }
        if (errno != EINTR) {
            fatal(FtpErrorKind::ConnectionClosed,
                  errno == EPROTO && m_controlTls ? m_controlTls->error() : std::strerror(errno));
            return Arrival::Failed;
        }
    }
}

// Takes the next reply when the bytes that have arrived hold a whole one; `got` says whether
// it did. Never waits. False on failure.
bool FtpSession::takeReply(FtpReply& reply, bool& got) {
    got = false;
    if (m_conn.pushedBack) {
        reply = std::move(*m_conn.pushedBack);
        m_conn.pushedBack.reset();
        got = true;
        return true;
    }
    if (m_abort.triggered()) {
        return fatal(FtpErrorKind::Aborted, "aborted");
    }
    if (!m_control.valid()) {
        return fail(FtpErrorKind::NotConnected, "not connected");
    }
    while (true) {
        FtpError error;
        const ReplyFramer::Status status = m_conn.framer.next(reply, error);
        if (status == ReplyFramer::Status::Ready) {
            got = true;
            m_conn.serverClosing = m_conn.serverClosing || reply.code == kClosingReply;
            return true;
        }
        if (status == ReplyFramer::Status::Failed) {
            return fatal(error.kind, error.message);
        }
        const Arrival arrival = receiveControl();
        if (arrival != Arrival::Bytes) {
            return arrival == Arrival::Nothing;
        }
    }
}

// Waits for the next reply; the timeout is the longest silence allowed between its bytes.
bool FtpSession::readReply(FtpReply& reply, std::chrono::milliseconds timeout) {
    while (true) {
        bool got = false;
        if (!takeReply(reply, got)) {
            return false;
        }
        if (got) {
            return true;
        }
        const WaitResult w =
            waitFor(m_control.get(), controlEnd().waitEvents(POLLIN), timeout, m_abort.eventFd());
        if (w != WaitResult::Ready) {
            return failFromWait(w, "a reply");
        }
    }
}

bool FtpSession::readFinalReply(FtpReply& reply, std::optional<std::uint64_t>* announcedSize) {
    while (true) {
        if (!readReply(reply)) {
            return false;
        }
        if (!reply.isPreliminary()) {
            return true;
        }
        // In active mode the server may connect before its 150 reaches us; the size that
        // reply announces still counts.
        if (announcedSize && !*announcedSize) {
            *announcedSize = parseAnnouncedSize(reply.lastText());
        }
    }
}

bool FtpSession::command(std::string_view line, FtpReply& reply) {
    return sendLine(line) && readFinalReply(reply);
}

}  // namespace lumaro::ftp_session
