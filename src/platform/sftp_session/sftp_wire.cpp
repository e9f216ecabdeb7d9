#include "platform/sftp_session/sftp_wire.h"

#include <cstring>

#include "platform/sftp_session/sftp_packet.h"

namespace lumaro::sftp_session {

using ftp_session::FtpError;
using ftp_session::FtpErrorKind;

namespace {

// Room for a whole packet of the longest kind beside a full receive, so that moving the unread
// bytes to the front always leaves room for kReceiveAtLeast.
constexpr std::size_t kInBuffer = kReceiveAtLeast + kMaxPacket + 4;

bool isReplyType(std::uint8_t type) {
    return (type >= packet::kStatus && type <= packet::kAttrs) || type == packet::kExtendedReply;
}

}  // namespace

void SftpWire::attach(std::unique_ptr<SftpTransport> transport) {
    drop();
    m_transport = std::move(transport);
    m_error = {};
}

void SftpWire::drop() {
    if (m_transport) {
        m_transport->close();
        m_transport.reset();
    }
    m_out.clear();
    m_in = std::string();
    m_inStart = 0;
    m_inEnd = 0;
    m_awaited.clear();
    m_forgotten.clear();
    m_arrived.clear();
}

bool SftpWire::stillOpen() {
    // Replies to requests given up may come in while the conversation is idle, and the end of
    // a stream the server closed shows only after them: take in what has come, without
    // waiting, before looking. What is taken waits in m_in for the next read.
    while (m_transport && m_transport->isOpen()) {
        if (m_inEnd - m_inStart > 2 * kMaxPacket) {
            return true;  // a server that keeps talking unasked is still there
        }
        const std::size_t room = makeRoom();
        const long got =
            m_transport->receive(m_in.data() + m_inEnd, room, std::chrono::milliseconds(0));
        if (got <= 0) {
            return got == 0;
        }
        m_inEnd += static_cast<std::size_t>(got);
    }
    return false;
}

std::uint32_t SftpWire::newId() {
    const std::uint32_t id = m_nextId++;
    m_awaited.insert(id);
    return id;
}

void SftpWire::queue(std::string packet) {
    if (m_out.empty()) {
        m_out = std::move(packet);
    } else {
        m_out += packet;
    }
}

std::uint64_t SftpWire::takeBytesRead() {
    const std::uint64_t bytes = m_bytesRead;
    m_bytesRead = 0;
    return bytes;
}

// Every failure closes the transport: what the server has and has not done is unknown now.
bool SftpWire::fail(FtpErrorKind kind, std::string message) {
    if (m_abort.triggered()) {
        m_error = FtpError{FtpErrorKind::Aborted, "aborted", 0};
    } else {
        m_error = FtpError{kind, std::move(message), 0};
    }
    drop();
    return false;
}

bool SftpWire::flush() {
    if (!m_transport) {
        return m_error ? false : fail(FtpErrorKind::NotConnected, "not connected");
    }
    if (m_out.empty()) {
        return true;
    }
    if (m_abort.triggered() || !m_transport->send(m_out)) {
        return fail(FtpErrorKind::ConnectionClosed, "sending failed: " + m_transport->why());
    }
    m_out.clear();
    return true;
}

void SftpWire::forget(std::uint32_t id) {
    if (m_arrived.erase(id) == 0 && m_awaited.count(id) != 0) {
        m_forgotten.insert(id);
    }
    m_awaited.erase(id);
}

bool SftpWire::await(std::uint32_t id, SftpReply& reply, std::chrono::milliseconds timeout) {
    if (!flush()) {
        return false;
    }
    std::string_view packet;
    while (true) {
        const auto found = m_arrived.find(id);
        if (found != m_arrived.end()) {
            reply = std::move(found->second);
            m_arrived.erase(found);
            m_awaited.erase(id);
            return true;
        }
        if (!readPacket(packet, timeout)) {
            return false;
        }
        // Replies mostly come in the order asked: the one awaited goes straight to the caller.
        PacketReader reader(packet);
        const std::uint8_t type = reader.u8();
        if (reader.u32() == id && reader.ok() && isReplyType(type) && m_awaited.count(id) != 0) {
            reply.type = type;
            reply.id = id;
            reply.body.assign(packet.substr(5));
            m_awaited.erase(id);
            return true;
        }
        if (!takeReply(packet)) {
            return false;
        }
    }
}

// Files the reply under its request; one with an id never sent ends the conversation.
bool SftpWire::takeReply(std::string_view packet) {
    PacketReader reader(packet);
    const std::uint8_t type = reader.u8();
    const std::uint32_t id = reader.u32();
    if (!reader.ok() || !isReplyType(type)) {
        return fail(FtpErrorKind::ReplyMalformed,
                    "unexpected packet of type " + std::to_string(type));
    }
    if (m_forgotten.erase(id) != 0) {
        return true;
    }
    if (m_awaited.count(id) == 0 || m_arrived.count(id) != 0) {
        return fail(FtpErrorKind::ReplyMalformed,
                    "a reply to request " + std::to_string(id) + ", which was not asked");
    }
    m_arrived.emplace(id, SftpReply{type, id, std::string(packet.substr(5))});
    return true;
}

bool SftpWire::awaitVersion(std::string& body, std::chrono::milliseconds timeout) {
    std::string_view packet;
    if (!flush() || !readPacket(packet, timeout)) {
        return false;
    }
    if (static_cast<std::uint8_t>(packet[0]) != packet::kVersion) {
        return fail(FtpErrorKind::ReplyMalformed, "the server did not answer INIT with VERSION");
    }
    body.assign(packet.substr(1));
    return true;
}

// One whole packet (type and fields, without the length).
bool SftpWire::readPacket(std::string_view& packet, std::chrono::milliseconds timeout) {
    while (true) {
        const std::size_t have = m_inEnd - m_inStart;
        if (have >= 4) {
            const auto* head = reinterpret_cast<const unsigned char*>(m_in.data() + m_inStart);
            const std::uint32_t length = (std::uint32_t{head[0]} << 24) |
                                         (std::uint32_t{head[1]} << 16) |
                                         (std::uint32_t{head[2]} << 8) | head[3];
            if (length == 0) {
                return fail(FtpErrorKind::ReplyMalformed, "an empty packet");
            }
            if (length > kMaxPacket) {
                return fail(FtpErrorKind::ReplyTooLong,
                            "a packet of " + std::to_string(length) + " bytes");
            }
            if (have >= 4 + std::size_t{length}) {
                packet = std::string_view(m_in.data() + m_inStart + 4, length);
                m_inStart += 4 + length;
                return true;
            }
        }
        if (!receiveMore(timeout)) {
            return false;
        }
    }
}

std::size_t SftpWire::makeRoom() {
    if (m_in.size() != kInBuffer) {
        m_in.resize(kInBuffer);  // once per connection: no clearing of the buffer per receive
    }
    if (m_inStart == m_inEnd) {
        m_inStart = 0;
        m_inEnd = 0;
    } else if (kInBuffer - m_inEnd < kReceiveAtLeast) {
        // Less than a packet is left unread here: a short move.
        std::memmove(m_in.data(), m_in.data() + m_inStart, m_inEnd - m_inStart);
        m_inEnd -= m_inStart;
        m_inStart = 0;
    }
    return kInBuffer - m_inEnd;
}

bool SftpWire::receiveMore(std::chrono::milliseconds timeout) {
    if (!m_transport) {
        return m_error ? false : fail(FtpErrorKind::NotConnected, "not connected");
    }
    if (m_abort.triggered()) {
        return fail(FtpErrorKind::Aborted, "aborted");
    }
    const std::size_t room = makeRoom();
    const long got = m_transport->receive(m_in.data() + m_inEnd, room, timeout);
    if (got > 0) {
        m_inEnd += static_cast<std::size_t>(got);
        m_bytesRead += static_cast<std::uint64_t>(got);
        return true;
    }
    if (got == 0) {
        return fail(FtpErrorKind::Timeout, "timed out waiting for the server's reply");
    }
    return fail(FtpErrorKind::ConnectionClosed, "the connection ended: " + m_transport->why());
}

}  // namespace lumaro::sftp_session
