// SftpSession: connecting, failures, paths and the short commands.

#include "platform/sftp_session/sftp_session.h"

#include "platform/text/encoding.h"

namespace lumaro::sftp_session {

using ftp_session::FileStamp;
using ftp_session::FtpError;
using ftp_session::FtpErrorKind;

namespace {

// What a status without a message of its own says.
const char* statusText(std::uint32_t code) {
    // Codes without a case here, OK and BAD_MESSAGE among them, read as "Failure".
    switch (code) {
        case status::kEof:
            return "End of file";
        case status::kNoSuchFile:
            return "No such file";
        case status::kPermissionDenied:
            return "Permission denied";
        case status::kOpUnsupported:
            return "Operation unsupported";
        default:
            return "Failure";
    }
}

}  // namespace

SftpSession::SftpSession(ftp_session::FtpTimeouts timeouts, LinkOpener opener)
    : m_timeouts(timeouts), m_opener(std::move(opener)) {}

// close() keeps m_error, so the last failure is still there when the session goes away.
SftpSession::~SftpSession() {
    close();
}

// Every failure after abort() reads as Aborted, whatever broke first.
bool SftpSession::fail(FtpErrorKind kind, std::string message, int code) {
    // On abort the wire is dropped as well, and the kind, message and code passed in are
    // discarded.
    if (m_abort.triggered()) {
        m_wire.drop();
        m_error = FtpError{FtpErrorKind::Aborted, "aborted", 0};
    } else {
        m_error = FtpError{kind, std::move(message), code};
    }
    return false;
}

// The conversation broke (the wire has closed the transport): its error is the session's.
bool SftpSession::wireFailed() {
    // A wire error of kind None still becomes ConnectionClosed, so this failure always carries a
    // kind.
    const FtpError& error = m_wire.error();
    return fail(error.kind == FtpErrorKind::None ? FtpErrorKind::ConnectionClosed : error.kind,
                error.message);
}

FtpError SftpSession::statusError(const SftpReply& reply) const {
    PacketReader reader(reply.body);
    // The code comes first; a body too short for the message fails the reader, and the default
    // text is used instead.
    const std::uint32_t code = reader.u32();
    std::string_view message = reader.string();  // version 3 servers may leave it out
    if (!reader.ok() || message.empty()) {
        message = statusText(code);
    }
    // The server's text is taken as UTF-8 and converted lossily; the status code becomes
    // replyCode.
    return FtpError{FtpErrorKind::CommandRefused, text::utf8ToGbLossy(message),
                    static_cast<int>(code)};
}

// A reply that is not the one hoped for: a status refuses, anything else breaks the rules.
bool SftpSession::refused(const SftpReply& reply) {
    if (reply.type == packet::kStatus) {
        const FtpError error = statusError(reply);
        return fail(error.kind, error.message, error.replyCode);
    }
    return fail(FtpErrorKind::ReplyMalformed,
                "unexpected reply of type " + std::to_string(reply.type));
}

bool SftpSession::ready() {
    // Abort is checked before the wire, so an aborted session reports Aborted even once its wire
    // is gone. Success clears m_error, so lastError() describes only the current operation.
    if (m_abort.triggered()) {
        return fail(FtpErrorKind::Aborted, "aborted");
    }
    if (!m_wire.isOpen()) {
        return fail(FtpErrorKind::NotConnected, "not connected");
    }
    m_error = {};
    return true;
}

bool SftpSession::connect(const std::string& host, std::uint16_t port, const std::string& user,
                          const std::string& password) {
    // Any earlier link is dropped and everything learned from it is reset, including the
    // directory, the extensions and the chunk sizes, so nothing carries over into the new
    // connection.
    close();
    m_error = {};
    m_hostKey.reset();
    m_state = {};
    if (m_abort.triggered()) {
        return fail(FtpErrorKind::Aborted, "aborted");
    }
    // Names have no declared encoding: new ones are UTF-8 where no listing tells otherwise.
    m_names.setUtf8(false);
    m_names.setUtf8Accepted(true);
    SshLinkResult link =
        m_opener(SshLinkRequest{host, port, user, password, m_ssh, m_timeouts}, m_abort);
    // Stored before the transport check, so hostKey() answers even when the link failed.
    m_hostKey = link.hostKey;
    if (!link.transport) {
        const FtpError& error = link.error;
        fail(error.kind == FtpErrorKind::None ? FtpErrorKind::ConnectFailed : error.kind,
             error.message, error.replyCode);
        // connectFailure is copied after fail(), because fail() builds a fresh FtpError without
        // it.
        m_error.connectFailure = error.connectFailure;
        return false;
    }
    m_wire.attach(std::move(link.transport));
    if (!handshake()) {
        // Dropping the wire here leaves isOpen() false after a failed handshake.
        m_wire.drop();
        return false;
    }
    return true;
}

// INIT and VERSION, then the server's limits (when offered) and REALPATH "." together.
bool SftpSession::handshake() {
    // INIT carries no request id, so it uses the one-argument writer.
    m_wire.queue(PacketWriter(packet::kInit).u32(kProtocolVersion).finish());
    if (!readVersion()) {
        return false;
    }
    std::uint32_t limitsId = 0;
    // The limits request goes out only when VERSION listed that extension.
    if (m_state.limitsOffered) {
        limitsId = m_wire.newId();
        m_wire.queue(
            PacketWriter(packet::kExtended, limitsId).string("limits@openssh.com").finish());
    }
    // REALPATH is queued before the limits reply is awaited, so both requests share one round
    // trip.
    const std::uint32_t whereId = request(packet::kRealpath, ".");
    SftpReply reply;
    if (limitsId != 0) {
        if (!await(limitsId, reply)) {
            return false;
        }
        PacketReader reader(reply.body);
        const std::uint64_t packetLength = reader.u64();
        const std::uint64_t readLength = reader.u64();
        const std::uint64_t writeLength = reader.u64();
        // Example: with told 65536 and packetLength 34000, size is min(65536, 261120) = 65536,
        // then min(65536, 32976) = 32976, and that is above the 1024 floor. With told 0, size is
        // kDefaultChunk.
        auto chunk = [&](std::uint64_t told) {
            std::uint64_t size =
                told == 0 ? kDefaultChunk : std::min<std::uint64_t>(told, kMaxChunk);
            if (packetLength > 1024) {
                size = std::min(size, packetLength - 1024);  // room for the packet's fields
            }
            return static_cast<std::uint32_t>(std::max<std::uint64_t>(size, 1024));
        };
        // A refused or short limits reply keeps the default chunks rather than failing the
        // connect.
        if (reply.type == packet::kExtendedReply && reader.ok()) {
            m_state.readChunk = chunk(readLength);
            m_state.writeChunk = chunk(writeLength);
        }
    }
    if (!await(whereId, reply)) {
        return false;
    }
    PacketReader reader(reply.body);
    const std::uint32_t count = reader.u32();
    const std::string_view path = reader.string();
    if (reply.type != packet::kName) {
        return refused(reply);
    }
    // The directory must be absolute, because pathOnWire joins relative paths onto it.
    if (!reader.ok() || count == 0 || path.empty() || path[0] != '/') {
        return fail(FtpErrorKind::ReplyMalformed, "REALPATH gave no absolute path");
    }
    m_state.directory = std::string(path);
    return true;
}

bool SftpSession::readVersion() {
    std::string body;
    // VERSION carries no id, so it has its own wait rather than await().
    if (!m_wire.awaitVersion(body, m_timeouts.reply)) {
        return wireFailed();
    }
    PacketReader reader(body);
    const std::uint32_t version = reader.u32();
    // Extensions come as name and data pairs until the body ends; the data is ignored.
    while (reader.ok() && !reader.atEnd()) {
        const std::string_view name = reader.string();
        reader.string();
        m_state.posixRename = m_state.posixRename || name == "posix-rename@openssh.com";
        m_state.limitsOffered = m_state.limitsOffered || name == "limits@openssh.com";
    }
    if (!reader.ok()) {
        return fail(FtpErrorKind::ReplyMalformed, "a malformed VERSION packet");
    }
    // Versions above 3 are accepted.
    if (version < kProtocolVersion) {
        return fail(FtpErrorKind::ReplyMalformed,
                    "the server speaks SFTP version " + std::to_string(version));
    }
    return true;
}

void SftpSession::close() {
    // m_error is saved around drop(), so close() never alters lastError().
    const FtpError kept = m_error;
    m_wire.drop();
    m_error = kept;
}

// A transport that ended between operations: the session needs a new link.
bool SftpSession::closedWhileIdle() {
    // Only a wire that was open and has since ended counts; a session never opened, an aborted
    // one, or a live one gives false.
    if (!m_wire.isOpen() || m_abort.triggered() || m_wire.stillOpen()) {
        return false;
    }
    m_wire.drop();
    fail(FtpErrorKind::ConnectionClosed, "the server closed the idle connection");
    return true;
}

// The absolute wire bytes of a path: relative ones are taken from the current directory,
// each part in the bytes the server listed it in.
std::optional<std::string> SftpSession::pathOnWire(std::string_view path) {
    if (path.empty()) {
        fail(FtpErrorKind::InvalidArgument, "empty path");
        return std::nullopt;
    }
    std::string text;
    if (path[0] != '/') {
        // The directory goes from wire bytes to text and the whole path back again, so each part
        // is encoded through m_names. Example: directory "/home/a" with "b" gives "/home/a/b", and
        // "/" with "b" gives "/b".
        text = m_names.fromWire(m_state.directory);
        if (text.empty() || text.back() != '/') {
            text += '/';
        }
    }
    text += path;
    FtpError error;
    std::optional<std::string> wire = m_names.toWire(text, error);
    if (!wire) {
        fail(error.kind, error.message);
    }
    return wire;
}

// Queues a request that names one path; its id.
std::uint32_t SftpSession::request(std::uint8_t type, std::string_view path) {
    const std::uint32_t id = m_wire.newId();
    PacketWriter writer(type, id);
    writer.string(path);
    // MKDIR needs an attribute block; an empty one is a zero flags word.
    if (type == packet::kMkdir) {
        writer.attributes();
    }
    m_wire.queue(writer.finish());
    return id;
}

bool SftpSession::await(std::uint32_t id, SftpReply& reply) {
    // wireFailed() always returns false; it is called only to record why the wait failed.
    return m_wire.await(id, reply, m_timeouts.reply) || wireFailed();
}

bool SftpSession::expectStatusOk(std::uint32_t id) {
    SftpReply reply;
    if (!await(id, reply)) {
        return false;
    }
    PacketReader reader(reply.body);
    // The code is read only for a STATUS reply; any other type, or a non-OK code, goes to
    // refused().
    if (reply.type == packet::kStatus && reader.u32() == status::kOk) {
        return true;
    }
    return refused(reply);
}

bool SftpSession::pathCommand(std::uint8_t type, std::string_view path) {
    if (!ready()) {
        return false;
    }
    const std::optional<std::string> wire = pathOnWire(path);
    // If pathOnWire fails, its error is already recorded and nothing is sent.
    return wire && expectStatusOk(request(type, *wire));
}

bool SftpSession::deleteFile(std::string_view remotePath) {
    return pathCommand(packet::kRemove, remotePath);
}

bool SftpSession::removeDirectory(std::string_view remotePath) {
    return pathCommand(packet::kRmdir, remotePath);
}

bool SftpSession::makeDirectory(std::string_view remotePath) {
    return pathCommand(packet::kMkdir, remotePath);
}

bool SftpSession::rename(std::string_view from, std::string_view to) {
    if (!ready()) {
        return false;
    }
    const std::optional<std::string> wireFrom = pathOnWire(from);
    if (!wireFrom) {
        return false;
    }
    const std::optional<std::string> wireTo = pathOnWire(to);
    if (!wireTo) {
        return false;
    }
    const std::uint32_t id = m_wire.newId();
    // The extension form is EXTENDED with the extension name, then the same two paths as RENAME.
    PacketWriter writer = m_state.posixRename ? PacketWriter(packet::kExtended, id)
                                              : PacketWriter(packet::kRename, id);
    if (m_state.posixRename) {
        writer.string("posix-rename@openssh.com");
    }
    m_wire.queue(writer.string(*wireFrom).string(*wireTo).finish());
    return expectStatusOk(id);
}

// REALPATH and STAT sent together: where the path leads, and that it is a directory.
bool SftpSession::enterDirectory(std::string_view remotePath) {
    if (!ready()) {
        return false;
    }
    const std::optional<std::string> wire = pathOnWire(remotePath);
    if (!wire) {
        return false;
    }
    // Both requests are queued before either is awaited, so they take one round trip.
    const std::uint32_t whereId = request(packet::kRealpath, *wire);
    const std::uint32_t statId = request(packet::kStat, *wire);
    SftpReply where;
    SftpReply stat;
    if (!await(whereId, where) || !await(statId, stat)) {
        return false;
    }
    // REALPATH is checked first, so its refusal is the one reported when both fail.
    if (where.type != packet::kName) {
        return refused(where);
    }
    if (stat.type != packet::kAttrs) {
        return refused(stat);
    }
    PacketReader whereReader(where.body);
    const std::uint32_t count = whereReader.u32();
    const std::string_view path = whereReader.string();
    const FileAttributes attributes = PacketReader(stat.body).attributes();
    if (!whereReader.ok() || count == 0 || path.empty() || path[0] != '/') {
        return fail(FtpErrorKind::ReplyMalformed, "REALPATH gave no absolute path");
    }
    // Attributes without permissions do not count as a directory.
    if (!attributes.isDirectory()) {
        return fail(FtpErrorKind::CommandRefused, "Not a directory", status::kFailure);
    }
    // The directory changes only when both checks pass.
    m_state.directory = std::string(path);
    return true;
}

bool SftpSession::changeDirectory(std::string_view remotePath) {
    return enterDirectory(remotePath);
}

bool SftpSession::changeDirectoryAndTell(std::string_view remotePath,
                                         std::optional<std::string>& now) {
    // Reset first, so a failure leaves now empty.
    now.reset();
    if (!enterDirectory(remotePath)) {
        return false;
    }
    now = m_names.fromWire(m_state.directory);
    return true;
}

std::optional<std::string> SftpSession::printDirectory() {
    if (!ready()) {
        return std::nullopt;
    }
    // The directory is kept locally, so no request is sent.
    return m_names.fromWire(m_state.directory);
}

bool SftpSession::fileStamp(std::string_view remotePath, FileStamp& stamp) {
    stamp = {};
    if (!ready()) {
        return false;
    }
    const std::optional<std::string> wire = pathOnWire(remotePath);
    SftpReply reply;
    if (!wire || !await(request(packet::kStat, *wire), reply)) {
        return false;
    }
    if (reply.type != packet::kAttrs) {
        // Any STATUS reply returns true with the stamp left empty; any other type fails through
        // refused().
        return reply.type == packet::kStatus || refused(reply);  // refused: nothing told
    }
    const FileAttributes attributes = PacketReader(reply.body).attributes();
    stamp.size = attributes.size;
    if (attributes.modified) {
        stamp.modified = modifiedText(*attributes.modified);
    }
    return true;
}

std::optional<std::string> SftpSession::handleOf(const SftpReply& reply) {
    PacketReader reader(reply.body);
    const std::string_view handle = reader.string();
    if (reply.type != packet::kHandle) {
        refused(reply);
        return std::nullopt;
    }
    // A handle longer than 256 bytes is rejected as malformed.
    if (!reader.ok() || handle.size() > 256) {
        fail(FtpErrorKind::ReplyMalformed, "a malformed handle");
        return std::nullopt;
    }
    return std::string(handle);
}

// CLOSE without waiting for its answer (dropped when it comes).
void SftpSession::closeHandle(const std::string& handle) {
    if (!m_wire.isOpen()) {
        return;
    }
    // The CLOSE id is forgotten so its reply is dropped, and flush() sends the request at once
    // instead of leaving it queued.
    const std::uint32_t id = request(packet::kClose, handle);
    m_wire.forget(id);
    m_wire.flush();
}

}  // namespace lumaro::sftp_session
