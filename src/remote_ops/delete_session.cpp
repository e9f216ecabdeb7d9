#include "remote_ops/delete_session.h"

namespace lumaro::remote_ops {

using ftp_session::FtpErrorKind;

bool meansSessionLost(FtpErrorKind kind) {
    switch (kind) {
        case FtpErrorKind::NotConnected:
        case FtpErrorKind::ConnectFailed:
        case FtpErrorKind::LoginRefused:
        case FtpErrorKind::Timeout:
        case FtpErrorKind::ConnectionClosed:
        case FtpErrorKind::ReplyMalformed:
        case FtpErrorKind::ReplyTooLong:
        case FtpErrorKind::Aborted:
        case FtpErrorKind::TlsFailed:
        case FtpErrorKind::CertificateUntrusted:
        case FtpErrorKind::EncryptionUnavailable:
            return true;
        case FtpErrorKind::None:
        case FtpErrorKind::InvalidArgument:
        case FtpErrorKind::CommandRefused:
        case FtpErrorKind::DataConnection:
        case FtpErrorKind::TransferIncomplete:
        case FtpErrorKind::LocalFile:
        // A listing over the engine's bounds: the session stays usable (the engine read the
        // server's final reply); the directory counts as unlisted and keeps what it holds.
        case FtpErrorKind::ListingTooLarge:
            return false;
    }
    return false;
}

template <typename Operation>
bool DeleteSession::attempt(const Operation& operation) {
    if (m_lost) {
        return false;
    }
    if (operation()) {
        return true;
    }
    if (!meansSessionLost(m_ftp.lastError().kind)) {
        return false;
    }
    if (operation()) {
        return true;
    }
    m_lost = meansSessionLost(m_ftp.lastError().kind);
    return false;
}

bool DeleteSession::deleteFile(const std::string& path) {
    return attempt([&] { return m_ftp.deleteFile(path); });
}

bool DeleteSession::removeDirectory(const std::string& path) {
    return attempt([&] { return m_ftp.removeDirectory(path); });
}

// A pattern ending in "/" has no name part, so nothing in the directory's own name is matched
// as a wildcard and every entry comes back. LIST rather than MLSD: many servers' MLSD follows
// a symbolic link and shows the directory it points at, which the walk would then empty; their
// LIST shows the link. A listing whose data went astray (a server under load answering 425 now
// and then) is asked once more, since a directory taken for empty would stay with all it
// holds. FtpClient repeats a listing that lost its connection by itself; a listing that still
// fails that way ends the session for the run.
bool DeleteSession::listDirectory(const std::string& directory,
                                  std::vector<ftp_session::RemoteEntry>& entries) {
    entries.clear();
    const std::string pattern =
        directory.empty() || directory.back() != '/' ? directory + "/" : directory;
    for (int attempt = 0; attempt < 2 && !m_lost; ++attempt) {
        if (m_ftp.listEntries(pattern, entries, ftp_session::ListCommand::List)) {
            return true;
        }
        const FtpErrorKind kind = m_ftp.lastError().kind;
        m_lost = meansSessionLost(kind);
        if (kind != FtpErrorKind::DataConnection && kind != FtpErrorKind::TransferIncomplete) {
            break;  // refused: the directory is missing or may not be read
        }
    }
    return false;
}

}  // namespace lumaro::remote_ops
