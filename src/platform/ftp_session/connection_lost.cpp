/*
 * A failure counts as a lost connection only when its kind is not None, InvalidArgument or
 * LocalFile, and the connection is no longer open.
 */
#include "platform/ftp_session/connection_lost.h"

#include "platform/ftp_session/remote_session.h"

namespace lumaro::ftp_session {

bool connectionLost(FtpErrorKind kind, bool stillOpen) {
    switch (kind) {
        case FtpErrorKind::None:
        case FtpErrorKind::InvalidArgument:
        case FtpErrorKind::LocalFile:
            return false;  // nothing failed, or not the connection
        default:
            return !stillOpen;
    }
}

bool connectionLost(const RemoteSession& session) {
    return connectionLost(session.lastError().kind, session.isOpen());
}

}  // namespace lumaro::ftp_session
