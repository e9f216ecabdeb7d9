// FtpSession::fileStamp: the size and modification time of a remote file, in one round trip.

#include "platform/ftp_session/ftp_session.h"

namespace lumaro::ftp_session {

// SIZE and MDTM (or MLST, for a server that has no MDTM) go out together and their replies
// are read in turn: both are short commands that every server answers in order, and the
// download they come before waits one round trip instead of two. A command the server does
// not offer, or refuses, leaves its part of the stamp empty.
bool FtpSession::fileStamp(std::string_view remotePath, FileStamp& stamp) {
    stamp = {};
    std::optional<std::string> wire;
    if (!prepareTransfer(remotePath, wire)) {
        return false;
    }
    if (wire->empty()) {
        return fail(FtpErrorKind::InvalidArgument, "empty path");
    }
    const std::string lines = stampLines(*wire);
    return (lines.empty() || sendLines(lines)) && readStamp(stamp);
}

// The commands that ask for the stamp of `wirePath`, as the server offers them, each ended by
// CR LF; empty when it offers none. The download that follows takes the answer as the size,
// whatever it is.
std::string FtpSession::stampLines(const std::string& wirePath) {
    const bool size = m_conn.features.count("SIZE") != 0;
    const bool mdtm = m_conn.features.count("MDTM") != 0;
    const bool mlst = !mdtm && m_conn.features.count("MLST") != 0;
    std::string lines;
    for (const auto& [asked, verb] :
         {std::pair{size, "SIZE "}, std::pair{mdtm, "MDTM "}, std::pair{mlst, "MLST "}}) {
        if (asked) {
            lines += verb + wirePath + "\r\n";
        }
    }
    m_conn.sizeAskedOf = size ? std::optional<std::string>(wirePath) : std::nullopt;
    return lines;
}

// The answers to stampLines' commands, in their order.
bool FtpSession::readStamp(FileStamp& stamp) {
    stamp = {};
    const bool size = m_conn.features.count("SIZE") != 0;
    const bool mdtm = m_conn.features.count("MDTM") != 0;
    const bool mlst = !mdtm && m_conn.features.count("MLST") != 0;
    FtpReply reply;
    if (size) {
        if (!readFinalReply(reply)) {
            return false;
        }
        stamp.size = parseSizeReply(reply);
    }
    if (mdtm || mlst) {
        if (!readFinalReply(reply)) {
            return false;
        }
        stamp.modified = (mdtm ? parseMdtmReply(reply) : parseMlstModify(reply)).value_or("");
    }
    return true;
}

}  // namespace lumaro::ftp_session
