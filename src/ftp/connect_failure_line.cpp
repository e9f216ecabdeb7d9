/*
 * Turns an engine FtpError into the log's connect-failure line. connectFailedLine leaves out the
 * encryption and host-key kinds. reason picks a fixed text for each kind, or falls back to the
 * engine's message converted from UTF-8. serverReplyText flattens a multi-line reply and chooses
 * how to decode it.
 */
#include "ftp/connect_failure_line.h"

#include "platform/text/encoding.h"

namespace lumaro::ftp {

namespace {

using ftp_session::ConnectFailure;
using ftp_session::FtpErrorKind;

// Known socket failures map to fixed texts. Other yields an empty view, which reason takes as the
// cue to use the system's own message.
std::string_view connectFailureText(ConnectFailure failure) {
    switch (failure) {
        case ConnectFailure::HostNotFound:
            return kHostNotFound;
        case ConnectFailure::Refused:
            return kConnectionRefused;
        case ConnectFailure::TimedOut:
            return kConnectTimedOut;
        case ConnectFailure::NetworkUnreachable:
            return kNetworkUnreachable;
        case ConnectFailure::HostUnreachable:
            return kHostUnreachable;
        case ConnectFailure::Other:
            break;
    }
    return {};
}

// The engine puts "greeting: " before a refusing greeting's reply.
constexpr std::string_view kGreetingPrefix = "greeting: ";

std::string reason(const ftp_session::FtpError& error) {
    switch (error.kind) {
        case FtpErrorKind::ConnectFailed: {
            const std::string_view known = connectFailureText(error.connectFailure);
            // What the system said otherwise (in its own words, after "host: ").
            return known.empty() ? text::utf8ToGbLossy(error.message) : std::string(known);
        }
        case FtpErrorKind::LoginRefused:
        case FtpErrorKind::CommandRefused: {
            std::string_view reply = error.message;
            // substr clamps to the reply's length, so a reply shorter than the prefix compares
            // unequal instead of throwing. For example, "greeting: 421 Too many" becomes "421 Too
            // many".
            if (reply.substr(0, kGreetingPrefix.size()) == kGreetingPrefix) {
                reply.remove_prefix(kGreetingPrefix.size());
            }
            return serverReplyText(reply);
        }
        case FtpErrorKind::Timeout:
            return std::string(kServerSilent);
        case FtpErrorKind::ConnectionClosed:
            return std::string(kServerClosed);
        case FtpErrorKind::ReplyMalformed:
        case FtpErrorKind::ReplyTooLong:
            return std::string(kReplyUnreadable);
        case FtpErrorKind::Aborted:
            return std::string(kConnectInterrupted);
        case FtpErrorKind::InvalidArgument:
            return std::string(kInvalidServerSettings);
        default:
            return text::utf8ToGbLossy(error.message);
    }
}

}  // namespace

std::optional<std::string> connectFailedLine(const ftp_session::FtpError& error) {
    switch (error.kind) {
        case FtpErrorKind::TlsFailed:
        case FtpErrorKind::CertificateUntrusted:
        case FtpErrorKind::EncryptionUnavailable:
        case FtpErrorKind::HostKeyUnknown:
        case FtpErrorKind::HostKeyChanged:
            return std::nullopt;
        default:
            return std::string(kConnectFailedPrefix) + reason(error);
    }
}

std::string serverReplyText(std::string_view reply) {
    std::string joined;
    for (const char c : reply) {
        // Each run of line breaks becomes one blank, and no blank is added at the start or after
        // an existing one. So "530 Login\r\nincorrect.\r\n" gives "530 Login incorrect. " before
        // the trailing blank is cut.
        if (c == '\n' || c == '\r') {
            if (!joined.empty() && joined.back() != ' ') {
                joined += ' ';
            }
        } else {
            joined += c;
        }
    }
    while (!joined.empty() && joined.back() == ' ') {
        joined.pop_back();
    }
    // ASCII is returned unchanged because it reads the same in both encodings. Valid UTF-8 is
    // converted, and anything else is read as GB text, lossily.
    if (text::isAscii(joined)) {
        return joined;
    }
    return text::isValidUtf8(joined) ? text::utf8ToGbLossy(joined) : text::gbLossy(joined);
}

}  // namespace lumaro::ftp
