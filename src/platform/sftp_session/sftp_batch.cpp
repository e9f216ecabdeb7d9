// SftpSession::runPathCommands: short commands sent together, each reply found by its id.

#include "platform/sftp_session/sftp_session.h"

#include <deque>

namespace lumaro::sftp_session {

using ftp_session::FtpError;
using ftp_session::FtpErrorKind;
using ftp_session::PathCommand;
using ftp_session::PathCommandResult;

namespace {

// The request an FTP verb of a batch stands for; 0 for a verb this session does not know.
std::uint8_t requestOfVerb(const std::string& verb) {
    if (verb == "DELE") {
        return packet::kRemove;
    }
    if (verb == "RMD") {
        return packet::kRmdir;
    }
    if (verb == "MKD") {
        return packet::kMkdir;
    }
    return 0;
}

}  // namespace

// kPipelinedCommands out at a time. When the link fails, the commands whose replies never
// came say so (answered false, the connection's error).
bool SftpSession::runPathCommands(const std::vector<PathCommand>& commands,
                                  std::vector<PathCommandResult>& results) {
    results.assign(commands.size(), PathCommandResult{});
    if (!ready()) {
        for (PathCommandResult& result : results) {
            result.error = m_error;
        }
        return false;
    }
    std::deque<std::pair<std::uint32_t, std::size_t>> inFlight;
    std::size_t next = 0;
    bool whole = true;
    while (whole && (next < commands.size() || !inFlight.empty())) {
        while (next < commands.size() && inFlight.size() < ftp_session::kPipelinedCommands) {
            const std::size_t index = next++;
            const std::uint8_t type = requestOfVerb(commands[index].verb);
            const std::optional<std::string> wire =
                type == 0 ? std::nullopt : pathOnWire(commands[index].path);
            if (!wire) {
                results[index].answered = true;
                results[index].error = type == 0
                                           ? FtpError{FtpErrorKind::InvalidArgument,
                                                      "no such command: " + commands[index].verb, 0}
                                           : m_error;
                continue;
            }
            inFlight.emplace_back(request(type, *wire), index);
        }
        if (inFlight.empty()) {
            break;
        }
        const auto [id, index] = inFlight.front();
        inFlight.pop_front();
        PathCommandResult& result = results[index];
        whole = expectStatusOk(id);
        result.ok = whole;
        result.answered = whole || m_wire.isOpen();
        result.error = whole ? FtpError{} : m_error;
        whole = whole || m_wire.isOpen();
    }
    if (!whole) {
        for (; next < commands.size(); ++next) {
            results[next].error = m_error;  // never sent: the link failed first
        }
        for (const auto& [id, index] : inFlight) {
            results[index].error = m_error;
        }
    }
    if (whole) {
        m_error = {};
    }
    return whole;
}

}  // namespace lumaro::sftp_session
