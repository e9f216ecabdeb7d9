#pragma once
// One end of a control or data connection: the socket, and its TLS stream when the
// connection is encrypted. Sends and receives go through TLS when there is one, else straight
// to the socket, with the same results: bytes, 0 at the end, or -1 with errno (EAGAIN: wait
// for waitEvents()).

#include <poll.h>
#include <sys/types.h>

#include <cstddef>

#include "platform/ftp_session/tls_stream.h"

namespace lumaro::ftp_session {

struct StreamEnd {
    int fd;
    TlsStream* tls;  // null in clear

    ssize_t send(const char* data, std::size_t size) const;
    ssize_t receive(char* buffer, std::size_t size) const;
    // What to wait for after EAGAIN: `plain` in clear; TLS may need the other direction.
    short waitEvents(short plain) const { return tls ? tls->wantEvents() : plain; }
};

}  // namespace lumaro::ftp_session
