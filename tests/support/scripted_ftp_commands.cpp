// The scripted server's commands, one handler each, acting on the served tree. Each returns
// false when the session ends.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "support/scripted_ftp_server.h"
#include "support/scripted_ftp_wire.h"

namespace lumaro::test {
namespace {

using Fault = HostileFault;

// One line in ls -l form with a fixed owner, group and date. A 5-byte file a.txt gives "-rw-r--r--
// 1 1000     1000     5 Jan 01  2024 a.txt" followed by CRLF; directories get link count 2.
std::string listLine(const ServedTree::Entry& e) {
    return std::string(e.isDirectory ? "drwxr-xr-x    2" : "-rw-r--r--    1") +
           " 1000     1000     " + std::to_string(e.size) + " Jan 01  2024 " + e.name + "\r\n";
}

// One MLSD line: facts, a single space, then the name. A 5-byte file b gives
// "type=file;size=5;modify=20240101000000; b"; directories get no size fact.
std::string mlsdLine(const ServedTree::Entry& e) {
    return std::string(e.isDirectory ? "type=dir;"
                                     : "type=file;size=" + std::to_string(e.size) + ";") +
           "modify=20240101000000; " + e.name + "\r\n";
}

std::string listingText(const std::vector<ServedTree::Entry>& entries, bool mlsd,
                        bool controlChars) {
    // An MLSD listing opens with a type=cdir line for the listed directory itself; LIST has no
    // such line.
    std::string text = mlsd ? "type=cdir;modify=20240101000000; .\r\n" : "";
    for (const ServedTree::Entry& e : entries) {
        text += mlsd ? mlsdLine(e) : listLine(e);
    }
    // The three extra lines are fixed and come after the real entries. Their names contain a bell,
    // an escape character and a bare carriage return.
    if (controlChars) {
        text +=
            "-rw-r--r--    1 1000     1000     5 Jan 01  2024 bell\adata\r\n"
            "-rw-r--r--    1 1000     1000     5 Jan 01  2024 esc\x1b[2Jclear\r\n"
            "-rw-r--r--    1 1000     1000     5 Jan 01  2024 cr\rinside\r\n";
    }
    return text;
}

// Everything the client sends on `data` until it closes it, falls silent for kWaitMs, or
// `stopFd` becomes readable.
std::string receiveAll(int data, int stopFd) {
    std::string content;
    while (true) {
        pollfd fds[2] = {{data, POLLIN, 0}, {stopFd, POLLIN, 0}};
        char chunk[65536];
        // A poll timeout, a poll error or a readable `stopFd` each end the read, even with data
        // still waiting. recv returning 0 after the client closes ends it too.
        const bool readable = ::poll(fds, 2, kWaitMs) > 0 && !(fds[1].revents & POLLIN);
        const ssize_t n = readable ? ::recv(data, chunk, sizeof chunk, 0) : 0;
        if (n <= 0) {
            return content;
        }
        content.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

const std::map<std::string, ScriptedFtpServer::Handler>& ScriptedFtpServer::handlers() {
    using S = ScriptedFtpServer;
    // Built once, on first use; each entry maps a command verb to the member function that answers
    // it.
    static const std::map<std::string, Handler> table = {
        {"USER", &S::onUser}, {"PASS", &S::onPass}, {"FEAT", &S::onFeat}, {"OPTS", &S::onOpts},
        {"TYPE", &S::onType}, {"NOOP", &S::onNoop}, {"PWD", &S::onPwd},   {"CWD", &S::onCwd},
        {"CDUP", &S::onCdup}, {"MKD", &S::onMkd},   {"RMD", &S::onRmd},   {"DELE", &S::onDele},
        {"RNFR", &S::onRnfr}, {"RNTO", &S::onRnto}, {"SIZE", &S::onSize}, {"PORT", &S::onPort},
        {"EPRT", &S::onEprt}, {"EPSV", &S::onEpsv}, {"PASV", &S::onPasv}, {"LIST", &S::onList},
        {"MLSD", &S::onMlsd}, {"RETR", &S::onRetr}, {"STOR", &S::onStor}, {"QUIT", &S::onQuit},
        {"AUTH", &S::onAuth}, {"MDTM", &S::onMdtm}, {"REST", &S::onRest},
    };
    return table;
}

bool ScriptedFtpServer::onUser(Client& client, const std::string&) {
    // GarbageReply makes this reply one with no reply code. The user name itself is never checked.
    return sendReply(client, m_config.has(Fault::GarbageReply) ? "hello, this is not a reply"
                                                               : "331 Password please.");
}

bool ScriptedFtpServer::onPass(Client& client, const std::string&) {
    // Any password is accepted.
    return sendReply(client, "230 Logged in.");
}

bool ScriptedFtpServer::onFeat(Client& client, const std::string&) {
    std::string reply = "211-Features:\r\n EPSV\r\n PASV\r\n";
    if (!m_config.has(Fault::NoSizeCommand)) {
        reply += " SIZE\r\n";
    }
    if (m_config.utf8) {
        reply += " UTF8\r\n";
    }
    if (m_config.mlsd) {
        reply += " MLST type*;size*;modify*;\r\n";
    }
    // NoModificationTime hides MDTM while REST STREAM is still offered, so the two can be tested
    // apart.
    if (m_config.mdtmAndRest && !m_config.has(Fault::NoModificationTime)) {
        reply += " MDTM\r\n";
    }
    if (m_config.mdtmAndRest) {
        reply += " REST STREAM\r\n";
    }
    return sendReply(client, reply + "211 End");
}

bool ScriptedFtpServer::onOpts(Client& client, const std::string&) {
    // Whatever the option, the answer depends only on m_config.utf8.
    return sendReply(client,
                     m_config.utf8 ? "200 Always in UTF8 mode." : "501 Option not understood.");
}

bool ScriptedFtpServer::onType(Client& client, const std::string&) {
    // Every type is accepted; stored and sent bytes are never converted.
    return sendReply(client, "200 Binary it is.");
}

bool ScriptedFtpServer::onNoop(Client& client, const std::string&) {
    return sendReply(client, "200 NOOP okay.");
}

bool ScriptedFtpServer::onPwd(Client& client, const std::string&) {
    return sendReply(client, "257 \"" + quotedPath(client.cwd) + "\" is the current directory");
}

bool ScriptedFtpServer::onCwd(Client& client, const std::string& argument) {
    // The working directory changes only when the resolved path is a directory of the tree;
    // otherwise cwd stays as it was.
    const std::string path = ServedTree::resolve(client.cwd, argument);
    if (!m_tree.isDirectory(path)) {
        return sendReply(client, "550 Failed to change directory.");
    }
    client.cwd = path;
    return sendReply(client, "250 Directory successfully changed.");
}

bool ScriptedFtpServer::onCdup(Client& client, const std::string&) {
    client.cwd = ServedTree::parentOf(client.cwd);
    return sendReply(client, "250 Directory successfully changed.");
}

bool ScriptedFtpServer::onMkd(Client& client, const std::string& argument) {
    const std::string path = ServedTree::resolve(client.cwd, argument);
    // A success reply quotes the full resolved path, not the argument as sent.
    return sendReply(client, m_tree.makeDirectory(path) ? "257 \"" + quotedPath(path) + "\" created"
                                                        : "550 Create directory operation failed.");
}

bool ScriptedFtpServer::onRmd(Client& client, const std::string& argument) {
    return sendReply(client, m_tree.removeDirectory(ServedTree::resolve(client.cwd, argument))
                                 ? "250 Remove directory operation successful."
                                 : "550 Remove directory operation failed.");
}

bool ScriptedFtpServer::onDele(Client& client, const std::string& argument) {
    return sendReply(client, m_tree.removeFile(ServedTree::resolve(client.cwd, argument))
                                 ? "250 Delete operation successful."
                                 : "550 Delete operation failed.");
}

bool ScriptedFtpServer::onRnfr(Client& client, const std::string& argument) {
    const std::string path = ServedTree::resolve(client.cwd, argument);
    // Only an existing file or directory can be a rename source, and it is held for this client's
    // next RNTO.
    if (!m_tree.isDirectory(path) && !m_tree.isFile(path)) {
        return sendReply(client, "550 RNFR command failed.");
    }
    client.renameFrom = path;
    return sendReply(client, "350 Ready for RNTO.");
}

bool ScriptedFtpServer::onRnto(Client& client, const std::string& argument) {
    if (!client.renameFrom) {
        return sendReply(client, "503 RNFR required first.");
    }
    const std::string from = *client.renameFrom;
    // Cleared before renaming, so after a failed RNTO the client needs a new RNFR.
    client.renameFrom.reset();
    return sendReply(client, m_tree.rename(from, ServedTree::resolve(client.cwd, argument))
                                 ? "250 Rename successful."
                                 : "550 Rename failed.");
}

bool ScriptedFtpServer::onSize(Client& client, const std::string& argument) {
    if (m_config.has(Fault::NoSizeCommand)) {
        return sendReply(client, "502 Command not implemented.");
    }
    // The size is the byte count of the served content; a path with no content gets 550.
    const auto content = m_tree.content(ServedTree::resolve(client.cwd, argument));
    return sendReply(client, content ? "213 " + std::to_string(content->size())
                                     : "550 Could not get file size.");
}

bool ScriptedFtpServer::onMdtm(Client& client, const std::string& argument) {
    const std::string path = ServedTree::resolve(client.cwd, argument);
    if (m_config.has(Fault::NoModificationTime)) {
        return sendReply(client, "502 Command not implemented.");
    }
    if (!m_tree.isFile(path)) {
        return sendReply(client, "550 Could not get file modification time.");
    }
    // m_modified is read under m_mutex. A file with no entry reports the same fixed time the
    // listings use.
    std::lock_guard lock(m_mutex);
    const auto it = m_modified.find(path);
    return sendReply(
        client, "213 " + (it == m_modified.end() ? std::string("20240101000000") : it->second));
}

bool ScriptedFtpServer::onRest(Client& client, const std::string& argument) {
    std::uint64_t at = 0;
    // An empty or non-numeric argument is refused and leaves any earlier position in place.
    if (argument.empty() ||
        std::sscanf(argument.c_str(), "%llu", reinterpret_cast<unsigned long long*>(&at)) != 1) {
        return sendReply(client, "501 Bad REST argument.");
    }
    // RestIgnored still answers 350 but records 0. After REST 100, a RETR of a 300-byte file then
    // sends all 300 bytes instead of the last 200.
    client.restartAt = m_config.has(Fault::RestIgnored) ? 0 : at;
    return sendReply(client, "350 Restart position accepted (" + argument + ").");
}

bool ScriptedFtpServer::onPort(Client& client, const std::string& argument) {
    unsigned h[6] = {};
    if (m_config.has(Fault::RefusePort)) {
        return sendReply(client, "500 No active mode here.");
    }
    if (std::sscanf(argument.c_str(), "%u,%u,%u,%u,%u,%u", &h[0], &h[1], &h[2], &h[3], &h[4],
                    &h[5]) != 6) {
        return sendReply(client, "501 Bad address.");
    }
    client.activeHost = std::to_string(h[0]) + "." + std::to_string(h[1]) + "." +
                        std::to_string(h[2]) + "." + std::to_string(h[3]);
    client.activePort = static_cast<std::uint16_t>(h[4] * 256 + h[5]);
    return sendReply(client, "200 PORT okay.");
}

bool ScriptedFtpServer::onEprt(Client& client, const std::string& argument) {
    char host[64] = {};
    unsigned port = 0;
    if (m_config.has(Fault::RefusePort)) {
        return sendReply(client, "500 No active mode here.");
    }
    if (std::sscanf(argument.c_str(), "|1|%63[^|]|%u|", host, &port) != 2) {
        return sendReply(client, "501 Bad address.");
    }
    client.activeHost = host;
    client.activePort = static_cast<std::uint16_t>(port);
    return sendReply(client, "200 EPRT okay.");
}

bool ScriptedFtpServer::onEpsv(Client& client, const std::string&) {
    // An EPSV reply carries no address, so this fault refuses EPSV; it can then show only through
    // a PASV reply, which does carry the address.
    if (m_config.has(Fault::PasvForeignAddress)) {
        return sendReply(client, "500 EPSV not understood.");
    }
    return passiveReply(client, true);
}

bool ScriptedFtpServer::onPasv(Client& client, const std::string&) {
    return passiveReply(client, false);
}

bool ScriptedFtpServer::passiveReply(Client& client, bool extended) {
    // Each PASV or EPSV replaces the client's listener and closes the earlier one, so only the
    // last announced port accepts a data connection.
    if (client.passiveListener >= 0) {
        ::close(client.passiveListener);
    }
    client.passiveListener = listenOn("127.0.0.1");
    const unsigned p = portOf(client.passiveListener);
    if (extended) {
        return sendReply(client,
                         "229 Entering Extended Passive Mode (|||" + std::to_string(p) + "|)");
    }
    const std::string address = m_config.has(Fault::PasvForeignAddress) ? "10,9,8,7" : "127,0,0,1";
    // The port is sent as two bytes: 50000 gives 195,80.
    return sendReply(client, "227 Entering Passive Mode (" + address + "," +
                                 std::to_string(p / 256) + "," + std::to_string(p % 256) + ").");
}

bool ScriptedFtpServer::onList(Client& client, const std::string& argument) {
    return sendListing(client, argument, false);
}

bool ScriptedFtpServer::onMlsd(Client& client, const std::string& argument) {
    return sendListing(client, argument, true);
}

// The lines listingLinesOf gives `path`, by its own key or by a "/*" key at or above it.
const std::vector<std::string>* ScriptedFtpServer::scriptedLinesOf(const std::string& path) const {
    for (const auto& [key, lines] : m_config.listingLinesOf) {
        const bool tree = key.size() >= 2 && key.compare(key.size() - 2, 2, "/*") == 0;
        const std::string top = tree ? key.substr(0, key.size() - 2) : key;
        const bool below = tree && path.size() > top.size() && path[top.size()] == '/' &&
                           path.compare(0, top.size(), top) == 0;
        if (path == top || below) {
            return &lines;
        }
    }
    return nullptr;
}

// The next final reply failedListings holds for this listing, if any is left.
std::optional<std::string> ScriptedFtpServer::failedListingReply(const std::string& commandLine) {
    // Keyed by the exact command line, such as "LIST /pub" or "MLSD"; the count of replies sent is
    // kept per line under m_mutex and is never reset here.
    const auto it = m_config.failedListings.find(commandLine);
    if (it == m_config.failedListings.end()) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    std::size_t& sent = m_failedListingsSent[commandLine];
    // With two replies scripted, the first two such listings fail with them in order, and the
    // third is served normally.
    if (sent >= it->second.size()) {
        return std::nullopt;
    }
    return it->second[sent++];
}

// LIST's argument read as pure-ftpd reads it (see GlobbingList).
std::string ScriptedFtpServer::globbedListing(const Client& client,
                                              const std::string& argument) const {
    // Only the first word of the argument is a pattern. An empty word, or an option such as -la,
    // lists the current directory.
    const std::string word = argument.substr(0, argument.find(' '));
    if (word.empty() || word[0] == '-') {
        return listingText(m_tree.children(client.cwd), false, false);
    }
    const std::vector<std::string> matches =
        m_tree.matchingDirectories(ServedTree::resolve(client.cwd, word));
    std::string text;
    for (const std::string& directory : matches) {
        // A "dir:" heading between blank lines separates the directories only when more than one
        // matched; no match gives an empty listing.
        if (matches.size() > 1) {
            text += "\r\n" + directory + ":\r\n";
        }
        text += listingText(m_tree.children(directory), false, false);
    }
    return text;
}

bool ScriptedFtpServer::sendListing(Client& client, const std::string& argument, bool mlsd) {
    // Globbing applies to LIST only; MLSD always takes its argument as one path.
    const bool globbing = m_config.has(Fault::GlobbingList) && !mlsd;
    const std::string path = ServedTree::resolve(client.cwd, argument);
    const std::vector<std::string>* scripted = scriptedLinesOf(path);
    // A scripted path, or any argument under globbing, is listed even when the tree has no such
    // directory.
    if (!scripted && !globbing && !m_tree.isDirectory(path)) {
        return sendReply(client, "550 No such directory.");
    }
    const std::string preliminary = "150 Here comes the directory listing.";
    // This fault strikes only after PORT or EPRT, where the server would connect out; passive
    // transfers go on normally.
    if (m_config.has(Fault::FinalBeforeDataConnection) && client.activePort != 0) {
        return reportFinalEarly(client, preliminary);
    }
    const int data = openData(client);
    if (data < 0) {
        return sendReply(client, "425 Can't open data connection.");
    }
    // Rebuilt from the verb and the argument as received, so failedListings keys must match that
    // text exactly.
    const std::string commandLine =
        std::string(mlsd ? "MLSD" : "LIST") + (argument.empty() ? "" : " " + argument);
    // A scripted failure opens and closes the data connection with nothing sent, then gives 150
    // and the scripted final reply.
    if (const auto failed = failedListingReply(commandLine)) {
        ::close(data);
        return sendReply(client, preliminary) && sendReply(client, *failed);
    }
    std::string text;
    // Lines scripted for this path take precedence over m_config.listingLines, which apply to
    // every path; each line gets CRLF.
    for (const std::string& line : scripted ? *scripted : m_config.listingLines) {
        text += line + "\r\n";
    }
    // The served tree is listed only when neither script gives lines.
    if (!scripted && m_config.listingLines.empty()) {
        text = globbing ? globbedListing(client, argument)
                        : listingText(m_tree.children(path), mlsd,
                                      m_config.has(Fault::ControlCharsInList));
    }
    // The data is sent and closed first, and then 150 and 226 go out together in a single reply
    // text.
    if (m_config.has(Fault::PreliminaryAndFinalTogether)) {
        sendData(data, text);
        ::close(data);
        return sendReply(client, preliminary + "\r\n226 Directory send OK.");
    }
    const bool replied = sendReply(client, preliminary);
    // Half the listing is sent (50 of 100 bytes), then the session ends without a final reply.
    if (m_config.has(Fault::DropMidListing)) {
        sendData(data, text.substr(0, text.size() / 2));
        ::close(data);
        return false;  // the control connection goes down with the data
    }
    // No data is sent when the 150 failed. `sent` is false when the client closed the data
    // connection early.
    const bool sent = replied && sendData(data, text);
    ::close(data);  // a client that closed it early hears 426, as from a real server
    return replied && sendReply(client, sent ? "226 Directory send OK."
                                             : "426 Connection closed; transfer aborted.");
}

// The final reply before any data connection, 150 and 226 at once, and no connection ever;
// then, as the faults say, the control connection closes or keeps chattering.
bool ScriptedFtpServer::reportFinalEarly(Client& client, const std::string& preliminary) {
    // activePort is cleared, so the address given for this command is used up without any
    // connection being made.
    client.activePort = 0;
    if (!sendReply(client, preliminary + "\r\n226 Transfer complete.") ||
        m_config.has(Fault::CloseAfterFinal)) {
        return false;
    }
    if (!m_config.has(Fault::ChatterAfterFinal)) {
        return true;
    }
    // Sends a 200 line at least every 20 ms, reading and discarding whatever the client sends,
    // until a send fails, the client closes or the server stops. Every way out ends the session.
    while (sendReply(client, "200 Still here.")) {
        if (waitReadable(client.control, 20)) {
            char chunk[256];
            if (::recv(client.control, chunk, sizeof chunk, 0) <= 0) {
                return false;  // the client has gone
            }
        }
        if (m_stop) {
            return false;
        }
    }
    return false;
}

bool ScriptedFtpServer::onRetr(Client& client, const std::string& argument) {
    // restartAt is taken and cleared before any check, so a REST applies only to the very next
    // RETR, even one that fails.
    auto content = m_tree.content(ServedTree::resolve(client.cwd, argument));
    const std::uint64_t restartAt = client.restartAt;
    client.restartAt = 0;
    if (!content) {
        return sendReply(client, "550 No such file.");
    }
    // A position equal to the size is allowed and sends no bytes.
    if (restartAt > content->size()) {
        return sendReply(client, "554 Restart position beyond the end of the file.");
    }
    // Counted only here, after the file and position checks, so failed RETRs do not use up
    // faultyTransfers.
    const bool faulty = transferIsFaulty();
    std::string preliminary = "150 Opening BINARY mode data connection for " + argument;
    // NoSizeAnnounced drops the "(300 bytes)" part for a 300-byte file, so the 150 gives the
    // client no size.
    if (!m_config.has(Fault::NoSizeAnnounced)) {
        preliminary += " (" + std::to_string(content->size()) + " bytes)";
    }
    if (m_config.has(Fault::FinalBeforeDataConnection) && client.activePort != 0) {
        return reportFinalEarly(client, preliminary + ".");
    }
    const int data = openData(client);
    if (data < 0) {
        return sendReply(client, "425 Can't open data connection.");
    }
    // Only the bytes from the restart position on are sent: REST 100 on 300 bytes sends 200.
    const bool ok = sendReply(client, preliminary + ".") &&
                    sendFilePart(client, data, content->substr(restartAt), faulty);
    ::close(data);
    // With ShortTransferAcked the cut transfer still ends with 226, because only DropMidTransfer
    // or a client cut ends the session here.
    if (!ok || client.cutTransfer || (faulty && m_config.has(Fault::DropMidTransfer))) {
        return false;  // the control connection goes down with the data
    }
    return sendReply(client, "226 Transfer complete.");
}

// Whether the RETR faults strike this RETR (see faultyTransfers). Counts the RETR.
bool ScriptedFtpServer::transferIsFaulty() {
    std::lock_guard lock(m_mutex);
    ++m_retrieves;
    // With faultyTransfers 0 every RETR is faulty; with 2, only the first two counted RETRs are.
    return m_config.faultyTransfers == 0 || m_retrieves <= m_config.faultyTransfers;
}

// The file's bytes, or the part of them and the way of sending that the faults ask for (when
// `faulty`). False when the session ends here.
bool ScriptedFtpServer::sendFilePart(Client& client, int data, const std::string& content,
                                     bool faulty) {
    // A cut transfer sends half the bytes, so 300 become 150.
    const bool cut = client.cutTransfer || (faulty && (m_config.has(Fault::DropMidTransfer) ||
                                                       m_config.has(Fault::ShortTransferAcked) ||
                                                       m_config.has(Fault::StallMidTransfer)));
    const std::size_t count = cut ? content.size() / 2 : content.size();
    // The cases are tried in order: a stall, a hold, a plain send, and the slow send last.
    if (faulty && m_config.has(Fault::StallMidTransfer)) {
        sendData(data, content.substr(0, count));
        stallUntilHangUp(client.control, data);  // silent, both connections open
        return false;
    }
    if (client.holdMidTransfer) {
        // Half of `count` goes before the hold and the rest after. 300 bytes go as 150 and 150, or
        // as 75 and 75 when the transfer is also cut.
        sendData(data, content.substr(0, count / 2));
        holdHere();
        if (m_stop.load()) {
            return false;  // stopped while held: the rest never comes, the session ends
        }
        sendData(data, content.substr(count / 2, count - count / 2));
        return true;
    }
    if (!m_config.has(Fault::SlowTransfer)) {
        sendData(data, content.substr(0, count));
        return true;
    }
    // Longer in all than the client's silence timeout, but never silent that long.
    const std::size_t piece = (count + 7) / 8;
    for (std::size_t sent = 0; sent < count; sent += piece) {
        sendData(data, content.substr(sent, std::min(piece, count - sent)));
        waitReadable(m_stopPipe[0], m_config.pauseMs);
    }
    return true;
}

bool ScriptedFtpServer::onStor(Client& client, const std::string& argument) {
    const std::string path = ServedTree::resolve(client.cwd, argument);
    // The target must not be a directory, and its parent must be one.
    if (m_tree.isDirectory(path) || !m_tree.isDirectory(ServedTree::parentOf(path))) {
        return sendReply(client, "553 Could not create file.");
    }
    const int data = openData(client);
    if (data < 0) {
        return sendReply(client, "425 Can't open data connection.");
    }
    const bool replied = sendReply(client, "150 Ok to send data.");
    if (client.cutTransfer) {
        // A cut upload keeps only its first bytes and ends the session.
        return replied && keepFirstBytes(data, path);
    }
    // Reads until the client closes, falls silent or the server stops; whatever arrived is stored
    // as the file.
    std::string content = replied ? receiveAll(data, m_stopPipe[0]) : std::string();
    ::close(data);
    m_tree.putFile(path, std::move(content));
    return replied && sendReply(client, "226 Transfer complete.");
}

// An upload cut short: what first arrives on `data` is kept as the file, as servers keep the
// part of an upload they received, and both connections close. Always false: the session ends.
bool ScriptedFtpServer::keepFirstBytes(int data, const std::string& path) {
    std::string part(4096, '\0');
    // A single recv of at most 4096 bytes within kWaitMs. A 10000-byte upload keeps at most its
    // first 4096 bytes, and if nothing arrives the file is left empty.
    const ssize_t got = waitReadable(data, kWaitMs) ? ::recv(data, part.data(), part.size(), 0) : 0;
    part.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::close(data);
    m_tree.putFile(path, std::move(part));
    return false;
}

bool ScriptedFtpServer::onQuit(Client& client, const std::string&) {
    // QuitUnanswered sends nothing and keeps the connection open and silent until the client hangs
    // up.
    if (m_config.has(Fault::QuitUnanswered)) {
        stallUntilHangUp(client.control, -1);
        return false;
    }
    // Whether or not the 221 was sent, QUIT ends the session.
    sendReply(client, "221 Bye.");
    return false;
}

// AUTH TLS: refused, as by a server without TLS, unless a fault accepts it and then breaks the
// handshake. Nothing the client sends afterwards is taken as a command.
bool ScriptedFtpServer::onAuth(Client& client, const std::string&) {
    // Any one of the four TLS faults makes the server answer 234.
    const bool accepted =
        m_config.has(HostileFault::TlsGarbage) || m_config.has(HostileFault::TlsClosed) ||
        m_config.has(HostileFault::TlsStalled) || m_config.has(HostileFault::TlsClearText);
    if (!accepted) {
        return sendReply(client, "502 Command not implemented.");
    }
    if (!sendReply(client, "234 AUTH TLS successful.")) {
        return false;
    }
    // TlsClosed ends the session right after the 234, before any handshake.
    if (m_config.has(HostileFault::TlsClosed)) {
        return false;
    }
    // TlsStalled keeps the connection open and silent until the client hangs up.
    if (m_config.has(HostileFault::TlsStalled)) {
        stallUntilHangUp(client.control, -1);
        return false;
    }
    // TlsGarbage sends bytes that are not a handshake, and TlsClearText sends a plain 220 line
    // instead. Both then wait for the client to hang up.
    const std::string bytes =
        m_config.has(HostileFault::TlsGarbage)
            ? std::string("\x16\x03\x03\xff\xffno handshake here") + std::string(300, 'x')
            : std::string("220 still speaking in clear\r\n");
    sendAll(client.control, bytes, m_stopPipe[0]);
    waitForHangUp(client.control, -1);
    return false;
}

}  // namespace lumaro::test
