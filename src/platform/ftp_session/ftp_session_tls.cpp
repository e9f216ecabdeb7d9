// FtpSession: FTP over TLS (RFC 4217). AUTH TLS after the greeting (or the handshake first,
// for implicit TLS), the server's certificate judged before the password goes out, PBSZ 0 and
// PROT P after the login, and a handshake on every data connection that resumes the control
// connection's TLS session, as servers such as vsftpd require.

#include "platform/ftp_session/ftp_session.h"

#include <cerrno>

namespace lumaro::ftp_session {

// After the greeting: AUTH TLS, and the handshake when the server takes it. A server that
// refuses is used in clear only where the settings allow it; nothing of the login has been
// sent by then.
bool FtpSession::startTls() {
    if (m_tls.mode == TlsMode::Off || m_controlTls) {
        return true;  // off, or implicit TLS secured the connection already
    }
    if (m_tls.mode == TlsMode::Auto && m_tls.clearAllowed && m_tls.refusedBefore) {
        m_conn.tlsOutcome.state = TlsOutcome::State::Refused;
        return true;
    }
    FtpReply reply;
    if (!command("AUTH TLS", reply)) {
        return false;
    }
    if (reply.code == 234) {
        return secureControl();
    }
    if (m_tls.mode == TlsMode::Require) {
        return fail(FtpErrorKind::EncryptionUnavailable,
                    "the server does not offer TLS: " + reply.joined(), reply.code);
    }
    if (!m_tls.clearAllowed) {
        return fail(FtpErrorKind::EncryptionUnavailable,
                    "the server spoke TLS before and does not offer it now: " + reply.joined(),
                    reply.code);
    }
    m_conn.tlsOutcome.state = TlsOutcome::State::Refused;
    return true;
}

// The handshake on the control connection and the judgement of the certificate. Any failure
// closes the connection: never a retry in clear.
bool FtpSession::secureControl() {
    if (m_conn.framer.hasPartial() || m_conn.pushedBack) {
        // Bytes that came in clear after 234 (or before an implicit handshake) would be
        // taken as the server's words once encrypted: the server broke the protocol.
        return fatal(FtpErrorKind::TlsFailed, "the server sent clear text where TLS was due");
    }
    if (!handshakeControl() || !judgeCertificate()) {
        return false;
    }
    m_conn.tlsOutcome.state = TlsOutcome::State::Encrypted;
    m_conn.tlsOutcome.protocol = m_controlTls->protocol();
    return true;
}

bool FtpSession::handshakeControl() {
    std::string error;
    m_controlTls = TlsStream::client(m_control.get(), m_conn.host, nullptr, error);
    if (!m_controlTls) {
        return fatal(FtpErrorKind::TlsFailed, error);
    }
    while (true) {
        const TlsStream::Step step = m_controlTls->handshake();
        if (step == TlsStream::Step::Done) {
            return true;
        }
        if (step == TlsStream::Step::Failed) {
            return fatal(FtpErrorKind::TlsFailed, m_controlTls->error());
        }
        // The silence bound of a reply holds for each step of the handshake.
        const WaitResult w = waitFor(m_control.get(), m_controlTls->wantEvents(), m_timeouts.reply,
                                     m_abort.eventFd());
        if (w != WaitResult::Ready) {
            return failFromWait(w, "the TLS handshake");
        }
    }
}

// A certificate that verified is taken; any other goes to the settings' judge.
bool FtpSession::judgeCertificate() {
    ServerCertificate certificate = m_controlTls->certificate();
    certificate.port = m_conn.port;
    if (certificate.verified) {
        return true;
    }
    if (m_tls.judge && m_tls.judge(certificate) == CertificateVerdict::Accept) {
        return true;
    }
    const std::string why = "the server's certificate is not trusted (" + certificate.verifyError +
                            "); its SHA-256 fingerprint is " + certificate.fingerprint;
    m_conn.refusedCertificate = std::move(certificate);
    return fatal(FtpErrorKind::CertificateUntrusted, why);
}

// After the login on an encrypted connection: data connections are to be encrypted too. A
// server that will not (PROT P refused) is not used: its files would travel in clear.
bool FtpSession::protectData() {
    if (!m_controlTls) {
        return true;
    }
    FtpReply reply;
    if (!command("PBSZ 0", reply)) {
        return false;
    }
    if (reply.code / 100 != 2) {
        return fail(FtpErrorKind::TlsFailed, "PBSZ 0: " + reply.joined(), reply.code);
    }
    if (!command("PROT P", reply)) {
        return false;
    }
    if (reply.code / 100 != 2) {
        return fail(FtpErrorKind::TlsFailed, "the server refused PROT P: " + reply.joined(),
                    reply.code);
    }
    m_conn.protectData = true;
    return true;
}

// The handshake on a new data connection, offering the control connection's session. The
// control connection is watched meanwhile, so a refusal there ends the wait. A data
// connection that did not resume the session must show the control connection's certificate.
bool FtpSession::secureData(DataChannel& channel) {
    if (!m_conn.protectData) {
        return true;
    }
    std::string error;
    channel.tls = TlsStream::client(channel.socket.get(), m_conn.host, m_controlTls.get(), error);
    if (!channel.tls) {
        return dataHandshakeFailed(channel, error);
    }
    while (true) {
        const TlsStream::Step step = channel.tls->handshake();
        if (step == TlsStream::Step::Done) {
            break;
        }
        if (step == TlsStream::Step::Failed) {
            return dataHandshakeFailed(channel, channel.tls->error());
        }
        if (!waitOnData(channel, channel.tls->wantEvents(), "the data connection's handshake")) {
            channel.close();
            return false;
        }
    }
    if (!channel.tls->resumed() && channel.tls->fingerprint() != m_controlTls->fingerprint()) {
        return dataHandshakeFailed(channel, "the data connection showed another certificate");
    }
    return true;
}

// The data connection could not be secured. The server's answer to the command is read so
// the conversation stays in step; a refusal in it (file not found) is the failure to report.
// `why` is a copy: it often comes from the channel's TLS stream, which the close ends.
bool FtpSession::dataHandshakeFailed(DataChannel& channel, std::string why) {
    channel.close();
    FtpReply reply;
    if (!readFinalReply(reply)) {
        return false;
    }
    const bool refusedCommand =
        reply.code >= 400 && reply.code != 425 && reply.code != 426 && reply.code != 522;
    if (refusedCommand) {
        return fail(FtpErrorKind::CommandRefused, reply.joined(), reply.code);
    }
    return fail(FtpErrorKind::DataConnection,
                "data connection not secured: " + why + " (" + reply.joined() + ")", reply.code);
}

// An upload's end: our close_notify goes before the socket's end of stream.
bool FtpSession::closeDataTls(DataChannel& channel) {
    if (!channel.tls) {
        return true;
    }
    while (true) {
        const TlsStream::Step step = channel.tls->shutdown();
        if (step == TlsStream::Step::Done) {
            return true;
        }
        if (step == TlsStream::Step::Failed) {
            return dataBroke(channel, EPROTO);
        }
        if (!waitOnData(channel, channel.tls->wantEvents(), "the data connection")) {
            return false;
        }
    }
}

// After an encrypted upload: what the server still says on the data connection (session
// tickets, its close_notify) is read until its end. A socket closed with unread bytes is
// reset, and a server that sees the reset may take the upload as failed. Never fails: the
// server's final reply decides.
void FtpSession::drainData(DataChannel& channel) {
    if (!channel.tls) {
        return;
    }
    char buffer[4096];
    const Deadline deadline = deadlineAfter(m_timeouts.transfer);
    while (true) {
        const ssize_t n = channel.end().receive(buffer, sizeof buffer);
        if (n > 0 || (n < 0 && errno == EINTR)) {
            continue;
        }
        if (n == 0 || errno != EAGAIN ||
            waitUntil(channel.socket.get(), channel.end().waitEvents(POLLIN), deadline,
                      m_abort.eventFd()) != WaitResult::Ready) {
            return;
        }
    }
}

}  // namespace lumaro::ftp_session
