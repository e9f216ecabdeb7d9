#include "support/sshd_process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "support/loopback_ports.h"
#include "support/server_spawn.h"
#include "support/ssh_test_setup.h"
#include "support/temp_dir.h"

namespace lumaro::test {
namespace {

constexpr const char* kSshd = "/usr/sbin/sshd";

// The first two fields of an OpenSSH public key line: type and base64.
std::string keyFields(const std::string& line) {
    std::istringstream in(line);
    std::string type;
    std::string body;
    in >> type >> body;
    return type + " " + body;
}

// Every process below `parent`, read from /proc. sshd puts each connection in a session of
// its own, so stopping sshd's process group leaves them running.
void collectDescendants(pid_t parent, std::vector<pid_t>& found) {
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string state;
        pid_t ppid = 0;
        // The command may hold spaces: the fields after it follow the last ')'.
        const std::string text = readFile(entry.path() / "stat");
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(text.substr(close + 1));
        rest >> state >> ppid;
        if (ppid == parent) {
            const pid_t child = static_cast<pid_t>(std::stol(name));
            found.push_back(child);
            collectDescendants(child, found);
        }
    }
}

}  // namespace

std::unique_ptr<SshdProcess> SshdProcess::start(const std::string& workDir,
                                                const SshdOptions& options, std::string& error) {
    std::unique_ptr<SshdProcess> sshd(new SshdProcess(workDir, options));
    sshd->m_served = options.servedFolder.empty() ? sshd->m_dir + "/served" : options.servedFolder;
    std::error_code failed;
    std::filesystem::create_directories(sshd->m_served, failed);
    // sshd wants its privilege separation folder; only root can make it.
    if (::geteuid() == 0) {
        ::mkdir("/run/sshd", 0755);
    }
    if (!sshd->makeHostKey(error)) {
        return nullptr;
    }
    sshd->m_port = freeLoopbackPort();
    if (!sshd->launch(error)) {
        return nullptr;
    }
    return sshd;
}

SshdProcess::~SshdProcess() {
    stop();
}

bool SshdProcess::makeHostKey(std::string& error) {
    const std::string key = m_dir + "/host_ed25519_key";
    std::filesystem::remove(key);
    std::filesystem::remove(key + ".pub");
    if (!makeSshKey(key, error)) {
        return false;
    }
    return true;
}

bool SshdProcess::writeConfig() {
    std::ofstream config(m_dir + "/sshd_config", std::ios::trunc);
    const char* kbd = m_options.keyboardInteractive ? "yes" : "no";
    config << "Port " << m_port << "\n"
           << "ListenAddress 127.0.0.1\n"
           << "HostKey " << m_dir << "/host_ed25519_key\n"
           << "PidFile " << m_dir << "/sshd.pid\n"
           << "AuthorizedKeysFile " << m_dir << "/authorized_keys\n"
           << "StrictModes no\n"
           << "PermitRootLogin yes\n"
           << "PubkeyAuthentication yes\n"
           << "PasswordAuthentication " << (m_options.passwordLogin ? "yes" : "no") << "\n"
           << "KbdInteractiveAuthentication " << kbd << "\n"
           << "UsePAM " << kbd << "\n"
           << "LogLevel DEBUG1\n"
           << "Subsystem sftp internal-sftp -d " << m_served << "\n";
    return static_cast<bool>(config);
}

bool SshdProcess::launch(std::string& error) {
    if (!writeConfig()) {
        error = "cannot write the sshd config";
        return false;
    }
    m_pid = spawnServer({kSshd, "-D", "-e", "-f", m_dir + "/sshd_config"}, -1, m_dir + "/sshd.log");
    if (m_pid <= 0 || !waitUntilListening(m_pid, m_port)) {
        error = "sshd did not start on port " + std::to_string(m_port) + ": " + log();
        stop();
        return false;
    }
    return true;
}

void SshdProcess::stop() {
    if (m_pid > 0) {
        // The listener is frozen first, so that a client coming back at once is not taken in
        // by a server on its way down (its new connection would outlive the listener). What
        // waits in its backlog is reset when it goes, as when a machine goes down.
        ::kill(m_pid, SIGSTOP);
        std::vector<pid_t> connections;
        collectDescendants(m_pid, connections);
        for (const pid_t pid : connections) {
            ::kill(pid, SIGKILL);
        }
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

bool SshdProcess::startAgain(std::string& error) {
    stop();
    return launch(error);
}

bool SshdProcess::newHostKey(std::string& error) {
    stop();
    return makeHostKey(error) && launch(error);
}

std::string SshdProcess::hostPublicKey() const {
    return keyFields(readFile(m_dir + "/host_ed25519_key.pub"));
}

std::string SshdProcess::hostKeyFingerprint() const {
    return sshKeyFingerprint(m_dir + "/host_ed25519_key.pub");
}

std::string SshdProcess::knownHostsLine() const {
    return "[127.0.0.1]:" + std::to_string(m_port) + " " + hostPublicKey();
}

bool SshdProcess::authorize(const std::string& publicKey) {
    std::ofstream keys(m_dir + "/authorized_keys", std::ios::app);
    keys << publicKey << "\n";
    return static_cast<bool>(keys);
}

std::string SshdProcess::log() const {
    return readFile(m_dir + "/sshd.log");
}

bool SshdProcess::waitForLog(const std::string& text) const {
    for (int waited = 0; waited < 10000; waited += 20) {
        if (log().find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace lumaro::test
