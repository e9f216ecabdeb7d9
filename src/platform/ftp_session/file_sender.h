#pragma once
// Reads a local file into a data connection, one step at a time. sendfile() moves file pages
// to the socket without copying them through our buffers; what it cannot send (pipes, files
// of some file systems) is copied through a buffer instead.
//
// Contract: single-threaded; the descriptors stay open while the sender is used.

#include <sys/types.h>

#include <cstddef>
#include <memory>

namespace lumaro::ftp_session {

class FileSender {
public:
    explicit FileSender(int fd) : m_fd(fd) {}

    // Bytes sent by this step; 0 at the end of the file; -1 with errno set on failure, where
    // localFailure() tells a read error of the file from a failure of the socket (EAGAIN:
    // the socket is full, wait and step again).
    ssize_t step(int socket);
    bool localFailure() const { return m_localFailure; }

private:
    ssize_t copyStep(int socket);
    ssize_t refill();

    int m_fd;
    bool m_copying = false;
    bool m_localFailure = false;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pending = 0;  // bytes in m_buffer
    std::size_t m_offset = 0;   // of them, already sent
};

}  // namespace lumaro::ftp_session
