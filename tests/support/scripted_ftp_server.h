#pragma once
// A small FTP server of our own that plays hostile or broken servers. It serves a fixed set
// of files from memory on 127.0.0.1 (LIST, RETR, STOR, active and passive), behaves well by
// default, and misbehaves in one chosen way. It records every command it received, so a
// test can check exactly what the client sent.
//
// Threads: the server runs on its own thread from construction to destruction; commands()
// may be read from any thread. The destructor stops it promptly, whatever state it is in.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lumaro::test {

enum class HostileFault {
    None,
    SplitReplies,                 // every reply goes out one byte per packet
    HugeReplyLine,                // the greeting is a single 1 MB line
    EndlessMultiline,             // the greeting is a multi-line reply that never ends
    GarbageReply,                 // the answer to USER is text without a reply code
    StallOnCommand,               // no answer at all to the command named in stallCommand
    DropMidTransfer,              // RETR: half the announced bytes, then both connections close
    ShortTransferAcked,           // RETR: half the announced bytes, then "226" as if complete
    PasvForeignAddress,           // EPSV refused; PASV names 10.9.8.7 instead of our address
    ForeignActiveConnection,      // active mode: connect from 127.0.0.2, then answer 425
    RefusePort,                   // PORT and EPRT refused with 500
    ControlCharsInList,           // LIST holds lines whose names carry control bytes
    PreliminaryAndFinalTogether,  // LIST: data first, then 150 and 226 in one packet
    SlowTransfer,                 // RETR: the file in 8 pieces with a pause after each
    RefuseStore,                  // STOR: "552 Exceeded storage allocation." before any data
};

struct ScriptedServerConfig {
    HostileFault fault = HostileFault::None;
    std::string stallCommand = "PWD";          // for StallOnCommand: the verb left unanswered
    int pauseMs = 0;                           // for SlowTransfer: the pause between pieces
    std::map<std::string, std::string> files;  // wire name → content, all in "/"
    bool utf8 = false;                         // FEAT lists UTF8 and OPTS UTF8 ON is accepted
    // Serve every client on a thread of its own, so that several connections of one client
    // program work at once. By default one client is served at a time and the others wait.
    bool concurrentClients = false;
    // A hold: the holdOccurrence-th command with the verb holdVerb (counted over all clients)
    // waits before it is answered, until release(); with holdMidTransfer a held RETR waits
    // after sending half of the file instead. Other commands and clients go on meanwhile (with
    // concurrentClients). Empty holdVerb: nothing is held.
    std::string holdVerb;
    int holdOccurrence = 1;
    bool holdMidTransfer = false;
};

class ScriptedFtpServer {
public:
    explicit ScriptedFtpServer(ScriptedServerConfig config);
    ~ScriptedFtpServer();
    ScriptedFtpServer(const ScriptedFtpServer&) = delete;
    ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Every command line received so far, without CRLF, in order.
    std::vector<std::string> commands() const;
    // The verbs alone ("USER", "PORT", ...).
    std::vector<std::string> verbs() const;
    // Content stored by STOR, by name.
    std::string stored(const std::string& name) const;

    // True once the held command has arrived and waits (false after timeoutMs).
    bool waitUntilHeld(int timeoutMs);
    // Lets the held command go on.
    void release();
    // Closes every connection at once and accepts no more: clients then find the server gone,
    // as when it went down mid-run. The destructor does this too.
    void stopServing();

private:
    struct Client;

    void run();
    void serve(int control);
    void serveClient(Client& client);
    bool sendReply(int control, const std::string& text);
    int openData(Client& client);
    bool waitReadable(int fd, int timeoutMs);
    bool isHeldOccurrence(const std::string& verb);
    void holdHere();

    ScriptedServerConfig m_config;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::map<std::string, std::string> m_stored;
    std::thread m_thread;
    std::vector<std::thread> m_clientThreads;  // with concurrentClients; under m_mutex
    std::atomic<bool> m_stopped{false};
    // The hold, under m_holdMutex.
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    int m_holdSeen = 0;
    bool m_held = false;
    bool m_released = false;
};

}  // namespace lumaro::test
