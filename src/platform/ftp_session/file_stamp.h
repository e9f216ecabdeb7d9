#pragma once
// What tells one version of a remote file from the next: its size and, where the server tells
// it, its modification time. A download continues a partial file only while both are as they
// were when its first bytes came. Parsing is pure here; FtpSession::fileStamp asks the server.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ftp_session/ftp_reply.h"

namespace lumaro::ftp_session {

struct FileStamp {
    std::optional<std::uint64_t> size;  // from SIZE
    std::string modified;               // from MDTM or MLST's "modify" fact; empty when untold

    bool operator==(const FileStamp&) const = default;
};

// "213 20240101123456" (RFC 3659, a fraction ".123" may follow) → "20240101123456"; nullopt
// for another code or a text that is not such a time.
std::optional<std::string> parseMdtmReply(const FtpReply& reply);

// The "modify" fact of an MLST reply:
//   "250-Listing /a.txt\r\n type=file;size=5;modify=20240101000000; /a.txt\r\n250 End."
// → "20240101000000"; nullopt when the reply is not 250 or holds no such fact.
std::optional<std::string> parseMlstModify(const FtpReply& reply);

}  // namespace lumaro::ftp_session
