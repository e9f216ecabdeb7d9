#pragma once
// The requests of one SFTP conversation in flight: packets going out over the transport, and
// replies coming in, each matched to its request by its id (never by the order they come in).
// A reply to a request still awaited waits in the table until it is asked for; one to a
// request given up is dropped as it comes; one with an id never sent, a packet over
// kMaxPacket bytes or one too short for its fields ends the conversation.
//
// Every failure here leaves the transport closed (the conversation's state is unknown) with
// error() saying why: Timeout after the given silence, ConnectionClosed when the stream
// ended, ReplyMalformed, ReplyTooLong, Aborted.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/ftp_session/abort_signal.h"
#include "platform/ftp_session/ftp_error.h"
#include "platform/sftp_session/sftp_transport.h"

namespace lumaro::sftp_session {

// Far above any honest reply: OpenSSH sends at most 256 KiB in one packet. Bounds what a
// hostile server can make us hold.
inline constexpr std::size_t kMaxPacket = 1024 * 1024;

// Every receive asks the transport for at least this many bytes: libssh widens the channel's
// window to what a read asks for, and the window bounds what the server sends in one round
// trip (OpenSSH's own client opens 2 MiB).
inline constexpr std::size_t kReceiveAtLeast = 2 * 1024 * 1024;

struct SftpReply {
    std::uint8_t type = 0;
    std::uint32_t id = 0;
    std::string body;  // the fields after the id
};

class SftpWire {
public:
    explicit SftpWire(ftp_session::AbortSignal& abort) : m_abort(abort) {}

    void attach(std::unique_ptr<SftpTransport> transport);
    // Closes the transport and forgets every request.
    void drop();
    bool isOpen() const { return m_transport != nullptr; }
    // True while the transport can carry bytes (looks without waiting).
    bool stillOpen();

    // A new request id, awaited from now on.
    std::uint32_t newId();
    // Adds a built packet to what goes out at the next flush (or await).
    void queue(std::string packet);
    // Bytes queued and not yet sent.
    std::size_t queuedBytes() const { return m_out.size(); }
    bool flush();
    // Waits for the reply to request `id` (sending what is queued first).
    bool await(std::uint32_t id, SftpReply& reply, std::chrono::milliseconds timeout);
    // Gives up request `id`: its reply is dropped when it comes.
    void forget(std::uint32_t id);

    // The first packet after INIT: VERSION, whose body (after the type) comes whole.
    bool awaitVersion(std::string& body, std::chrono::milliseconds timeout);

    const ftp_session::FtpError& error() const { return m_error; }
    // Bytes of replies read since the last call.
    std::uint64_t takeBytesRead();

private:
    // The packet points into m_in and holds until the next receive.
    bool readPacket(std::string_view& packet, std::chrono::milliseconds timeout);
    bool receiveMore(std::chrono::milliseconds timeout);
    // Room at the end of m_in for the next receive, the unread bytes moved to its start first
    // when the room runs short.
    std::size_t makeRoom();
    bool takeReply(std::string_view packet);
    bool fail(ftp_session::FtpErrorKind kind, std::string message);

    ftp_session::AbortSignal& m_abort;
    std::unique_ptr<SftpTransport> m_transport;
    std::string m_out;
    // Replies come into one buffer allocated once: the unread bytes are [m_inStart, m_inEnd).
    std::string m_in;
    std::size_t m_inStart = 0;
    std::size_t m_inEnd = 0;
    std::uint32_t m_nextId = 1;
    std::unordered_set<std::uint32_t> m_awaited;
    std::unordered_set<std::uint32_t> m_forgotten;
    std::unordered_map<std::uint32_t, SftpReply> m_arrived;
    std::uint64_t m_bytesRead = 0;
    ftp_session::FtpError m_error;
};

}  // namespace lumaro::sftp_session
