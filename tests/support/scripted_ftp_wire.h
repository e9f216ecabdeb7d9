#pragma once
// Pieces the scripted FTP server's files share: the state of one client's session and small
// socket and command-line helpers. Not for tests: include scripted_ftp_server.h.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "support/scripted_ftp_server.h"

namespace lumaro::test {

constexpr int kWaitMs = 5000;  // longest the server waits for a data connection or a peer

struct ScriptedFtpServer::Client {
    int control = -1;
    std::string input;  // received bytes not yet taken as a command
    // For each whole command line in `input`, in order: the replies sent on this session when
    // its last byte arrived.
    std::deque<std::size_t> inputStamps;
    std::size_t repliesSent = 0;  // on this session, the greeting included
    int session = 0;              // the session's number, from 1 in the order of acceptance
    std::string cwd = "/";
    std::optional<std::string> renameFrom;  // set by RNFR for the next RNTO
    int passiveListener = -1;               // after PASV / EPSV, until the next transfer
    std::string activeHost;                 // after PORT / EPRT, until the next transfer
    std::uint16_t activePort = 0;
    bool holdMidTransfer = false;  // the RETR being answered waits halfway
    bool cutTransfer = false;      // the RETR or STOR being answered is dropped halfway
    std::uint64_t restartAt = 0;   // after REST, until the next RETR
    int wake[2] = {-1, -1};        // written by closeIdleSessions()
    bool closeWhenIdle = false;    // set by closeIdleSessions(), under the server's lock
};

// A listening TCP socket on `address`, port chosen by the system; -1 on failure.
int listenOn(const char* address);
std::uint16_t portOf(int fd);
// A blocking TCP connection to host:port, bound to `fromHost` first when not empty; -1 on
// failure.
int connectTo(const std::string& host, std::uint16_t port, const std::string& fromHost);
// Sends all of `bytes`; false when the peer is gone, it stays full for kWaitMs, or `stopFd`
// becomes readable.
bool sendAll(int fd, const std::string& bytes, int stopFd);

// "retr a.txt" → "RETR"; and its argument, "a.txt".
std::string verbOf(const std::string& line);
std::string argumentOf(const std::string& line);
// A path for a 257 reply: quotes doubled ("a\"b" → "a\"\"b").
std::string quotedPath(const std::string& path);

}  // namespace lumaro::test
