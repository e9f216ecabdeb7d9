/*
 * Sends and receives through the TLS stream when there is one, otherwise straight to the socket.
 */
#include "platform/ftp_session/stream_end.h"

#include <sys/socket.h>

namespace lumaro::ftp_session {

ssize_t StreamEnd::send(const char* data, std::size_t size) const {
    // MSG_NOSIGNAL makes writing to a closed peer fail with EPIPE instead of raising SIGPIPE.
    return tls ? tls->write(data, size) : ::send(fd, data, size, MSG_NOSIGNAL);
}

ssize_t StreamEnd::receive(char* buffer, std::size_t size) const {
    return tls ? tls->read(buffer, size) : ::recv(fd, buffer, size, 0);
}

}  // namespace lumaro::ftp_session
