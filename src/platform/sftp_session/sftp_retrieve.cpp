// SftpSession: downloads. STAT and OPEN go out together; then READs, many in flight, whose
// data is written to the local file in the file's order.

#include "platform/sftp_session/sftp_session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

namespace lumaro::sftp_session {

using ftp_session::FileStamp;
using ftp_session::FtpErrorKind;

namespace {

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

struct SftpSession::ReadPlan {
    std::uint32_t id;
    std::uint64_t at;
    std::uint32_t length;
};

// The stamp (when STAT answers) and a handle open for reading.
bool SftpSession::openForReading(std::string_view remotePath, FileStamp& stamp, std::string& handle,
                                 bool) {
    const std::optional<std::string> wire = pathOnWire(remotePath);
    if (!wire) {
        return false;
    }
    const std::uint32_t statId = request(packet::kStat, *wire);
    const std::uint32_t openId = m_wire.newId();
    m_wire.queue(PacketWriter(packet::kOpen, openId)
                     .string(*wire)
                     .u32(open_flag::kRead)
                     .attributes()
                     .finish());
    SftpReply stat;
    SftpReply opened;
    if (!await(statId, stat) || !await(openId, opened)) {
        return false;
    }
    std::optional<std::string> got = handleOf(opened);
    if (!got) {
        return false;
    }
    handle = std::move(*got);
    if (stat.type == packet::kAttrs) {
        const FileAttributes attributes = PacketReader(stat.body).attributes();
        stamp.size = attributes.size;
        if (attributes.modified) {
            stamp.modified = modifiedText(*attributes.modified);
        }
    }
    return true;
}

bool SftpSession::retrieve(std::string_view remotePath, int fd,
                           std::optional<std::uint64_t> knownSize,
                           std::atomic<std::uint64_t>* received) {
    std::uint64_t offset = 0;
    return retrieveFrom(remotePath, fd, offset, knownSize, received);
}

bool SftpSession::retrieveFrom(std::string_view remotePath, int fd, std::uint64_t& offset,
                               std::optional<std::uint64_t> knownSize,
                               std::atomic<std::uint64_t>* received) {
    if (!ready()) {
        return false;
    }
    m_bytes.store(0);
    FileStamp stamp;
    std::string handle;
    if (!openForReading(remotePath, stamp, handle, false)) {
        return false;
    }
    const std::optional<std::uint64_t> size = stamp.size ? stamp.size : knownSize;
    if (offset != 0 && size && offset > *size) {
        // The local part is longer than the file: it is another version; start over.
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
            closeHandle(handle);
            return fail(FtpErrorKind::LocalFile,
                        std::string("cannot empty the local file: ") + std::strerror(errno));
        }
        offset = 0;
    }
    return readInto(handle, fd, offset, size, received);
}

bool SftpSession::retrieveWithStamp(std::string_view remotePath,
                                    const ftp_session::StampedFileOpener& openFile,
                                    std::atomic<std::uint64_t>* received) {
    if (!ready()) {
        return false;
    }
    m_bytes.store(0);
    if (received != nullptr) {
        received->store(0, std::memory_order_relaxed);
    }
    FileStamp stamp;
    std::string handle;
    if (!openForReading(remotePath, stamp, handle, true)) {
        return false;
    }
    const int fd = openFile(stamp);
    if (fd < 0) {
        closeHandle(handle);
        return fail(FtpErrorKind::LocalFile, "the local file could not be opened");
    }
    return readInto(handle, fd, 0, stamp.size, received);
}

// Reads the open file into `fd`, closes the handle, and holds the result to the size.
bool SftpSession::readInto(const std::string& handle, int fd, std::uint64_t offset,
                           std::optional<std::uint64_t> size,
                           std::atomic<std::uint64_t>* received) {
    if (received != nullptr) {
        received->store(offset, std::memory_order_relaxed);
    }
    if (!readFile(handle, fd, offset, size, received)) {
        return false;
    }
    const std::uint64_t got = m_bytes.load(std::memory_order_relaxed);
    if (size && offset + got < *size) {
        return fail(FtpErrorKind::TransferIncomplete, "the file ended after " +
                                                          std::to_string(offset + got) + " of " +
                                                          std::to_string(*size) + " bytes");
    }
    return true;
}

// READs of m_state.readChunk bytes, kRequestsInFlight of them out at once, the last before the
// size ending at the size, then one from the size on (its end of file ends the file; a file
// grown meanwhile is read on to its new end). A short answer is asked again for the rest
// before anything after it is written. A file that fits one READ so costs one round trip:
// its bytes and its end of file come together, with no short answer to ask again.
bool SftpSession::readFile(const std::string& handle, int fd, std::uint64_t offset,
                           std::optional<std::uint64_t> size,
                           std::atomic<std::uint64_t>* received) {
    std::deque<ReadPlan> inFlight;
    auto ask = [&](std::uint64_t at, std::uint32_t length) {
        const std::uint32_t id = m_wire.newId();
        m_wire.queue(PacketWriter(packet::kRead, id).string(handle).u64(at).u32(length).finish());
        return ReadPlan{id, at, length};
    };
    auto giveUp = [&] {
        for (const ReadPlan& plan : inFlight) {
            m_wire.forget(plan.id);
        }
        closeHandle(handle);
        return false;
    };
    std::uint64_t next = offset;
    std::uint64_t got = 0;
    bool ended = false;
    while (true) {
        while (!ended && inFlight.size() < kRequestsInFlight && (!size || next <= *size)) {
            std::uint32_t length = m_state.readChunk;
            if (size && next < *size) {
                length = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, *size - next));
            }
            inFlight.push_back(ask(next, length));
            next += length;
        }
        if (inFlight.empty()) {
            if (ended) {
                break;
            }
            size.reset();  // every byte up to the size came and no end yet: the file grew
            continue;
        }
        const ReadPlan plan = inFlight.front();
        inFlight.pop_front();
        SftpReply reply;
        if (!m_wire.await(plan.id, reply, m_timeouts.transfer)) {
            return wireFailed();
        }
        if (ended) {
            continue;  // asked past the end
        }
        PacketReader reader(reply.body);
        if (reply.type == packet::kStatus && reader.u32() == status::kEof) {
            ended = true;
            continue;
        }
        if (reply.type != packet::kData) {
            refused(reply);
            return giveUp();
        }
        const std::string_view data = reader.string();
        if (!reader.ok() || data.size() > plan.length) {
            fail(FtpErrorKind::ReplyMalformed, "a malformed DATA reply");
            return giveUp();
        }
        if (!writeAll(fd, data)) {
            fail(FtpErrorKind::LocalFile,
                 std::string("writing the local file failed: ") + std::strerror(errno));
            return giveUp();
        }
        got += data.size();
        m_bytes.store(got, std::memory_order_relaxed);
        if (received != nullptr) {
            received->store(offset + got, std::memory_order_relaxed);
        }
        if (data.empty()) {
            ended = true;  // nothing more will come
        } else if (data.size() < plan.length) {
            const auto rest = static_cast<std::uint32_t>(plan.length - data.size());
            inFlight.push_front(ask(plan.at + data.size(), rest));
        }
    }
    closeHandle(handle);
    return true;
}

}  // namespace lumaro::sftp_session
