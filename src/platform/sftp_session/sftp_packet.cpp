/*
 * Encodes and decodes SFTP version 3 packet fields, most significant byte first. PacketWriter
 * reserves four bytes for the length, then appends the type, an optional request id and the
 * fields; finish() writes the body length into those four bytes and moves the buffer out.
 * PacketReader walks one body as a string_view, and every read goes through take(), which latches
 * failure so later reads give zeros and empty views. modifiedText turns epoch seconds into
 * MDTM-style UTC digits.
 */
#include "platform/sftp_session/sftp_packet.h"

#include <ctime>

namespace lumaro::sftp_session {

namespace {

// Flag bits of an attribute block; each set bit means its fields follow, and they are read in the
// order of these bits.
constexpr std::uint32_t kAttrSize = 0x01;
constexpr std::uint32_t kAttrOwners = 0x02;
constexpr std::uint32_t kAttrPermissions = 0x04;
constexpr std::uint32_t kAttrTimes = 0x08;
constexpr std::uint32_t kAttrExtended = 0x80000000;

// Appends the most significant byte first: 0x01020304 becomes the bytes 01 02 03 04.
void putU32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

}  // namespace

std::string modifiedText(std::uint32_t seconds) {
    const std::time_t time = seconds;
    std::tm parts{};
    // gmtime_r gives UTC whatever the local zone; the 14 digits plus the terminator fit in the
    // 32-byte buffer.
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

PacketWriter::PacketWriter(std::uint8_t type) {
    // Placeholder for the length, overwritten by finish().
    m_bytes.assign(4, '\0');
    m_bytes.push_back(static_cast<char>(type));
}

PacketWriter::PacketWriter(std::uint8_t type, std::uint32_t id) : PacketWriter(type) {
    u32(id);
}

PacketWriter& PacketWriter::u32(std::uint32_t value) {
    putU32(m_bytes, value);
    return *this;
}

PacketWriter& PacketWriter::u64(std::uint64_t value) {
    // The high word goes out first, matching the order in which PacketReader::u64 reads.
    putU32(m_bytes, static_cast<std::uint32_t>(value >> 32));
    putU32(m_bytes, static_cast<std::uint32_t>(value));
    return *this;
}

PacketWriter& PacketWriter::string(std::string_view bytes) {
    putU32(m_bytes, static_cast<std::uint32_t>(bytes.size()));
    m_bytes.append(bytes);
    return *this;
}

PacketWriter& PacketWriter::attributes(std::optional<std::uint32_t> permissions) {
    if (!permissions) {
        // A block with no attributes is a single zero flags word.
        return u32(0);
    }
    return u32(kAttrPermissions).u32(*permissions);
}

std::string PacketWriter::finish() {
    // The length counts the type byte but not its own four bytes: INIT with its version gives 5.
    const auto length = static_cast<std::uint32_t>(m_bytes.size() - 4);
    std::string head;
    putU32(head, length);
    m_bytes.replace(0, 4, head);
    return std::move(m_bytes);
}

bool PacketReader::take(std::size_t size, std::string_view& out) {
    // Once failed, every later take fails too, even a zero-length one, so a failure is never
    // undone.
    if (!m_ok || m_rest.size() < size) {
        m_ok = false;
        out = {};
        return false;
    }
    out = m_rest.substr(0, size);
    m_rest.remove_prefix(size);
    return true;
}

std::uint8_t PacketReader::u8() {
    std::string_view field;
    return take(1, field) ? static_cast<std::uint8_t>(field[0]) : 0;
}

std::uint32_t PacketReader::u32() {
    std::string_view field;
    if (!take(4, field)) {
        return 0;
    }
    std::uint32_t value = 0;
    for (char c : field) {
        value = (value << 8) | static_cast<std::uint8_t>(c);
    }
    return value;
}

std::uint64_t PacketReader::u64() {
    const std::uint64_t high = u32();
    // high is read in its own statement, so the high word is surely taken before the low one.
    return (high << 32) | u32();
}

std::string_view PacketReader::string() {
    const std::uint32_t size = u32();
    std::string_view field;
    take(size, field);
    return field;
}

FileAttributes PacketReader::attributes() {
    FileAttributes attributes;
    const std::uint32_t flags = u32();
    if (flags & kAttrSize) {
        attributes.size = u64();
    }
    if (flags & kAttrOwners) {
        // uid and gid are read and dropped.
        u32();
        u32();
    }
    if (flags & kAttrPermissions) {
        attributes.permissions = u32();
    }
    if (flags & kAttrTimes) {
        u32();  // access time
        attributes.modified = u32();
    }
    if (flags & kAttrExtended) {
        const std::uint32_t count = u32();
        // Testing m_ok stops a huge count from looping on after the body has run out.
        for (std::uint32_t i = 0; i < count && m_ok; ++i) {
            string();
            string();
        }
    }
    // A truncated block gives empty attributes, not partly filled ones.
    if (!m_ok) {
        return {};
    }
    return attributes;
}

}  // namespace lumaro::sftp_session
