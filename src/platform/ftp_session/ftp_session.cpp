// FtpSession: connecting, logging in, closing, failures and the short commands.

#include "platform/ftp_session/ftp_session.h"

#include "platform/ftp_session/connect_any.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/ftp_session/lingering_close.h"
#include "platform/ftp_session/name_lookup.h"

namespace lumaro::ftp_session {

namespace {}  // namespace

FtpSession::FtpSession(FtpTimeouts timeouts) : m_timeouts(timeouts) {
    m_conn.names.setNameBook(m_nameBook);
}

FtpSession::~FtpSession() {
    close();
}

std::string FtpSession::peerHost() const {
    return isOpen() ? m_conn.peer.hostText() : std::string();
}

// Every failure after abort() reads as Aborted, whatever broke first: shut-down sockets
// fail in their own ways.
bool FtpSession::fail(FtpErrorKind kind, std::string message, int code) {
    if (m_abort.triggered()) {
        m_conn.error = FtpError{FtpErrorKind::Aborted, "aborted", 0};
    } else {
        m_conn.error = FtpError{kind, std::move(message), code};
    }
    return false;
}

// A failure after which the conversation's state is unknown: the connection is closed.
bool FtpSession::fatal(FtpErrorKind kind, std::string message) {
    dropControl();
    return fail(kind, std::move(message));
}

// Closes the control connection, its TLS stream first (which never closes the socket).
void FtpSession::dropControl() {
    m_controlTls.reset();
    m_control.reset();
}

bool FtpSession::failFromWait(WaitResult result, const std::string& what) {
    switch (result) {
        case WaitResult::Timeout:
            return fatal(FtpErrorKind::Timeout, "timed out waiting for " + what);
        case WaitResult::Aborted:
            return fatal(FtpErrorKind::Aborted, "aborted");
        default:
            return fatal(FtpErrorKind::ConnectionClosed, "error on " + what);
    }
}

bool FtpSession::ready() {
    if (m_abort.triggered()) {
        return fatal(FtpErrorKind::Aborted, "aborted");
    }
    if (!m_control.valid()) {
        return fail(FtpErrorKind::NotConnected, "not connected");
    }
    m_conn.error = {};
    return true;
}

std::optional<std::string> FtpSession::toWire(std::string_view text) {
    FtpError error;
    std::optional<std::string> wire = m_conn.names.toWire(text, error);
    if (!wire) {
        fail(error.kind, error.message);
    }
    return wire;
}

// A new connection starts from nothing its predecessor learned; only the settings stay.
void FtpSession::resetConversation() {
    m_conn = Conversation{};
    m_conn.names.setNameBook(m_nameBook);
}

bool FtpSession::connect(const std::string& host, std::uint16_t port, const std::string& user,
                         const std::string& password) {
    close();
    if (m_abort.triggered()) {
        return fail(FtpErrorKind::Aborted, "aborted");
    }
    resetConversation();
    if (hasLineBreakOrNul(user) || hasLineBreakOrNul(password)) {
        return fail(FtpErrorKind::InvalidArgument, "user or password holds CR, LF or NUL");
    }
    m_conn.host = host;
    m_conn.port = port == 0 ? 21 : port;
    if (!openControl(host, m_conn.port)) {
        return false;
    }
    // Implicit TLS: the handshake comes before the server says anything.
    if (m_tls.implicit && m_tls.mode != TlsMode::Off && !secureControl()) {
        return false;
    }
    if (!login(user, password)) {
        dropControl();
        return false;
    }
    return true;
}

// Name lookup and TCP connect share one deadline; abort() ends either at once. Every address
// the name has is tried (connect_any.h).
bool FtpSession::openControl(const std::string& host, std::uint16_t port) {
    FtpError failure;
    Fd fd = connectToHost(host, port, m_timeouts.connect, m_abort.eventFd(), m_lookup, failure);
    if (!fd.valid()) {
        fail(failure.kind, failure.message);
        if (m_conn.error.kind == FtpErrorKind::ConnectFailed) {
            m_conn.error.connectFailure = failure.connectFailure;
        }
        return false;
    }
    m_control = TrackedSocket(m_abort, std::move(fd));
    enableKeepAlive(m_control.get());
    m_conn.peer = peerAddress(m_control.get());
    m_conn.local = localAddress(m_control.get());
    return true;
}

bool FtpSession::login(const std::string& user, const std::string& password) {
    FtpReply reply;
    if (!readFinalReply(reply)) {  // a 120 "ready in n minutes" is followed by the 220
        return false;
    }
    if (reply.code != 220) {
        return fail(FtpErrorKind::LoginRefused, "greeting: " + reply.joined(), reply.code);
    }
    if (!startTls()) {
        return false;
    }
    if (!command("USER " + (user.empty() ? std::string("anonymous") : user), reply)) {
        return false;
    }
    if (reply.code == 331 && !command("PASS " + password, reply)) {
        return false;
    }
    if (reply.code != 230 && reply.code != 202) {
        return fail(FtpErrorKind::LoginRefused, reply.joined(), reply.code);
    }
    return protectData() && negotiate();
}

// FEAT, UTF-8 names when offered, binary type and, when asked for, where the login put the
// session: commands that depend on no answer of the others, so they go out together and cost
// one round trip.
bool FtpSession::negotiate() {
    if (!sendLines(m_askDirectoryAtLogin ? "FEAT\r\nOPTS UTF8 ON\r\nTYPE I\r\nPWD\r\n"
                                         : "FEAT\r\nOPTS UTF8 ON\r\nTYPE I\r\n")) {
        return false;
    }
    FtpReply reply;
    if (!readFinalReply(reply)) {
        return false;
    }
    m_conn.features = parseFeatures(reply);
    // A server that lists UTF8 in FEAT uses UTF-8 names (RFC 2640). Some (IIS, FileZilla)
    // still want OPTS UTF8 ON; others (pyftpdlib) answer it with 501 yet speak UTF-8. One that
    // does not list it may still take UTF-8 names, which its answer tells.
    if (!readFinalReply(reply)) {
        return false;
    }
    const bool announced = m_conn.features.count("UTF8") != 0;
    m_conn.names.setUtf8(announced);
    m_conn.names.setUtf8Accepted(!announced && reply.code / 100 == 2);
    FtpReply type;
    if (!readFinalReply(type)) {
        return false;
    }
    if (m_askDirectoryAtLogin) {
        if (!readFinalReply(reply)) {
            return false;
        }
        // A server without PWD is asked again when its directory is wanted, and fails then.
        m_conn.wireDirectory = directoryOfPwdReply(reply);
        m_conn.error = {};
    }
    if (type.code / 100 != 2) {
        return fail(FtpErrorKind::CommandRefused, "TYPE I: " + type.joined(), type.code);
    }
    return true;
}

void FtpSession::close() {
    const FtpError kept = m_conn.error;
    if (m_control.valid() && !m_abort.triggered() && !m_conn.framer.hasPartial() &&
        sendLine("QUIT")) {
        // A polite QUIT. Nothing depends on its answer, so no caller waits for it: a helper
        // thread keeps the connection until the answer comes, kQuitReplyWait at most.
        lingerThenClose(m_control.release(), std::min(m_timeouts.reply, kQuitReplyWait));
    }
    dropControl();
    m_conn.error = kept;
}

// Between commands a server has nothing to say: anything readable now is its farewell (vsftpd
// sends "421 Timeout." and hangs up) or the end of the connection. Either way the
// conversation is over, and a command sent now would read the farewell as its answer.
bool FtpSession::closedWhileIdle() {
    if (!m_control.valid() || m_abort.triggered() || m_conn.pushedBack) {
        return false;
    }
    pollfd idle{m_control.get(), POLLIN, 0};
    if (::poll(&idle, 1, 0) <= 0) {
        return false;
    }
    fatal(FtpErrorKind::ConnectionClosed, "the server closed the idle connection");
    return true;
}

std::optional<std::string> FtpSession::pathOnWire(std::string_view path) {
    std::optional<std::string> wire = toWire(path);
    if (wire && wire->empty()) {
        fail(FtpErrorKind::InvalidArgument, "empty path");
        return std::nullopt;
    }
    return wire;
}

// "VERB path" expecting a reply of class okClass (2 → 2xx, 3 → 3xx).
bool FtpSession::simpleCommand(std::string_view verb, std::string_view path, int okClass) {
    if (!ready()) {
        return false;
    }
    const std::optional<std::string> wire = pathOnWire(path);
    if (!wire) {
        return false;
    }
    FtpReply reply;
    if (!command(std::string(verb) + " " + *wire, reply)) {
        return false;
    }
    if (reply.code / 100 != okClass) {
        return fail(FtpErrorKind::CommandRefused, reply.joined(), reply.code);
    }
    return true;
}

bool FtpSession::deleteFile(std::string_view remotePath) {
    return simpleCommand("DELE", remotePath, 2);
}

bool FtpSession::removeDirectory(std::string_view remotePath) {
    return simpleCommand("RMD", remotePath, 2);
}

bool FtpSession::makeDirectory(std::string_view remotePath) {
    return simpleCommand("MKD", remotePath, 2);
}

bool FtpSession::changeDirectory(std::string_view remotePath) {
    m_conn.wireDirectory.reset();
    return simpleCommand("CWD", remotePath, 2);
}

// One round trip: PWD after CWD answers where the session is either way (still where it was
// when CWD was refused).
bool FtpSession::changeDirectoryAndTell(std::string_view remotePath,
                                        std::optional<std::string>& now) {
    now.reset();
    if (!ready()) {
        return false;
    }
    const std::optional<std::string> wire = pathOnWire(remotePath);
    if (!wire) {
        return false;
    }
    m_conn.wireDirectory.reset();
    if (!sendLines("CWD " + *wire + "\r\nPWD\r\n")) {
        return false;
    }
    FtpReply cwd;
    FtpReply pwd;
    if (!readFinalReply(cwd)) {
        return false;
    }
    const bool told = readFinalReply(pwd);
    if (cwd.code / 100 != 2) {
        return fail(FtpErrorKind::CommandRefused, cwd.joined(), cwd.code);
    }
    if (!told) {
        return true;  // entered; where it is, is not known (the connection went meanwhile)
    }
    m_conn.wireDirectory = directoryOfPwdReply(pwd);
    m_conn.error = {};
    if (m_conn.wireDirectory) {
        now = m_conn.names.fromWire(*m_conn.wireDirectory);
    }
    return true;
}

bool FtpSession::rename(std::string_view from, std::string_view to) {
    if (!ready()) {
        return false;
    }
    std::optional<std::string> wireTo = toWire(to);
    if (!wireTo) {
        return false;
    }
    if (wireTo->empty()) {
        return fail(FtpErrorKind::InvalidArgument, "empty path");
    }
    if (!simpleCommand("RNFR", from, 3)) {
        return false;
    }
    FtpReply reply;
    if (!command("RNTO " + *wireTo, reply)) {
        return false;
    }
    if (reply.code / 100 != 2) {
        return fail(FtpErrorKind::CommandRefused, reply.joined(), reply.code);
    }
    return true;
}

std::optional<std::string> FtpSession::printDirectory() {
    if (!ready()) {
        return std::nullopt;
    }
    const std::optional<std::string> path = workingDirectoryOnWire();
    if (!path) {
        return std::nullopt;
    }
    return m_conn.names.fromWire(*path);
}

}  // namespace lumaro::ftp_session
