#pragma once
// SFTP version 3 packets (draft-ietf-secsh-filexfer-02): their numbers, and the building and
// reading of their fields. Every packet is a 4-byte length, a type byte and its fields; every
// request and reply but INIT and VERSION carries the request id next. Pure code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumaro::sftp_session {

namespace packet {
inline constexpr std::uint8_t kInit = 1;
inline constexpr std::uint8_t kVersion = 2;
inline constexpr std::uint8_t kOpen = 3;
inline constexpr std::uint8_t kClose = 4;
inline constexpr std::uint8_t kRead = 5;
inline constexpr std::uint8_t kWrite = 6;
inline constexpr std::uint8_t kLstat = 7;
inline constexpr std::uint8_t kFstat = 8;
inline constexpr std::uint8_t kSetstat = 9;
inline constexpr std::uint8_t kOpendir = 11;
inline constexpr std::uint8_t kReaddir = 12;
inline constexpr std::uint8_t kRemove = 13;
inline constexpr std::uint8_t kMkdir = 14;
inline constexpr std::uint8_t kRmdir = 15;
inline constexpr std::uint8_t kRealpath = 16;
inline constexpr std::uint8_t kStat = 17;
inline constexpr std::uint8_t kRename = 18;
inline constexpr std::uint8_t kStatus = 101;
inline constexpr std::uint8_t kHandle = 102;
inline constexpr std::uint8_t kData = 103;
inline constexpr std::uint8_t kName = 104;
inline constexpr std::uint8_t kAttrs = 105;
inline constexpr std::uint8_t kExtended = 200;
inline constexpr std::uint8_t kExtendedReply = 201;
}  // namespace packet

// The codes of a STATUS reply.
namespace status {
inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kEof = 1;
inline constexpr std::uint32_t kNoSuchFile = 2;
inline constexpr std::uint32_t kPermissionDenied = 3;
inline constexpr std::uint32_t kFailure = 4;
inline constexpr std::uint32_t kBadMessage = 5;
inline constexpr std::uint32_t kNoConnection = 6;
inline constexpr std::uint32_t kConnectionLost = 7;
inline constexpr std::uint32_t kOpUnsupported = 8;
}  // namespace status

// OPEN's flags.
namespace open_flag {
inline constexpr std::uint32_t kRead = 0x01;
inline constexpr std::uint32_t kWrite = 0x02;
inline constexpr std::uint32_t kCreate = 0x08;
inline constexpr std::uint32_t kTruncate = 0x10;
}  // namespace open_flag

inline constexpr std::uint32_t kProtocolVersion = 3;

// The attributes a reply tells (each only when the server said it).
struct FileAttributes {
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> permissions;  // with the file type bits of st_mode
    std::optional<std::uint32_t> modified;     // seconds since 1970, UTC

    bool isDirectory() const { return permissions && (*permissions & 0170000) == 0040000; }
    bool isLink() const { return permissions && (*permissions & 0170000) == 0120000; }
};

// A modification time as FTP's MDTM tells it: "YYYYMMDDHHMMSS", UTC.
std::string modifiedText(std::uint32_t seconds);

// Builds one packet: the length is filled in by finish().
class PacketWriter {
public:
    explicit PacketWriter(std::uint8_t type);
    PacketWriter(std::uint8_t type, std::uint32_t id);

    PacketWriter& u32(std::uint32_t value);
    PacketWriter& u64(std::uint64_t value);
    PacketWriter& string(std::string_view bytes);
    // An attribute block holding the permissions only, or nothing at all.
    PacketWriter& attributes(std::optional<std::uint32_t> permissions = std::nullopt);
    // The packet, moved out: the writer is spent.
    std::string finish();

private:
    std::string m_bytes;
};

// Reads the fields of one packet's body. A field that runs past the end leaves the reader
// failed (ok() false) and gives zeros and empty strings from then on, so callers check once.
class PacketReader {
public:
    explicit PacketReader(std::string_view body) : m_rest(body) {}

    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    std::string_view string();
    FileAttributes attributes();

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_rest.empty(); }

private:
    bool take(std::size_t size, std::string_view& out);

    std::string_view m_rest;
    bool m_ok = true;
};

}  // namespace lumaro::sftp_session
