#pragma once
// One TLS client connection over a non-blocking socket the caller owns and waits on. Every
// call returns at once: when it cannot go on it says which readiness to wait for
// (wantEvents()), and the caller polls, so aborts and timeouts work as on plain sockets.
// The protocol is TLS 1.2 or newer; certificates are checked against the system's trusted
// roots and the host name, and the outcome is reported, never acted on here.
//
// Threads: one thread at a time uses a stream.

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/ftp_session/tls_types.h"

namespace lumaro::ftp_session {

class TlsStream {
public:
    enum class Step { Done, Wait, Failed };

    // A client for the socket `fd`, checking certificates for `host`. `resumeFrom`, when
    // given, offers that stream's session, as FTP servers want on data connections.
    // Null with `error` set when the library cannot make one.
    static std::unique_ptr<TlsStream> client(int fd, const std::string& host,
                                             const TlsStream* resumeFrom, std::string& error);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // One step of the handshake: Wait → poll for wantEvents() and step again.
    Step handshake();
    // > 0 bytes; 0 at the end of the data (the peer's close, announced or not); -1 with errno
    // set: EAGAIN to wait for wantEvents(), EPROTO when TLS failed (error() says how).
    ssize_t read(char* buffer, std::size_t size);
    // True once the peer announced its end with close_notify. An end without it (a bare
    // close of the socket, which anyone on the path can send) reads as 0 all the same, so a
    // reader that needs every byte checks this after its 0.
    bool closeNotifyReceived() const;
    ssize_t write(const char* data, std::size_t size);
    // Sends our close_notify: Wait → poll and step again.
    Step shutdown();

    short wantEvents() const { return m_want; }
    const std::string& error() const { return m_error; }
    std::string protocol() const;  // "TLSv1.3"
    bool resumed() const;
    // The peer's certificate (after the handshake); verified tells the checks' outcome.
    ServerCertificate certificate() const;
    // The SHA-256 fingerprint of the peer's certificate, empty when there is none.
    std::string fingerprint() const;

private:
    struct Impl;
    explicit TlsStream(std::unique_ptr<Impl> impl);
    Step stepResult(int result, const char* what);
    ssize_t ioResult(int result, std::size_t done, const char* what);

    std::unique_ptr<Impl> m;
    short m_want = 0;
    std::string m_error;
    std::string m_host;
};

}  // namespace lumaro::ftp_session
