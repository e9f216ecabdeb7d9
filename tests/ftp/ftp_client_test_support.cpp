/*
 * Test helpers that inspect and disturb this process's own state: they list partial-download files
 * in a directory, find and cut the process's IPv4 loopback TCP connections to a port, and open a
 * bare loopback connection that closes with its owner.
 */
#include "ftp/ftp_client_test_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace lumaro::ftp::test_support {

namespace fs = std::filesystem;

std::vector<std::string> tempFilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        // Matches only names that carry a suffix after the partial-file stem, like
        // "a.txt.lumaro-part-7-1-ab".
        if (name.find(".lumaro-part-") != std::string::npos) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<int> connectionsTo(std::uint16_t port) {
    std::vector<int> fds;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int type = 0;
        socklen_t typeLength = sizeof type;
        // Descriptors that are not connected stream sockets fail one of these checks and are
        // skipped.
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0 || type != SOCK_STREAM ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
            continue;
        }
        if (peer.sin_family == AF_INET && ntohs(peer.sin_port) == port &&
            peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK)) {
            fds.push_back(fd);
        }
    }
    return fds;
}

int cutConnectionsTo(std::uint16_t port) {
    std::vector<int> fds = connectionsTo(port);
    for (int fd : fds) {
        ::shutdown(fd, SHUT_RDWR);
    }
    return static_cast<int>(fds.size());
}

RawConnection::RawConnection(std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed connect the descriptor is closed and marked -1, so the destructor skips it.
    if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

RawConnection::~RawConnection() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

}  // namespace lumaro::ftp::test_support
