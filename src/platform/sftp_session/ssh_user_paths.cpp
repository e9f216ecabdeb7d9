/*
 * Finds the user's home from $HOME, which is empty when unset, and expands SSH config paths
 * against it.
 */
#include <cstdlib>

#include "platform/sftp_session/ssh_handles.h"

namespace lumaro::sftp_session {

std::string userHome() {
    const char* home = std::getenv("HOME");
    return home == nullptr ? std::string() : std::string(home);
}

std::string expandUserPath(const std::string& path, const std::string& home) {
    std::string out;
    std::size_t i = 0;
    // Only a bare "~" or a leading "~/" is replaced. With home "/h", "~/k%%d" becomes "/h/k%d",
    // and any other % token stays as written.
    if (path == "~" || path.rfind("~/", 0) == 0) {
        out = home;
        i = 1;
    }
    for (; i < path.size(); ++i) {
        if (path[i] == '%' && i + 1 < path.size()) {
            const char next = path[i + 1];
            if (next == 'd') {
                out += home + "/.ssh";
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

}  // namespace lumaro::sftp_session
