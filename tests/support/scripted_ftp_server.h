#pragma once
// A small FTP server of our own that plays hostile or broken servers. It serves a directory
// tree held in memory on 127.0.0.1 (LIST, MLSD, CWD, PWD, MKD, RMD, DELE, RNFR/RNTO, SIZE,
// MDTM, REST, RETR, STOR, active and passive), behaves well by default, and misbehaves in the ways
// its set of faults names, several at once if asked. Any command's answer can be replaced by a
// reply of the test's own. It records every command it received, so a test can check
// exactly what the client sent.
//
// Threads: the server accepts on its own thread and serves each client on a thread of its
// own, from construction to destruction; every public member may be called from any thread.
// The destructor stops it promptly, whatever state it is in.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/served_tree.h"

namespace lumaro::test {

enum class HostileFault {
    None,                         // no fault; ignored in a set
    SplitReplies,                 // every reply goes out one byte per packet
    HugeReplyLine,                // the greeting is a single 1 MB line
    EndlessMultiline,             // the greeting is a multi-line reply that never ends
    GarbageReply,                 // the answer to USER is text without a reply code
    StallOnCommand,               // no answer at all to the command named in stallCommand
    DropMidTransfer,              // RETR: half the bytes it sends, then both connections close
    ShortTransferAcked,           // RETR: half the file, then "226" as if complete
    PasvForeignAddress,           // EPSV refused; PASV names 10.9.8.7 instead of our address
    ForeignActiveConnection,      // active mode: connect from 127.0.0.2, then answer 425
    RefusePort,                   // PORT and EPRT refused with 500
    ControlCharsInList,           // LIST holds lines whose names carry control bytes
    PreliminaryAndFinalTogether,  // LIST: data first, then 150 and 226 in one packet
    SlowTransfer,                 // RETR: the file in 8 pieces with a pause after each
    NoSizeAnnounced,              // RETR: the 150 reply names no size (SIZE still answers)
    NoSizeCommand,                // FEAT leaves SIZE out; SIZE is answered 502
    NoGreeting,                   // the connection is accepted, the greeting never comes
    StallMidTransfer,             // RETR: half the file, then silence, both connections open
    QuitUnanswered,               // QUIT gets no answer; the connection stays open
    FinalBeforeDataConnection,    // active RETR/LIST: 150 and 226 at once, never connects
    CloseAfterFinal,              // with the one above: the control connection closes next
    ChatterAfterFinal,            // with the one above: reply lines keep coming, unasked
    DropMidListing,               // LIST/MLSD: half the listing, then both connections close
    GlobbingList,                 // LIST reads its argument as pure-ftpd does: see below
    ActiveRefusedAfterConnect,    // active mode: connect, close at once, then answer 425
    RestIgnored,                  // REST is answered 350, yet RETR sends from the first byte
    NoModificationTime,           // FEAT leaves MDTM out (SIZE, REST stay); MDTM answered 502
    // AUTH TLS is accepted (234), and then, instead of a TLS handshake:
    TlsGarbage,    // bytes that are no TLS record, then silence
    TlsClosed,     // the connection closes
    TlsStalled,    // silence, the connection open
    TlsClearText,  // the conversation goes on in clear ("220 ..." at once)
};
// GlobbingList: only the first blank-separated word of LIST's argument counts, a word starting
// with "-" holds options (the current directory is listed), and wildcards ("*", "?", "[...]")
// in the path are expanded: the contents of every matching directory are listed one after
// another, each under a "path:" line when there are several.

struct ScriptedServerConfig {
    std::set<HostileFault> faults;
    std::string stallCommand = "PWD";  // for StallOnCommand: the verb left unanswered
    int pauseMs = 0;                   // for SlowTransfer: the pause between pieces
    // The served tree: path (absolute, or relative to "/") → content, directories made as
    // needed; and directories that may be empty. Names are the bytes on the wire.
    std::map<std::string, std::string> files;
    std::set<std::string> directories;
    // Verb → the whole reply sent instead of the command's own ("550 No."; lines of a
    // multi-line reply joined by CR LF). The command is not carried out.
    std::map<std::string, std::string> replies;
    // When not empty, LIST and MLSD of any directory send these lines (each ended by CR LF)
    // instead of the served tree's listing: names no tree could hold, as a hostile server sends.
    std::vector<std::string> listingLines;
    // Directory → the lines its LIST or MLSD sends instead (each ended by CR LF), for one
    // directory at a time; before listingLines. A key ending in "/*" stands for that
    // directory and every directory below it, served or not: a tree without end.
    std::map<std::string, std::vector<std::string>> listingLinesOf;
    // Listing command line ("LIST /pub/d") → final replies that end its listings, one per
    // occurrence, in turn, instead of 226: the data connection opens and closes with nothing
    // on it, as when a server fails to send it ("425 Failed to establish connection.").
    std::map<std::string, std::vector<std::string>> failedListings;
    // The RETR faults (DropMidTransfer, ShortTransferAcked, StallMidTransfer) strike only the
    // first this many RETRs over all clients; later ones are served well. 0: every one.
    int faultyTransfers = 0;
    bool utf8 = false;  // FEAT lists UTF8 and OPTS UTF8 ON is accepted
    // FEAT lists MDTM and "REST STREAM" (both are answered either way). Files' modification
    // times are "20240101000000" unless setFile gave another.
    bool mdtmAndRest = false;
    bool mlsd = false;  // FEAT lists MLST and MLSD is served
    // A hold: the holdOccurrence-th command with the verb holdVerb (counted over all clients)
    // waits before it is answered, until release(); with holdMidTransfer a held RETR waits
    // after sending half of the file instead. Other commands and clients go on meanwhile.
    // Empty holdVerb: nothing is held.
    std::string holdVerb;
    int holdOccurrence = 1;
    bool holdMidTransfer = false;

