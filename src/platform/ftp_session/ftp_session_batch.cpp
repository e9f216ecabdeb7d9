// FtpSession: short commands sent together and their replies read in turn.

#include "platform/ftp_session/ftp_session.h"

namespace lumaro::ftp_session {

// Every command whose path can go on the wire is sent in one write; the replies are read
// strictly in order, so each is its own command's. A server that closes after an error, or
// drops what it had not read yet, leaves the commands after the last reply unanswered, with
// the connection's error: their caller decides whether to send them again.
bool FtpSession::runPathCommands(const std::vector<PathCommand>& commands,
                                 std::vector<PathCommandResult>& results) {
    results.assign(commands.size(), PathCommandResult{});
    if (!ready()) {
        for (PathCommandResult& result : results) {
            result.error = m_conn.error;
        }
        return false;
    }
    std::string batch;
    std::vector<bool> sent(commands.size(), false);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::optional<std::string> wire = pathOnWire(commands[i].path);
        if (!wire) {
            results[i].answered = true;
            results[i].error = m_conn.error;
            continue;
        }
        batch += commands[i].verb + " " + *wire + "\r\n";
        sent[i] = true;
    }
    const bool written = batch.empty() || sendLines(batch);
    bool whole = true;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!sent[i]) {
            continue;
        }
        FtpReply reply;
        if (!written || !whole || !readFinalReply(reply)) {
            whole = false;
            results[i].error = m_conn.error;
            continue;
        }
        if (reply.code == kClosingReply) {
            // Not done: the server hangs up instead. It and the ones after it go unanswered.
            whole = false;
            results[i].error = m_conn.error =
                FtpError{FtpErrorKind::CommandRefused, reply.joined(), reply.code};
            continue;
        }
        results[i].answered = true;
        results[i].ok = reply.code / 100 == 2;
        if (!results[i].ok) {
            results[i].error = FtpError{FtpErrorKind::CommandRefused, reply.joined(), reply.code};
        }
    }
    m_conn.error = whole ? FtpError{} : m_conn.error;
    return whole;
}

}  // namespace lumaro::ftp_session
