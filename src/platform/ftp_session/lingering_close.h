#pragma once
// Closing a control connection after QUIT without making anyone wait. The answer to QUIT
// means nothing to us, but a server reads a connection best when our end goes after the
// answer: a helper thread keeps the socket until the server's answer or its close arrives,
// at most `wait`, and then closes it. The caller returns at once; a process that ends
// meanwhile simply closes the socket with it, after QUIT has gone out.

#include <chrono>

#include "platform/ftp_session/socket_io.h"

namespace lumaro::ftp_session {

void lingerThenClose(Fd socket, std::chrono::milliseconds wait);

}  // namespace lumaro::ftp_session
