#pragma once
// Typed failure reasons of the FTP engine. The engine reports one of these with a message
// for logs and tests; FtpClient turns them into the plain false / 0 / empty results.

#include <string>

namespace lumaro::ftp_session {

enum class FtpErrorKind {
    None,
    NotConnected,           // no open control connection
    InvalidArgument,        // a path or name holding CR, LF or NUL, or an empty name
    ConnectFailed,          // host not resolved or TCP connect refused / timed out
    LoginRefused,           // USER/PASS not accepted
    Timeout,                // the peer stayed silent longer than the timeout allows
    ConnectionClosed,       // the control connection ended unexpectedly
    ReplyMalformed,         // a reply that breaks the protocol's rules
    ReplyTooLong,           // a reply line or reply over the length bound
    CommandRefused,         // the server answered with a 4xx/5xx code
    DataConnection,         // no data connection could be opened
    TransferIncomplete,     // the data ended before the announced size or without 226/250
    TransferTooLong,        // a continued download brought more bytes than the file holds
    EncryptedDataCut,       // encrypted data ended without TLS close_notify, and no known size
                            // confirmed that every byte had come
    LocalFile,              // reading or writing the local file failed
    ListingTooLarge,        // a listing over the entry or byte bound of ListingLimits
    Aborted,                // abort() was called
    TlsFailed,              // a TLS handshake failed, or the server would not protect the data
    CertificateUntrusted,   // the server's certificate did not verify and was not accepted
    EncryptionUnavailable,  // TLS is required (or was spoken before) and the server lacks it
    HostKeyUnknown,         // no known-hosts file knows the server's SSH host key, and it was
                            // not accepted
    HostKeyChanged,         // the known-hosts files hold another key for this server
};

// Why no connection to the server could be made, when the kind is ConnectFailed.
enum class ConnectFailure {
    Other,         // the message says what the system said
    HostNotFound,  // the name has no address
    Refused,       // nothing listens on the port (the host answered with a reset)
    TimedOut,      // no answer within the connect timeout
    NetworkUnreachable,
    HostUnreachable,
};

struct FtpError {
    FtpErrorKind kind = FtpErrorKind::None;
    std::string message;
    int replyCode = 0;  // the server's code when kind is CommandRefused or LoginRefused, or a
                        // transfer failed on a 425 or 426
    ConnectFailure connectFailure = ConnectFailure::Other;

    explicit operator bool() const { return kind != FtpErrorKind::None; }
};

const char* errorKindName(FtpErrorKind kind);

// What a failed TCP connect's errno value says for the user.
ConnectFailure connectFailureOf(int errorNumber);

}  // namespace lumaro::ftp_session
