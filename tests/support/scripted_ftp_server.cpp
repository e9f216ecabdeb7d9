// The scripted server's frame: accepting clients, reading commands, dispatching them to
// their handlers (scripted_ftp_commands.cpp), sending replies, opening data connections.

#include "support/scripted_ftp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <set>

#include "support/scripted_ftp_wire.h"

namespace lumaro::test {

ScriptedFtpServer::ScriptedFtpServer(ScriptedServerConfig config)
    : m_config(std::move(config)),
      m_tree(m_config.files, m_config.directories),
      m_holdVerb(m_config.holdVerb),
      m_holdOccurrence(m_config.holdOccurrence) {
    ::pipe2(m_stopPipe, O_CLOEXEC);
    m_listener = listenOn("127.0.0.1");
    m_port = portOf(m_listener);
    m_thread = std::thread([this] { run(); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
    stopServing();
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

void ScriptedFtpServer::setFile(const std::string& path, std::string content,
                                const std::string& modified) {
    const std::string resolved = ServedTree::resolve("/", path);
    m_tree.putFile(resolved, std::move(content));
    std::lock_guard lock(m_mutex);
    m_modified[resolved] = modified;
}

void ScriptedFtpServer::closeIdleSessions() {
    std::lock_guard lock(m_mutex);
    for (Client* client : m_sessions) {
        client->closeWhenIdle = true;
        [[maybe_unused]] ssize_t n = ::write(client->wake[1], "x", 1);
    }
}

bool ScriptedFtpServer::idleCloseAsked(const Client& client) const {
    std::lock_guard lock(m_mutex);
    return client.closeWhenIdle;
}
void ScriptedFtpServer::stopServing() {
    if (m_stopped.exchange(true)) {
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;  // under the lock, so a held command cannot miss it
        m_counted.notify_all();
    }
    [[maybe_unused]] ssize_t n = ::write(m_stopPipe[1], "x", 1);  // stays readable: wakes all
    m_thread.join();
    for (std::thread& client : m_clients) {  // no new ones: the accepting thread has ended
        client.join();
    }
    ::close(m_listener);
}

bool ScriptedFtpServer::waitUntilHeld(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_counted.wait_for(lock, limit, [&] { return m_held; });
}

void ScriptedFtpServer::release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_counted.notify_all();
}

// True for the command the configuration holds: counts the commands with its verb.
bool ScriptedFtpServer::isHeldCommand(const std::string& verb) {
    std::lock_guard lock(m_mutex);
    if (m_holdVerb.empty() || verb != m_holdVerb) {
        return false;
    }
    return ++m_holdSeen == m_holdOccurrence;
}

// True for the command the configuration drops: counts the commands with its verb.
bool ScriptedFtpServer::isDroppedCommand(const std::string& verb) {
    std::lock_guard lock(m_mutex);
    if (m_config.dropVerb.empty() || verb != m_config.dropVerb ||
        ++m_dropSeen != m_config.dropOccurrence) {
        return false;
    }
    m_refuseNext = m_config.refusedAfterDrop;
    m_silent = m_config.silentAfterDrop;
    return true;
}

// Closes every other session that waits for a command and waits (a little) until they have
// ended, so that clients find them closed by the time they see the dropped one go.
void ScriptedFtpServer::endOtherSessions() {
    closeIdleSessions();
    std::unique_lock lock(m_mutex);
    m_counted.wait_for(lock, std::chrono::seconds(2), [&] { return m_sessions.size() <= 1; });
}

int ScriptedFtpServer::refusedConnections() const {
    std::lock_guard lock(m_mutex);
    return m_refused;
}

bool ScriptedFtpServer::refusesNextConnection() {
    std::lock_guard lock(m_mutex);
    if (m_refuseNext == 0) {
        return false;
    }
    if (m_refuseNext > 0) {
        --m_refuseNext;
    }
    ++m_refused;
    return true;
}

void ScriptedFtpServer::holdNext(const std::string& verb) {
    std::lock_guard lock(m_mutex);
    m_holdVerb = verb;
    m_holdOccurrence = 1;
    m_holdSeen = 0;
    m_held = false;
    m_released = false;
}

// Waits here until release() or the server stops.
void ScriptedFtpServer::holdHere() {
    std::unique_lock lock(m_mutex);
    m_held = true;
    m_counted.notify_all();
    m_counted.wait(lock, [&] { return m_released || m_stop.load(); });
}

std::vector<std::string> ScriptedFtpServer::commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

std::vector<CommandArrival> ScriptedFtpServer::arrivals() const {
    std::lock_guard lock(m_mutex);
    return m_arrivals;
}

std::size_t roundTripsOf(const std::vector<CommandArrival>& arrivals) {
    std::set<std::pair<int, std::size_t>> waits;
    for (const CommandArrival& arrival : arrivals) {
        waits.insert({arrival.session, arrival.repliesBefore});
    }
    return waits.size();
}

std::vector<std::string> ScriptedFtpServer::verbs() const {
    std::vector<std::string> out;
    for (const std::string& line : commands()) {
        out.push_back(verbOf(line));
    }
    return out;
}

std::string ScriptedFtpServer::stored(const std::string& path) const {
    return m_tree.content(ServedTree::resolve("/", path)).value_or("");
}

// Waits until `fd` is readable; false when stopping or after timeoutMs (-1: no limit).
bool ScriptedFtpServer::waitReadable(int fd, int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    const int n = ::poll(fds, 2, timeoutMs);
    return n > 0 && !(fds[1].revents & POLLIN) && !m_stop;
}

void ScriptedFtpServer::run() {
    while (waitReadable(m_listener, -1)) {
        const int control = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (control < 0) {
            continue;
        }
        if (refusesNextConnection()) {
            ::close(control);
            continue;
        }
        std::lock_guard lock(m_mutex);
        if (m_stop.load()) {
            ::close(control);  // a server that went away answers no one new
            continue;
        }
        m_clients.emplace_back([this, control] { serveClient(control); });
    }
}

void ScriptedFtpServer::serveClient(int control) {
    Client client;
    client.control = control;
    ::pipe2(client.wake, O_CLOEXEC);
    {
        std::lock_guard lock(m_mutex);
        m_sessions.insert(&client);
        client.session = ++m_sessionCount;
    }
    if (serveGreeting(client)) {
        std::string line;
        while (!m_stop.load() && readCommand(client, line) && !m_stop.load() &&
               dispatch(client, line)) {
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_sessions.erase(&client);
    }
    ::close(client.wake[0]);
    ::close(client.wake[1]);
    ::close(control);
    if (client.passiveListener >= 0) {
        ::close(client.passiveListener);
    }
    countEvent(m_endedSessions);
}

void ScriptedFtpServer::countEvent(std::size_t& counter) {
    std::lock_guard lock(m_mutex);
    ++counter;
    m_counted.notify_all();
}

bool ScriptedFtpServer::waitForEndedSessions(std::size_t count,
                                             std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_counted.wait_for(lock, limit, [&] { return m_endedSessions >= count; });
}

bool ScriptedFtpServer::waitForStalls(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_counted.wait_for(lock, limit, [&] { return m_stalls >= count; });
}

// The greeting, or one of the faults that break it. False when the session ends here.
bool ScriptedFtpServer::serveGreeting(Client& client) {
    bool silent;
    {
        std::lock_guard lock(m_mutex);
        silent = m_silent;
    }
    if (silent || m_config.has(HostileFault::NoGreeting)) {
        stallUntilHangUp(client.control, -1);
        return false;
    }
    if (m_config.has(HostileFault::HugeReplyLine)) {
        sendReply(client, "220 " + std::string(1 << 20, 'x'));
        waitForHangUp(client.control, -1);  // until the client gives up and closes
        return false;
    }
    if (m_config.has(HostileFault::EndlessMultiline)) {
        std::string chunk;
        for (int i = 0; i < 100; ++i) {
            chunk += "220-welcome, and more welcome, and more\r\n";
        }
        while (sendAll(client.control, chunk, m_stopPipe[0])) {
        }
        return false;
    }
    return sendReply(client, "220 scripted server ready");
}

// The next command line without CR LF; false when the client is gone or the server stops.
// What has arrived meanwhile is taken in first, so that commands the client sent together are
// stamped as having arrived together, whatever the server answered since.
bool ScriptedFtpServer::readCommand(Client& client, std::string& line) {
    while (true) {
        const bool open = receiveInput(client, MSG_DONTWAIT);
        const std::size_t end = client.input.find("\r\n");
        if (end != std::string::npos) {
            line = client.input.substr(0, end);
            client.input.erase(0, end + 2);
            const std::size_t stamp = client.inputStamps.front();
            client.inputStamps.pop_front();
            std::lock_guard lock(m_mutex);
            m_commands.push_back(line);
            m_arrivals.push_back({line, client.session, stamp});
            return true;
        }
        if (!open) {
            return false;
        }
        if (idleCloseAsked(client)) {
            sendReply(client, "421 Timeout.");
            return false;
        }
        pollfd fds[3] = {
            {client.control, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}, {client.wake[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) <= 0 || (fds[1].revents & POLLIN) || m_stop) {
            return false;
        }
        if (fds[0].revents == 0) {
            continue;  // woken to close: checked above
        }
        if (!receiveInput(client, 0)) {
            return false;
        }
    }
}

// Appends what the control connection holds (waiting for it unless `flags` says not to) and
// stamps every command line it completes. False once the client has closed or failed.
bool ScriptedFtpServer::receiveInput(Client& client, int flags) {
    while (true) {
        char chunk[4096];
        const ssize_t n = ::recv(client.control, chunk, sizeof chunk, flags);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && flags != 0) {
            return true;
        }
        if (n <= 0) {
            return false;
        }
        client.input.append(chunk, static_cast<std::size_t>(n));
        std::size_t lines = 0;
        for (std::size_t at = client.input.find("\r\n"); at != std::string::npos;
             at = client.input.find("\r\n", at + 2)) {
            ++lines;
        }
        while (client.inputStamps.size() < lines) {
            client.inputStamps.push_back(client.repliesSent);
        }
        if (flags == 0) {
            return true;
        }
    }
}

// Answers one command: a hold, a stall, a reply set by the test, or the command's handler.
bool ScriptedFtpServer::dispatch(Client& client, const std::string& line) {
    const std::string verb = verbOf(line);
    client.holdMidTransfer = false;
    client.cutTransfer = false;
    if (isDroppedCommand(verb)) {
        if (m_config.dropEndsEverySession) {
            endOtherSessions();
        }
        if (!m_config.dropReply.empty()) {
            sendReply(client, m_config.dropReply);
        } else if (m_config.dropMidTransfer && (verb == "RETR" || verb == "STOR")) {
            client.cutTransfer = true;
            const auto handler = handlers().find(verb);
            return (this->*handler->second)(client, argumentOf(line));
        }
        // What the client sent after it is read and thrown away, so that the connection ends
        // with a plain close and the replies sent before it still reach the client.
        while (receiveInput(client, MSG_DONTWAIT) && !client.input.empty()) {
            client.input.clear();
            client.inputStamps.clear();
            if (!waitReadable(client.control, 50)) {
                break;
            }
        }
        return false;  // the session ends here: its connection closes
    }
    if (isHeldCommand(verb)) {
        if (m_config.holdMidTransfer) {
            client.holdMidTransfer = true;
        } else {
            holdHere();
            if (m_stop.load()) {
                return false;  // stopped while held: the command is never carried out
            }
        }
    }
    if (m_config.has(HostileFault::StallOnCommand) && verb == m_config.stallCommand) {
        stallUntilHangUp(client.control, -1);
        return false;
    }
    if (const auto reply = m_config.replies.find(verb); reply != m_config.replies.end()) {
        return sendReply(client, reply->second);
    }
    const auto handler = handlers().find(verb);
    if (handler == handlers().end()) {
        return sendReply(client, "502 Command not implemented.");
    }
    return (this->*handler->second)(client, argumentOf(line));
}

bool ScriptedFtpServer::sendReply(Client& client, const std::string& text) {
    const std::string bytes = text + "\r\n";
    ++client.repliesSent;
    if (!m_config.has(HostileFault::SplitReplies)) {
        return sendAll(client.control, bytes, m_stopPipe[0]);
    }
    int on = 1;
    ::setsockopt(client.control, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    for (char c : bytes) {
        if (!sendAll(client.control, std::string(1, c), m_stopPipe[0])) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

bool ScriptedFtpServer::sendData(int data, const std::string& bytes) {
    return sendAll(data, bytes, m_stopPipe[0]);
}

// A stall of the faults': counted, then silent until the client hangs up.
void ScriptedFtpServer::stallUntilHangUp(int control, int data) {
    countEvent(m_stalls);
    waitForHangUp(control, data);
}

// Until the peer closes the control (or data) connection or the server stops; what the
// client sends meanwhile is read and dropped.
void ScriptedFtpServer::waitForHangUp(int control, int data) {
    while (true) {
        pollfd fds[3] = {{control, POLLIN, 0}, {data, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) <= 0 || (fds[2].revents & POLLIN)) {
            return;
        }
        for (const pollfd& p : {fds[0], fds[1]}) {
            char chunk[4096];
            if (p.revents != 0 && ::recv(p.fd, chunk, sizeof chunk, 0) <= 0) {
                return;
            }
        }
    }
}

// The data connection for the next transfer, or -1 (the caller answers 425).
int ScriptedFtpServer::openData(Client& client) {
    if (client.passiveListener < 0) {
        return connectBack(client);
    }
    const int listener = client.passiveListener;
    client.passiveListener = -1;
    const int fd =
        waitReadable(listener, kWaitMs) ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    return fd;
}

// Active mode: connects to the address of the client's PORT or EPRT.
int ScriptedFtpServer::connectBack(Client& client) {
    if (client.activePort == 0) {
        return -1;
    }
    const bool foreign = m_config.has(HostileFault::ForeignActiveConnection);
    // From another host on the loopback network: the client must not take this connection.
    const int fd = connectTo(client.activeHost, client.activePort, foreign ? "127.0.0.2" : "");
    client.activePort = 0;
    if (fd >= 0 && foreign) {
        waitForHangUp(fd, -1);  // the client closes it; then the failure is reported
        ::close(fd);
        return -1;
    }
    if (fd >= 0 && m_config.has(HostileFault::ActiveRefusedAfterConnect)) {
        // As vsftpd does under load: the connection was made, and is given up all the same.
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace lumaro::test
