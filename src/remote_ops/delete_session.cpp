#include "remote_ops/delete_session.h"

#include <algorithm>

namespace lumaro::remote_ops {

using ftp_session::FtpErrorKind;

// The second half of RunReconnect::attempt, for the batch and the listing that judge their
// first try themselves: an operation whose connection was lost runs once more when the run
// is logged in again.
template <typename Operation>
bool DeleteSession::repeatOnce(const Operation& operation) {
    return m_reconnect.serverBack() && operation();
}

// A deletion whose reply was lost with the connection, and whose repeat the server refused:
// the first try may have done it (a connection cut short takes the replies still on their
// way with it). It is gone when its directory, listed now, no longer holds it.
bool DeleteSession::goneAfterAll(const ftp_session::PathCommand& deletion) {
    if (lost() || m_ftp.lastError().kind != FtpErrorKind::CommandRefused) {
        return false;
    }
    const std::size_t slash = deletion.path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == deletion.path.size()) {
        return false;
    }
    const std::string name = deletion.path.substr(slash + 1);
    std::vector<ftp_session::RemoteEntry> entries;
    if (!listDirectory(deletion.path.substr(0, slash + 1), entries)) {
        return false;
    }
    return std::none_of(entries.begin(), entries.end(),
                        [&](const ftp_session::RemoteEntry& entry) { return entry.name == name; });
}

bool DeleteSession::runOne(const ftp_session::PathCommand& deletion) {
    return deletion.verb == "RMD" ? m_ftp.removeDirectory(deletion.path)
                                  : m_ftp.deleteFile(deletion.path);
}

void DeleteSession::runDeletions(const std::vector<ftp_session::PathCommand>& deletions,
                                 const Told& told) {
    std::vector<ftp_session::PathCommandResult> results;
    if (!lost() && !deletions.empty()) {
        results = m_ftp.runPathCommands(deletions);
    }
    std::size_t i = 0;
    for (; i < results.size() && results[i].answered; ++i) {
        told(i, results[i].ok);
    }
    if (i == results.size()) {
        for (; i < deletions.size(); ++i) {
            told(i, false);  // the server is gone: nothing was sent
        }
        return;
    }
    if (!m_ftp.lastFailureLostConnection()) {
        for (; i < deletions.size(); ++i) {
            told(i, false);  // the session ended (a disconnect): nothing more goes out
        }
        return;
    }
    // The first one left without a reply (or told that the server hangs up): its try was
    // made, as a single operation's would have been, and failed with the connection.
    told(i, repeatOnce([&] { return runOne(deletions[i]); }) || goneAfterAll(deletions[i]));
    const std::size_t first = i + 1;
    const std::vector<ftp_session::PathCommand> rest(deletions.begin() + static_cast<long>(first),
                                                     deletions.end());
    runDeletions(rest, [&](std::size_t k, bool gone) { told(first + k, gone); });
}

bool DeleteSession::deleteFile(const std::string& path) {
    return m_reconnect.attempt([&] { return m_ftp.deleteFile(path); });
}

bool DeleteSession::removeDirectory(const std::string& path) {
    return m_reconnect.attempt([&] { return m_ftp.removeDirectory(path); });
}

// A pattern ending in "/" has no name part, so nothing in the directory's own name is matched
// as a wildcard and every entry comes back. LIST rather than MLSD: many servers' MLSD follows
// a symbolic link and shows the directory it points at, which the walk would then empty; their
// LIST shows the link. A listing whose data went astray (a server under load answering 425 now
// and then) is asked once more, since a directory taken for empty would stay with all it
// holds. FtpClient repeats a listing that lost its connection by itself; one that still fails
// that way is asked once more when the run is logged in again.
bool DeleteSession::listDirectory(const std::string& directory,
                                  std::vector<ftp_session::RemoteEntry>& entries) {
    entries.clear();
    const std::string pattern =
        directory.empty() || directory.back() != '/' ? directory + "/" : directory;
    for (int attempt = 0; attempt < 2 && !lost(); ++attempt) {
        if (m_ftp.listEntries(pattern, entries, ftp_session::ListCommand::List)) {
            return true;
        }
        const FtpErrorKind kind = m_ftp.lastError().kind;
        if (m_ftp.lastFailureLostConnection() ? !m_reconnect.serverBack()
                                              : kind != FtpErrorKind::DataConnection &&
                                                    kind != FtpErrorKind::TransferIncomplete) {
            break;  // the server is gone, or refused: the directory is missing or unreadable
        }
    }
    return false;
}

}  // namespace lumaro::remote_ops
