/*
 * Copies a file descriptor into a StreamEnd through a heap buffer, reading a new chunk only after
 * the previous one has been sent completely.
 */
#include "platform/ftp_session/file_sender.h"

#include <unistd.h>

#include <cerrno>

#include "platform/ftp_session/ftp_limits.h"

namespace lumaro::ftp_session {

FileSender::FileSender(int fd) : m_fd(fd), m_buffer(new char[kTransferBuffer]) {}

ssize_t FileSender::step(const StreamEnd& out) {
    m_localFailure = false;
    // Reads only when every buffered byte is out. For example, 1000 bytes read and 600 sent leaves
    // the next step sending the other 400 from offset 600.
    if (m_offset == m_pending) {
        const ssize_t got = refill();
        if (got <= 0) {
            // An interrupted read is not counted as a local failure, so the caller may simply step
            // again.
            m_localFailure = got < 0 && errno != EINTR;
            return got;  // 0: the end of the file; -1 with errno set
        }
    }
    const ssize_t n = out.send(m_buffer.get() + m_offset, m_pending - m_offset);
    if (n > 0) {
        m_offset += static_cast<std::size_t>(n);
    }
    return n;
}

ssize_t FileSender::refill() {
    const ssize_t got = ::read(m_fd, m_buffer.get(), kTransferBuffer);
    m_offset = 0;
    // On end of file or a read error nothing is pending, so the next step reads again.
    m_pending = got > 0 ? static_cast<std::size_t>(got) : 0;
    return got;
}

}  // namespace lumaro::ftp_session