    // A drop: the dropOccurrence-th command with the verb dropVerb (counted over all clients)
    // is not carried out; the server closes that session at once, with whatever the client
    // sent after it unread, as a server that hangs up on an error. Empty: nothing is dropped.
    std::string dropVerb;
    int dropOccurrence = 1;
    // With dropVerb "RETR" or "STOR": the dropped transfer begins and is cut halfway instead
    // (half the file sent, or the first bytes of the upload received and kept), then both
    // connections close without a final reply.
    bool dropMidTransfer = false;
    // When not empty, the dropped command is answered with this reply first ("421 ..."), as
    // a server that says why it hangs up; no transfer begins.
    std::string dropReply;
    // The drop ends every other session first (idle ones at once, told "421"), as a server
    // that restarts does.
    bool dropEndsEverySession = false;
    // After the drop, the next this many connections (-1: every one) are closed at once,
    // before any greeting, as by a server that is restarting or gone.
    int refusedAfterDrop = 0;
    // After the drop, every new connection is accepted and never greeted (a stall), as by a
    // server that hangs.
    bool silentAfterDrop = false;

    bool has(HostileFault fault) const { return faults.count(fault) != 0; }
};

// One command as it arrived: on which session, and how many replies the server had sent on
// that session when its last byte came. Commands the client sent together, without waiting in
// between, share that count; so the count of distinct (session, replies) pairs over a run is
// the number of round trips the client waited for.
struct CommandArrival {
    std::string line;
    int session = 0;  // from 1, in the order the server accepted the connections
    std::size_t repliesBefore = 0;
};

// The round trips among `arrivals`: their distinct (session, repliesBefore) pairs.
std::size_t roundTripsOf(const std::vector<CommandArrival>& arrivals);

class ScriptedFtpServer {
public:
    explicit ScriptedFtpServer(ScriptedServerConfig config);
    ~ScriptedFtpServer();
    ScriptedFtpServer(const ScriptedFtpServer&) = delete;
    ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

    std::uint16_t port() const { return m_port; }
    // Every command line received so far, from every client, without CRLF, in order.
    std::vector<std::string> commands() const;
    // The verbs alone ("USER", "PORT", ...).
    std::vector<std::string> verbs() const;
    // The same commands with how each arrived, in the order they were taken.
    std::vector<CommandArrival> arrivals() const;
    // The served tree as it is now, changed by the clients' commands.
    const ServedTree& tree() const { return m_tree; }
    // Content of the file at `path` (relative to "/"), empty when there is none.
    std::string stored(const std::string& path) const;
    // Waits until `count` client sessions have ended (the client hung up, or the server
    // ended the session), at most `limit`. True when they have.
    bool waitForEndedSessions(std::size_t count, std::chrono::milliseconds limit) const;
    // Waits until the server has fallen silent `count` times as its faults ask (a stalled
    // command or transfer, a greeting or QUIT answer that never comes), at most `limit`.
    bool waitForStalls(std::size_t count, std::chrono::milliseconds limit) const;

    // True once the held command has arrived and waits (false after `limit`).
    bool waitUntilHeld(std::chrono::milliseconds limit) const;
    // Lets the held command go on.
    void release();
    // From now on the next command with this verb waits before it is answered, until
    // release(), as a configured hold does (after an earlier hold has been released).
    void holdNext(const std::string& verb);
    // Puts `content` at `path` (relative to "/"), last modified at `modified`
    // ("YYYYMMDDHHMMSS"), as when the file changes on the server between two clients' visits.
    void setFile(const std::string& path, std::string content, const std::string& modified);
    // Every session waiting for its next command is told "421 Timeout." and closed, as a
    // server closes idle sessions; sessions busy with a command are closed once it is done.
    // Sessions that begin later are not touched.
    void closeIdleSessions();
    // How many connections were refused after a drop (refusedAfterDrop).
    int refusedConnections() const;
    // Closes every connection at once and accepts no more: clients then find the server gone,
    // as when it goes down mid-run. The destructor does this too.
    void stopServing();

private:
    struct Client;
    using Handler = bool (ScriptedFtpServer::*)(Client&, const std::string&);
    static const std::map<std::string, Handler>& handlers();

