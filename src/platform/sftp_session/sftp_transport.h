#pragma once
// The byte stream an SFTP conversation runs over: the "sftp" subsystem channel of an SSH
// connection (ssh_link.h), or in tests any other stream to an SFTP server. The SFTP packets
// themselves are ours (sftp_session.h); everything below them is the transport's.
//
// Threads: one thread drives a transport; the AbortSignal it was opened with stops it from
// any thread (its socket is shut down, so every wait ends at once).

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace lumaro::sftp_session {

class SftpTransport {
public:
    virtual ~SftpTransport() = default;

    // Writes all of `data`, waiting while the peer's window is full; false when the stream
    // failed or was aborted (why() says why).
    virtual bool send(std::string_view data) = 0;
    // Up to `size` bytes that have come, waiting at most `timeout` for the first of them:
    // the count (> 0), 0 when nothing came in time, -1 when the stream ended or failed.
    virtual long receive(char* buffer, std::size_t size, std::chrono::milliseconds timeout) = 0;
    // True while the stream can carry bytes; looks without waiting.
    virtual bool isOpen() = 0;
    // Ends the stream politely (channel EOF and close, then the connection); no wait longer
    // than a moment.
    virtual void close() = 0;
    // Why the last send or receive failed, for logs.
    virtual std::string why() const = 0;
};

}  // namespace lumaro::sftp_session
