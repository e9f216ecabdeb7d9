#include "platform/sftp_session/sftp_wire.h"

#include "platform/sftp_session/sftp_packet.h"

namespace lumaro::sftp_session {

using ftp_session::FtpError;
using ftp_session::FtpErrorKind;

namespace {

constexpr std::size_t kReceiveChunk = 256 * 1024;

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
    m_in.clear();
    m_inStart = 0;
    m_awaited.clear();
    m_forgotten.clear();
    m_arrived.clear();
}

bool SftpWire::stillOpen() {
    // Replies to requests given up may come in while the conversation is idle, and the end of
    // a stream the server closed shows only after them: take in what has come, without
    // waiting, before looking. What is taken waits in m_in for the next read.
    while (m_transport && m_transport->isOpen()) {
        if (m_in.size() - m_inStart > 2 * kMaxPacket) {
            return true;  // a server that keeps talking unasked is still there
        }
        const std::size_t had = m_in.size();
        m_in.resize(had + kReceiveChunk);
        const long got =
            m_transport->receive(m_in.data() + had, kReceiveChunk, std::chrono::milliseconds(0));
        m_in.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got <= 0) {
            return got == 0;
        }
    }
    return false;
}

std::uint32_t SftpWire::newId() {
    const std::uint32_t id = m_nextId++;
    m_awaited.insert(id);
    return id;
}

void SftpWire::queue(std::string packet) {
    m_out += packet;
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
    std::string packet;
    while (true) {
        const auto found = m_arrived.find(id);
        if (found != m_arrived.end()) {
            reply = std::move(found->second);
            m_arrived.erase(found);
            m_awaited.erase(id);
            return true;
        }
        if (!readPacket(packet, timeout) || !takeReply(packet)) {
            return false;
        }
    }
}

// Files the reply under its request; one with an id never sent ends the conversation.
bool SftpWire::takeReply(const std::string& packet) {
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
    m_arrived.emplace(id, SftpReply{type, id, packet.substr(5)});
    return true;
}

bool SftpWire::awaitVersion(std::string& body, std::chrono::milliseconds timeout) {
    std::string packet;
    if (!flush() || !readPacket(packet, timeout)) {
        return false;
    }
    if (static_cast<std::uint8_t>(packet[0]) != packet::kVersion) {
        return fail(FtpErrorKind::ReplyMalformed, "the server did not answer INIT with VERSION");
    }
    body = packet.substr(1);
    return true;
}

// One whole packet (type and fields, without the length).
bool SftpWire::readPacket(std::string& packet, std::chrono::milliseconds timeout) {
    while (true) {
        const std::size_t have = m_in.size() - m_inStart;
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
                packet.assign(m_in, m_inStart + 4, length);
                m_inStart += 4 + length;
                if (m_inStart == m_in.size()) {
                    m_in.clear();
                    m_inStart = 0;
                }
                return true;
            }
        }
        if (!receiveMore(timeout)) {
            return false;
        }
    }
}

bool SftpWire::receiveMore(std::chrono::milliseconds timeout) {
    if (!m_transport) {
        return m_error ? false : fail(FtpErrorKind::NotConnected, "not connected");
    }
    if (m_abort.triggered()) {
        return fail(FtpErrorKind::Aborted, "aborted");
    }
    if (m_inStart > 0) {
        m_in.erase(0, m_inStart);
        m_inStart = 0;
    }
    const std::size_t had = m_in.size();
    m_in.resize(had + kReceiveChunk);
    const long got = m_transport->receive(m_in.data() + had, kReceiveChunk, timeout);
    m_in.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got > 0) {
        m_bytesRead += static_cast<std::uint64_t>(got);
        return true;
    }
    if (got == 0) {
        return fail(FtpErrorKind::Timeout, "timed out waiting for the server's reply");
    }
    return fail(FtpErrorKind::ConnectionClosed, "the connection ended: " + m_transport->why());
}

}  // namespace lumaro::sftp_session
