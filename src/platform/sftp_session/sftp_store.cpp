// SftpSession::store: OPEN, then WRITEs (many in flight) with CLOSE sent beside the last ones;
// the store succeeds only when every WRITE and the CLOSE did.

#include "platform/sftp_session/sftp_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace lumaro::sftp_session {

using ftp_session::FtpError;
using ftp_session::FtpErrorKind;

bool SftpSession::store(int fd, std::string_view remotePath) {
    if (!ready()) {
        return false;
    }
    m_bytes.store(0);
    const std::optional<std::string> wire = pathOnWire(remotePath);
    if (!wire) {
        return false;
    }
    const std::uint32_t openId = m_wire.newId();
    m_wire.queue(PacketWriter(packet::kOpen, openId)
                     .string(*wire)
                     .u32(open_flag::kWrite | open_flag::kCreate | open_flag::kTruncate)
                     .attributes()
                     .finish());
    SftpReply reply;
    if (!await(openId, reply)) {
        return false;
    }
    const std::optional<std::string> handle = handleOf(reply);
    return handle && writeFile(*handle, fd);
}

// A small file's WRITEs and its CLOSE leave in one write: one round trip after OPEN.
bool SftpSession::writeFile(const std::string& handle, int fd) {
    std::deque<std::pair<std::uint32_t, std::size_t>> inFlight;
    std::string chunk(m_state.writeChunk, '\0');
    std::uint64_t at = 0;
    std::uint64_t written = 0;
    bool ended = false;
    std::optional<FtpError> failure;  // the first write refused, or the local file failing
    std::optional<std::uint32_t> closeId;
    while (true) {
        while (!ended && !failure && inFlight.size() < kRequestsInFlight) {
            const ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                failure = FtpError{
                    FtpErrorKind::LocalFile,
                    std::string("reading the local file failed: ") + std::strerror(errno), 0};
                break;
            }
            if (n == 0) {
                ended = true;
                break;
            }
            const std::uint32_t id = m_wire.newId();
            m_wire.queue(PacketWriter(packet::kWrite, id)
                             .string(handle)
                             .u64(at)
                             .string(std::string_view(chunk.data(), static_cast<std::size_t>(n)))
                             .finish());
            at += static_cast<std::uint64_t>(n);
            inFlight.emplace_back(id, static_cast<std::size_t>(n));
            // The first WRITEs of a big file leave in pieces: the channel's window takes only
            // so much at once, and a piece sent is a piece not held twice in memory.
            if (m_wire.queuedBytes() >= kSendAtOnce && !m_wire.flush()) {
                return wireFailed();
            }
        }
        if (ended && !failure && !closeId) {
            closeId = request(packet::kClose, handle);
        }
        if (inFlight.empty()) {
            break;
        }
        SftpReply reply;
        if (!m_wire.await(inFlight.front().first, reply, m_timeouts.transfer)) {
            return wireFailed();
        }
        const std::size_t length = inFlight.front().second;
        inFlight.pop_front();
        PacketReader reader(reply.body);
        if (reply.type == packet::kStatus && reader.u32() == status::kOk) {
            written += length;
            m_bytes.store(written, std::memory_order_relaxed);
        } else if (!failure) {
            failure = reply.type == packet::kStatus
                          ? statusError(reply)
                          : FtpError{FtpErrorKind::ReplyMalformed, "a malformed WRITE reply", 0};
        }
    }
    if (!closeId) {
        closeId = request(packet::kClose, handle);
    }
    const bool closed = expectStatusOk(*closeId);
    if (failure) {
        if (!m_wire.isOpen() && !closed) {
            return false;  // the connection went: that is the news
        }
        return fail(failure->kind, failure->message, failure->replyCode);
    }
    return closed;
}

}  // namespace lumaro::sftp_session
