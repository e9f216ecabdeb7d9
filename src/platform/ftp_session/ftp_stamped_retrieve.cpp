// FtpSession::retrieveWithStamp: a file's stamp and the file itself in one round trip.

#include "platform/ftp_session/ftp_session.h"

namespace lumaro::ftp_session {

// Once the server has taken a port command on this connection, the stamp's commands, the port
// command and RETR go out together: the stamp's answers come first, and the local file is opened
// from them before the data is read. Otherwise (passive mode, or active mode not tried yet) the
// stamp is asked on its own first. A local file that cannot be opened leaves the server no
// one to connect to, and its refusal is read, so the conversation stays in step.
bool FtpSession::retrieveWithStamp(std::string_view remotePath, const StampedFileOpener& openFile,
                                   std::atomic<std::uint64_t>* receivedSoFar) {
    const bool passive = m_passiveOnly || m_conn.activeFailed;
    if ((!passive && !m_conn.portTaken) || (passive && m_conn.epsvFailed)) {
        return stampThenRetrieve(remotePath, openFile, receivedSoFar);
    }
    std::optional<std::string> wire;
    if (!prepareTransfer(remotePath, wire)) {
        return false;
    }
    if (wire->empty()) {
        return fail(FtpErrorKind::InvalidArgument, "empty path");
    }
    if (passive) {
        return retrievePassivelyWithStamp(remotePath, *wire, openFile, receivedSoFar);
    }
    Fd listener = listenBesideControl();
    if (!listener.valid()) {
        return stampThenRetrieve(remotePath, openFile, receivedSoFar);
    }
    if (receivedSoFar != nullptr) {
        receivedSoFar->store(0, std::memory_order_relaxed);
    }
    FileStamp stamp;
    if (!sendLines(stampLines(*wire) + portCommandFor(localAddress(listener.get())) + "\r\nRETR " +
                   *wire + "\r\n") ||
        !readStamp(stamp)) {
        return false;
    }
    const int fd = openFile(stamp);
    FtpReply reply;
    if (!readFinalReply(reply)) {
        return false;
    }
    if (fd < 0 || reply.code / 100 != 2) {
        listener.reset();  // a connection the server still tries is refused
        if (!readFinalReply(reply)) {
            return false;
        }
        if (fd < 0) {
            return fail(FtpErrorKind::LocalFile, "the local file could not be opened");
        }
        m_conn.activeFailed = true;  // the port command was refused after all: passive from now on
        return retrieve(remotePath, fd, stamp.size, receivedSoFar);
    }
    return receiveStamped(remotePath, listener, fd, stamp, receivedSoFar);
}

// The data of a RETR sent with its port command: as retrieveOnce, from the server's connection
// on, with a passive retry where active mode turns out refused.
bool FtpSession::receiveStamped(std::string_view remotePath, Fd& listener, int fd,
                                const FileStamp& stamp, std::atomic<std::uint64_t>* receivedSoFar) {
    DataChannel channel;
    channel.expectedSize = stamp.size;
    OpenResult result = awaitServerConnection(listener, channel);
    if (result == OpenResult::Ok && !secureData(channel)) {
        result = OpenResult::Failed;
    }
    if (result == OpenResult::TryPassive) {
        m_conn.activeFailed = true;
        return retrieve(remotePath, fd, stamp.size, receivedSoFar);
    }
    if (result != OpenResult::Ok) {
        return false;
    }
    m_conn.lastDataActive = true;
    std::uint64_t received = 0;
    if (receiveFile(channel, fd, 0, received, receivedSoFar) &&
        finishTransfer(channel, received, true)) {
        return true;
    }
    return received == 0 && retryPassively() && retrieve(remotePath, fd, stamp.size, receivedSoFar);
}

// Passive mode: the stamp's commands go out with EPSV, and RETR once the data connection is
// open; a server that refuses EPSV gets PASV, as every passive transfer does.
bool FtpSession::retrievePassivelyWithStamp(std::string_view remotePath,
                                            const std::string& wirePath,
                                            const StampedFileOpener& openFile,
                                            std::atomic<std::uint64_t>* receivedSoFar) {
    if (receivedSoFar != nullptr) {
        receivedSoFar->store(0, std::memory_order_relaxed);
    }
    FileStamp stamp;
    FtpReply reply;
    if (!sendLines(stampLines(wirePath) + "EPSV\r\n") || !readStamp(stamp) ||
        !readFinalReply(reply)) {
        return false;
    }
    const int fd = openFile(stamp);
    if (fd < 0) {
        return fail(FtpErrorKind::LocalFile, "the local file could not be opened");
    }
    if (reply.code != 229) {
        m_conn.epsvFailed = true;
        return retrieve(remotePath, fd, stamp.size, receivedSoFar);
    }
    const std::optional<std::uint16_t> port = parseEpsvPort(reply.lastText());
    if (!port) {
        return fail(FtpErrorKind::ReplyMalformed, "bad EPSV reply: " + reply.joined());
    }
    m_conn.lastDataActive = false;
    DataChannel channel;
    channel.expectedSize = stamp.size;
    return openPassiveTo(*port, "RETR " + wirePath, channel) &&
           receiveWithStamp(channel, fd, receivedSoFar);
}

bool FtpSession::receiveWithStamp(DataChannel& channel, int fd,
                                  std::atomic<std::uint64_t>* receivedSoFar) {
    std::uint64_t received = 0;
    return receiveFile(channel, fd, 0, received, receivedSoFar) &&
           finishTransfer(channel, received, true);
}

bool FtpSession::stampThenRetrieve(std::string_view remotePath, const StampedFileOpener& openFile,
                                   std::atomic<std::uint64_t>* receivedSoFar) {
    FileStamp stamp;
    if (!fileStamp(remotePath, stamp)) {
        return false;
    }
    const int fd = openFile(stamp);
    if (fd < 0) {
        return fail(FtpErrorKind::LocalFile, "the local file could not be opened");
    }
    return retrieve(remotePath, fd, stamp.size, receivedSoFar);
}

}  // namespace lumaro::ftp_session