    void run();
    void serveClient(int control);
    bool serveGreeting(Client& client);
    bool readCommand(Client& client, std::string& line);
    bool receiveInput(Client& client, int flags);
    bool dispatch(Client& client, const std::string& line);
    bool sendReply(Client& client, const std::string& text);
    bool sendData(int data, const std::string& bytes);
    int openData(Client& client);
    int connectBack(Client& client);
    bool waitReadable(int fd, int timeoutMs);
    void waitForHangUp(int control, int data);
    void stallUntilHangUp(int control, int data);
    void countEvent(std::size_t& counter);
    bool isHeldCommand(const std::string& verb);
    bool isDroppedCommand(const std::string& verb);
    void endOtherSessions();
    bool refusesNextConnection();
    void holdHere();

    // scripted_ftp_commands.cpp: one handler per command; false ends the session.
    bool onUser(Client& client, const std::string& argument);
    bool onPass(Client& client, const std::string& argument);
    bool onFeat(Client& client, const std::string& argument);
    bool onOpts(Client& client, const std::string& argument);
    bool onType(Client& client, const std::string& argument);
    bool onNoop(Client& client, const std::string& argument);
    bool onPwd(Client& client, const std::string& argument);
    bool onCwd(Client& client, const std::string& argument);
    bool onCdup(Client& client, const std::string& argument);
    bool onMkd(Client& client, const std::string& argument);
    bool onRmd(Client& client, const std::string& argument);
    bool onDele(Client& client, const std::string& argument);
    bool onRnfr(Client& client, const std::string& argument);
    bool onRnto(Client& client, const std::string& argument);
    bool onSize(Client& client, const std::string& argument);
    bool onMdtm(Client& client, const std::string& argument);
    bool onRest(Client& client, const std::string& argument);
    bool onPort(Client& client, const std::string& argument);
    bool onEprt(Client& client, const std::string& argument);
    bool onEpsv(Client& client, const std::string& argument);
    bool onPasv(Client& client, const std::string& argument);
    bool onList(Client& client, const std::string& argument);
    bool onMlsd(Client& client, const std::string& argument);
    bool onRetr(Client& client, const std::string& argument);
    bool onStor(Client& client, const std::string& argument);
    bool onQuit(Client& client, const std::string& argument);
    bool onAuth(Client& client, const std::string& argument);

    bool sendListing(Client& client, const std::string& argument, bool mlsd);
    std::string globbedListing(const Client& client, const std::string& argument) const;
    const std::vector<std::string>* scriptedLinesOf(const std::string& path) const;
    std::optional<std::string> failedListingReply(const std::string& commandLine);
    bool reportFinalEarly(Client& client, const std::string& preliminary);
    bool sendFilePart(Client& client, int data, const std::string& content, bool faulty);
    bool keepFirstBytes(int data, const std::string& path);
    bool transferIsFaulty();
    bool idleCloseAsked(const Client& client) const;
    bool passiveReply(Client& client, bool extended);

    ScriptedServerConfig m_config;
    ServedTree m_tree;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;  // guards m_commands, m_clients, the counts and the hold below
    mutable std::condition_variable m_counted;
    std::vector<std::string> m_commands;
    std::vector<CommandArrival> m_arrivals;  // alongside m_commands
    int m_sessionCount = 0;
    std::vector<std::thread> m_clients;
    std::size_t m_endedSessions = 0;
    std::size_t m_stalls = 0;
    std::string m_holdVerb;  // the configured hold, or the one holdNext asked for
    int m_holdOccurrence = 1;
    int m_holdSeen = 0;       // commands of the held verb so far
    int m_dropSeen = 0;       // commands of the dropped verb so far
    int m_refuseNext = 0;     // connections still to refuse (-1: all)
    int m_refused = 0;        // connections refused so far
    bool m_silent = false;    // greet no one any more (silentAfterDrop, after the drop)
    bool m_held = false;      // the held command waits (or waited)
    bool m_released = false;  // release() was called

    std::map<std::string, std::size_t> m_failedListingsSent;  // by command line
    std::map<std::string, std::string> m_modified;            // path → MDTM time, by setFile
    int m_retrieves = 0;                                      // RETRs answered with a file
    std::set<Client*> m_sessions;                             // the sessions under way
    std::atomic<bool> m_stopped{false};
    std::thread m_thread;
};

}  // namespace lumaro::test
