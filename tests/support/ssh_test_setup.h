#pragma once
// What an SSH client's user has, made for tests with OpenSSH's own tools: key pairs
// (ssh-keygen), a home of its own ($HOME/.ssh/config, known_hosts, hashed or not), an
// ssh-agent holding a key, and, as root, a local account with a password.

#include <sys/types.h>

#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace lumaro::test {

// A new ed25519 key pair without passphrase: `path` and `path`.pub. False with `error` set
// when ssh-keygen failed.
bool makeSshKey(const std::string& path, std::string& error);
// The public key line of `publicKeyFile`, "ssh-ed25519 AAAA... comment".
std::string publicKeyOf(const std::string& publicKeyFile);
// "SHA256:..." of a public key file, as ssh-keygen -l prints it.
std::string sshKeyFingerprint(const std::string& publicKeyFile);

// A home folder for the code under test, with its .ssh folder.
class SshTestHome {
public:
    SshTestHome();
    const std::string& path() const { return m_path; }
    std::string sshFolder() const { return m_path + "/.ssh"; }
    std::string knownHostsFile() const { return sshFolder() + "/known_hosts"; }

    bool writeConfig(const std::string& text) const;
    bool addKnownHost(const std::string& line) const;
    // Hashes the host names of known_hosts (ssh-keygen -H), as HashKnownHosts leaves them.
    bool hashKnownHosts() const;
    // True when ssh-keygen -F finds `host` ("[127.0.0.1]:PORT") in known_hosts.
    bool knowsHost(const std::string& host) const;

private:
    TempDir m_dir{"lumaro-ssh-home"};
    std::string m_path;
};

// Sets HOME and SSH_AUTH_SOCK (unset when empty) for the code under test; restores both.
class ScopedSshEnvironment {
public:
    ScopedSshEnvironment(const std::string& home, const std::string& agentSocket);
    ~ScopedSshEnvironment();
    ScopedSshEnvironment(const ScopedSshEnvironment&) = delete;
    ScopedSshEnvironment& operator=(const ScopedSshEnvironment&) = delete;

private:
    std::optional<std::string> m_home;
    std::optional<std::string> m_agent;
};

// ssh-agent in the foreground with one key added; killed when the object goes.
class SshAgentProcess {
public:
    // False from ok() (with error()) when the agent did not start or took no key.
    SshAgentProcess(const std::string& workDir, const std::string& privateKey);
    ~SshAgentProcess();
    SshAgentProcess(const SshAgentProcess&) = delete;
    SshAgentProcess& operator=(const SshAgentProcess&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& socket() const { return m_socket; }

private:
    pid_t m_pid = -1;
    std::string m_socket;
    std::string m_error;
};

// A local account with a password (useradd + chpasswd), removed when the object goes. Only
// root can make one: unavailable() then says why not, for GTEST_SKIP.
class LocalAccount {
public:
    // `passwordUtf8` as the account's password.
    explicit LocalAccount(const std::string& passwordUtf8);
    ~LocalAccount();
    LocalAccount(const LocalAccount&) = delete;
    LocalAccount& operator=(const LocalAccount&) = delete;

    const std::string& unavailable() const { return m_unavailable; }
    const std::string& name() const { return m_name; }

private:
    TempDir m_dir{"lumaro-account"};
    std::string m_name;
    std::string m_unavailable;
    bool m_made = false;
};

}  // namespace lumaro::test
