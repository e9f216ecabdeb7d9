#pragma once
// Reads a local file (or a pipe) into a data connection, one step at a time, through a
// buffer of kTransferBuffer bytes. A copy through our buffer is what the server reads
// fastest: measured on loopback against vsftpd and pyftpdlib, uploads through sendfile()
// took a quarter longer.
//
// Contract: single-threaded; the descriptors stay open while the sender is used. After
// EAGAIN the next step sends the same bytes again, as TLS wants.

#include <sys/types.h>

#include <cstddef>
#include <memory>

#include "platform/ftp_session/stream_end.h"

namespace lumaro::ftp_session {

class FileSender {
public:
    explicit FileSender(int fd);

    // Bytes sent by this step; 0 at the end of the file; -1 with errno set on failure, where
    // localFailure() tells a read error of the file from a failure of the socket (EAGAIN:
    // the socket is full, wait and step again).
    ssize_t step(const StreamEnd& out);
    bool localFailure() const { return m_localFailure; }

private:
    ssize_t refill();

    int m_fd;
    bool m_localFailure = false;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pending = 0;  // bytes in m_buffer
    std::size_t m_offset = 0;   // of them, already sent
};

}  // namespace lumaro::ftp_session
