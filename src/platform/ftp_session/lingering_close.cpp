#include "platform/ftp_session/lingering_close.h"

#include <sys/socket.h>

#include <string_view>
#include <system_error>
#include <thread>

namespace lumaro::ftp_session {
namespace {

// Reads until a whole line (the answer), the server's close, or the deadline.
void awaitAnswer(const Fd& socket, Deadline deadline) {
    char buffer[512];
    while (waitUntil(socket.get(), POLLIN, deadline, -1) == WaitResult::Ready) {
        const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (n <= 0 || std::string_view(buffer, static_cast<std::size_t>(n)).find('\n') !=
                          std::string_view::npos) {
            return;
        }
    }
}

}  // namespace

void lingerThenClose(Fd socket, std::chrono::milliseconds wait) {
    ::shutdown(socket.get(), SHUT_WR);  // QUIT and then our end, in that order
    const Deadline deadline = deadlineAfter(wait);
    try {
        std::thread([socket = std::move(socket), deadline] {
            awaitAnswer(socket, deadline);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the socket closes here, at once, QUIT already sent.
    }
}

}  // namespace lumaro::ftp_session
