/*
 * Builds an SSH client's surroundings for tests by running the system's ssh-keygen, ssh-agent,
 * ssh-add, useradd, userdel and chpasswd as child processes through runToEnd and spawnServer, each
 * with a log file that is read back into the error text when a step fails. The key helpers work on
 * files alone. SshTestHome keeps a temporary home whose .ssh folder has mode 0700.
 * ScopedSshEnvironment swaps HOME and SSH_AUTH_SOCK for its lifetime. SshAgentProcess waits for
 * the agent's socket before adding a key, and LocalAccount retries making and removing its
 * account.
 */
#include "support/ssh_test_setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/server_spawn.h"

namespace lumaro::test {
namespace {

// Runs a shell command line to its end; true when it exits with 0.
bool runShell(const std::string& line, const std::string& logPath) {
    // Going through /bin/sh -c lets the line use pipes and redirection, so any outside text in it
    // must first pass through quoted().
    return runToEnd({"/bin/sh", "-c", line}, logPath);
}

// Wraps text in single quotes for the shell; each single quote inside becomes '\'' (close, escaped
// quote, reopen), so a'b becomes 'a'\''b'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Yields nullopt only when the variable is not set at all; a variable set to "" comes back as an
// empty string.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// An unset or empty value unsets the variable, so a variable that was set to "" is unset once it
// is restored.
void setVariable(const char* name, const std::optional<std::string>& value) {
    if (value && !value->empty()) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

bool makeSshKey(const std::string& path, std::string& error) {
    const std::string logPath = path + ".keygen.log";
    // -N with an empty argument gives the key no passphrase, so nothing waits for input;
    // ssh-keygen writes both path and path.pub.
    if (!runToEnd({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "lumaro-test",
                   "-f", path},
                  logPath)) {
        error = "ssh-keygen failed: " + readFile(logPath);
        return false;
    }
    return true;
}

std::string publicKeyOf(const std::string& publicKeyFile) {
    std::string line = readFile(publicKeyFile);
    // Drops every trailing \n and \r, so a file ending in "...comment\r\n" yields the line alone.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

std::string sshKeyFingerprint(const std::string& publicKeyFile) {
    TempDir scratch("lumaro-keygen");
    const std::string out = scratch.child("out");
    // ssh-keygen -l prints "<bits> <fingerprint> <comment> (<type>)"; that output goes to a
    // scratch file, and the second field read below is the fingerprint. Empty output gives an
    // empty string.
    runShell("/usr/bin/ssh-keygen -l -E sha256 -f " + quoted(publicKeyFile) + " > " + quoted(out),
             scratch.child("log"));
    std::istringstream fields(readFile(out));
    std::string bits;
    std::string fingerprint;
    fields >> bits >> fingerprint;
    return fingerprint;
}

SshTestHome::SshTestHome() : m_path(m_dir.str()) {
    // The .ssh folder is narrowed to 0700, the mode ssh clients expect of it; create_directories
    // leaves it at whatever the umask allows.
    std::filesystem::create_directories(sshFolder());
    ::chmod(sshFolder().c_str(), 0700);
}

bool SshTestHome::writeConfig(const std::string& text) const {
    return writeFile(sshFolder() + "/config", text);
}

bool SshTestHome::addKnownHost(const std::string& line) const {
    // Append mode makes each call add one line after the earlier ones; the stream's state after
    // the write is the result.
    std::ofstream file(knownHostsFile(), std::ios::app);
    file << line << "\n";
    return static_cast<bool>(file);
}

bool SshTestHome::hashKnownHosts() const {
    return runToEnd({"/usr/bin/ssh-keygen", "-H", "-f", knownHostsFile()}, m_path + "/keygen.log");
}

bool SshTestHome::knowsHost(const std::string& host) const {
    // ssh-keygen -F exits with 0 only when it finds an entry for the host, hashed or plain, so the
    // exit status is the answer.
    return runToEnd({"/usr/bin/ssh-keygen", "-F", host, "-f", knownHostsFile()},
                    m_path + "/keygen.log");
}

ScopedSshEnvironment::ScopedSshEnvironment(const std::string& home, const std::string& agentSocket)
    : m_home(variable("HOME")), m_agent(variable("SSH_AUTH_SOCK")) {
    setVariable("HOME", home);
    setVariable("SSH_AUTH_SOCK", agentSocket);
}

ScopedSshEnvironment::~ScopedSshEnvironment() {
    setVariable("HOME", m_home);
    setVariable("SSH_AUTH_SOCK", m_agent);
}

SshAgentProcess::SshAgentProcess(const std::string& workDir, const std::string& privateKey)
    : m_socket(workDir + "/agent.sock") {
    const std::string logPath = workDir + "/agent.log";
    // -D keeps the agent in the foreground, so the spawned pid is the agent itself and stopServer
    // can end it; -a binds it to a socket in workDir.
    m_pid = spawnServer({"/usr/bin/ssh-agent", "-D", "-a", m_socket}, -1, logPath);
    bool listening = false;
    // Polls every 10 ms for at most 10 s until the socket file exists; a failed spawn (pid 0 or
    // below) skips the loop and reports the log.
    for (int waited = 0; m_pid > 0 && waited < 10000 && !listening; waited += 10) {
        listening = std::filesystem::exists(m_socket);
        if (!listening) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!listening) {
        m_error = "ssh-agent did not start: " + readFile(logPath);
        return;
    }
    // env gives SSH_AUTH_SOCK to ssh-add alone and leaves this process's environment unchanged.
    if (!runToEnd({"/usr/bin/env", "SSH_AUTH_SOCK=" + m_socket, "/usr/bin/ssh-add", privateKey},
                  logPath)) {
        m_error = "ssh-add failed: " + readFile(logPath);
    }
}

SshAgentProcess::~SshAgentProcess() {
    stopServer(m_pid);
}

LocalAccount::LocalAccount(const std::string& passwordUtf8) {
    // Without root the constructor stops here with m_made false, so the destructor has nothing to
    // remove.
    if (::geteuid() != 0) {
        m_unavailable = "making a local account with a password needs root";
        return;
    }
    static std::atomic<int> made{0};
    // The name joins the process id and a per-process counter, for example lmt4242x0 and then
    // lmt4242x1, so two fixtures never ask for the same account.
    m_name = "lmt" + std::to_string(::getpid()) + "x" + std::to_string(made++);
    ::chmod(m_dir.str().c_str(), 0755);
    const std::string logPath = m_dir.child("account.log");
    // Tests running beside us may hold the password file's lock for a moment.
    for (int attempt = 0; attempt < 50 && !m_made; ++attempt) {
        // -M keeps useradd from creating a home, so the TempDir is used as it stands; the loop
        // makes at most 50 tries, 100 ms apart.
        m_made = runToEnd({"/usr/sbin/useradd", "-M", "-d", m_dir.str(), "-s", "/bin/sh", m_name},
                          logPath);
        if (!m_made) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (!m_made ||
        !runShell("printf '%s\\n' " + quoted(m_name + ":" + passwordUtf8) + " | /usr/sbin/chpasswd",
                  logPath)) {
        m_unavailable = "cannot make a local account: " + readFile(logPath);
    }
}

LocalAccount::~LocalAccount() {
    if (!m_made) {
        return;
    }
    const std::string logPath = m_dir.child("account.log");
    // At most 20 plain tries, 100 ms apart, before the forced removal below.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (runToEnd({"/usr/sbin/userdel", m_name}, logPath)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // A session of the account that outlived its connection: removed all the same.
    runToEnd({"/usr/sbin/userdel", "-f", m_name}, logPath);
}

}  // namespace lumaro::test
