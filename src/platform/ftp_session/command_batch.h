#pragma once
// Short commands sent to the server together, before their replies are read (pipelining):
// each one's outcome, matched to it by the order the replies come in.

#include <string>

#include "platform/ftp_session/ftp_error.h"

namespace lumaro::ftp_session {

// "DELE /pub/a.txt": a verb that takes one path and answers with one reply.
struct PathCommand {
    std::string verb;
    std::string path;  // the system's text, as every path given to a session
};

struct PathCommandResult {
    bool ok = false;        // answered with a reply of class 2
    bool answered = false;  // a reply came (or the path could not be sent and failed alone)
    FtpError error;         // why it failed, when it did
};

// How many commands go out before their replies are read: enough to keep a far server busy,
// few enough that a stop request or a lost connection leaves little in flight.
inline constexpr std::size_t kPipelinedCommands = 32;

}  // namespace lumaro::ftp_session
