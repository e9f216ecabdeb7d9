#pragma once
// The one rule for "the connection was lost under the operation": worth a new login and one
// more try, as a run over many entries does (ftp/run_reconnect.h). It holds for every
// protocol, since it asks only what kind of failure it was and whether the connection is
// still open: a failure of the conversation itself (closed, timed out, garbled, aborted, a
// refusal after which the server hung up) that left the connection closed. A refusal with the
// connection still open, a bad argument or a failing local file is the operation's own
// failure: trying again would only fail again.
//
// An abort counts too: whoever aborted (a stop, a disconnect, a new connect) also ended the
// run's session or asked it to stop, which the run sees before it waits for the server; an
// abort that was neither (the connection replaced under a run that goes on) is worth the
// new login.

#include "platform/ftp_session/ftp_error.h"

namespace lumaro::ftp_session {

class RemoteSession;

bool connectionLost(FtpErrorKind kind, bool stillOpen);
// The session's last failure, judged with whether it is open now.
bool connectionLost(const RemoteSession& session);

}  // namespace lumaro::ftp_session
