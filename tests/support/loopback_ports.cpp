#include "support/loopback_ports.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace lumaro::test {
namespace {

// The lowest port the kernel hands out on its own; our ports stay below it.
int ephemeralRangeStart() {
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    in >> low;
    return low > 12000 ? low : 32768;
}

bool canBind(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Inodes of the sockets in `wanted` state ("0A" listening, "01" established) in
// /proc/net/tcp, on local port `port` (0: any).
std::set<unsigned long> socketInodes(const std::string& wanted, std::uint16_t port) {
    std::set<unsigned long> inodes;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        std::size_t colon = local.find(':');
        if (state == wanted && colon != std::string::npos &&
            (port == 0 || std::stoul(local.substr(colon + 1), nullptr, 16) == port)) {
            inodes.insert(inode);
        }
    }
    return inodes;
}

// How many of the sockets process `pid` holds are among `inodes`.
int socketsAmong(pid_t pid, const std::set<unsigned long>& inodes) {
    std::string fdDir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = ::opendir(fdDir.c_str());
    if (dir == nullptr) {
        return 0;
    }
    int found = 0;
    while (dirent* entry = ::readdir(dir)) {
        char target[64] = {};
        std::string link = fdDir + "/" + entry->d_name;
        ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        unsigned long inode = 0;
        if (n > 0 && std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode)) {
            ++found;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::uint16_t freeLoopbackPort() {
    thread_local std::mt19937 random(std::random_device{}());
    const int high = ephemeralRangeStart();
    // Room above each port for a passive range of a server that starts on it.
    std::uniform_int_distribution<int> pick(10000, high - 100);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto port = static_cast<std::uint16_t>(pick(random));
        if (canBind(port)) {
            return port;
        }
    }
    return static_cast<std::uint16_t>(high - 1);
}

bool isListeningOn(pid_t pid, std::uint16_t port) {
    const std::set<unsigned long> inodes = socketInodes("0A", port);
    return !inodes.empty() && socketsAmong(pid, inodes) > 0;
}

int establishedConnectionsOf(pid_t pid) {
    return socketsAmong(pid, socketInodes("01", 0));
}

}  // namespace lumaro::test
