/*
 * Turns the engine's error kinds into short names for messages and logs, and sorts a failed TCP
 * connect's errno value into the few connect-failure reasons shown to the user. Both are plain
 * switches with no state, so either can be called at any time.
 */
#include "platform/ftp_session/ftp_error.h"

#include <cerrno>

namespace lumaro::ftp_session {

// Each name is a string literal, so the returned pointer stays valid for the whole program. A kind
// added to the enum without a case here gets "unknown".
const char* errorKindName(FtpErrorKind kind) {
    switch (kind) {
        case FtpErrorKind::None:
            return "none";
        case FtpErrorKind::NotConnected:
            return "not connected";
        case FtpErrorKind::InvalidArgument:
            return "invalid argument";
        case FtpErrorKind::ConnectFailed:
            return "connect failed";
        case FtpErrorKind::LoginRefused:
            return "login refused";
        case FtpErrorKind::Timeout:
            return "timeout";
        case FtpErrorKind::ConnectionClosed:
            return "connection closed";
        case FtpErrorKind::ReplyMalformed:
            return "reply malformed";
        case FtpErrorKind::ReplyTooLong:
            return "reply too long";
        case FtpErrorKind::CommandRefused:
            return "command refused";
        case FtpErrorKind::DataConnection:
            return "no data connection";
        case FtpErrorKind::TransferIncomplete:
            return "transfer incomplete";
        case FtpErrorKind::TransferTooLong:
            return "transfer too long";
        case FtpErrorKind::EncryptedDataCut:
            return "encrypted data ended early";
        case FtpErrorKind::LocalFile:
            return "local file error";
        case FtpErrorKind::ListingTooLarge:
            return "listing too large";
        case FtpErrorKind::Aborted:
            return "aborted";
        case FtpErrorKind::TlsFailed:
            return "TLS failed";
        case FtpErrorKind::CertificateUntrusted:
            return "certificate not trusted";
        case FtpErrorKind::EncryptionUnavailable:
            return "encryption unavailable";
        case FtpErrorKind::HostKeyUnknown:
            return "host key unknown";
        case FtpErrorKind::HostKeyChanged:
            return "host key changed";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an int.
    return "unknown";
}

// Only four errno values have their own reason. Every other value, 0 included, gives Other.
// HostNotFound is never returned here.
ConnectFailure connectFailureOf(int errorNumber) {
    switch (errorNumber) {
        case ECONNREFUSED:
            return ConnectFailure::Refused;
        case ETIMEDOUT:
            return ConnectFailure::TimedOut;
        case ENETUNREACH:
            return ConnectFailure::NetworkUnreachable;
        case EHOSTUNREACH:
            return ConnectFailure::HostUnreachable;
        default:
            return ConnectFailure::Other;
    }
}

}  // namespace lumaro::ftp_session
