// FtpSession: listing a directory from inside it, for paths LIST cannot be given (see
// list_argument.h).
#include "platform/ftp_session/ftp_reply.h"
#include "platform/ftp_session/ftp_session.h"

namespace lumaro::ftp_session {

// Into the directory, LIST without an argument, and back where the session was, so that
// later commands with relative paths still mean what they meant. A listing whose way back
// failed counts as failed. A server that cannot say where the session is (PWD is not among
// the commands every server has) gets the path as LIST's argument after all.
bool FtpSession::listFromInside(const std::string& wireDirectory,
                                std::vector<RemoteEntry>& entries) {
    const std::optional<std::string> home = workingDirectoryOnWire();
    if (!home && (m_conn.error.kind == FtpErrorKind::CommandRefused ||
                  m_conn.error.kind == FtpErrorKind::ReplyMalformed)) {
        return listWith("LIST " + wireDirectory, false, entries);
    }
    if (!home || !changeDirectoryOnWire(wireDirectory)) {
        return false;
    }
    const std::size_t before = entries.size();
    const bool listed = listShowingHidden("", entries);
    const FtpError listingError = m_conn.error;
    // After a silent or lost server there is no way back worth waiting for.
    const bool connectionGone = m_conn.error.kind == FtpErrorKind::Timeout ||
                                m_conn.error.kind == FtpErrorKind::ConnectionClosed ||
                                m_conn.error.kind == FtpErrorKind::Aborted;
    const bool back = (listed || !connectionGone) && changeDirectoryOnWire(*home);
    if (back) {
        m_conn.wireDirectory = home;  // where PWD said the session was
    }
    if (!listed) {
        m_conn.error = listingError;
        return false;
    }
    if (!back) {
        entries.resize(before);
        return false;
    }
    return true;
}

// The current directory as the server spells it in its 257 reply; remembered until the next
// CWD, so that a session asked again does not ask the server.
std::optional<std::string> FtpSession::workingDirectoryOnWire() {
    if (m_conn.wireDirectory) {
        return m_conn.wireDirectory;
    }
    FtpReply reply;
    if (!command("PWD", reply)) {
        return std::nullopt;
    }
    m_conn.wireDirectory = directoryOfPwdReply(reply);
    return m_conn.wireDirectory;
}

// The path of a PWD reply; nullopt with the error set when it holds none.
std::optional<std::string> FtpSession::directoryOfPwdReply(const FtpReply& reply) {
    if (reply.code != 257) {
        fail(FtpErrorKind::CommandRefused, reply.joined(), reply.code);
        return std::nullopt;
    }
    const std::string& first = reply.lines.front();
    std::optional<std::string> path = parsePwdPath(first.size() > 4 ? first.substr(4) : "");
    if (!path) {
        fail(FtpErrorKind::ReplyMalformed, "bad PWD reply: " + reply.joined());
    }
    return path;
}

// CWD to a path as the wire spells it; back in a directory PWD named, the session knows where
// it is again.
bool FtpSession::changeDirectoryOnWire(const std::string& wirePath) {
    m_conn.wireDirectory.reset();
    FtpReply reply;
    if (!command("CWD " + wirePath, reply)) {
        return false;
    }
    if (reply.code / 100 != 2) {
        return fail(FtpErrorKind::CommandRefused, reply.joined(), reply.code);
    }
    return true;
}

}  // namespace lumaro::ftp_session
